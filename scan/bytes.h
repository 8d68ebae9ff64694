#pragma once
// Byte-exact prefix tests against literal text, expanded inline: the
// scanner asks several of them of every header line. And the line ending's
// carriage return, which the readers keep and the tests look past.

#include <QByteArrayView>

#include <cstddef>
#include <cstring>

namespace patch {

template <std::size_t N>
inline bool startsWithText(QByteArrayView bytes, const char (&prefix)[N])
{
    return bytes.size() >= static_cast<qsizetype>(N - 1) && std::memcmp(bytes.data(), prefix, N - 1) == 0;
}

// The line without its trailing carriage return, if it has one.
inline QByteArrayView withoutCr(QByteArrayView line)
{
    return !line.isEmpty() && line.back() == '\r' ? line.first(line.size() - 1) : line;
}

// The size of data[0, size) without its trailing carriage return.
inline qsizetype withoutCr(const char* data, qsizetype size)
{
    return withoutCr(QByteArrayView(data, size)).size();
}

// The first byte, or 0 for an empty line.
inline char firstByte(QByteArrayView l) { return l.isEmpty() ? '\0' : l.front(); }

}  // namespace patch
