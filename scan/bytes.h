#pragma once
// Byte-exact tests of a line's bytes, expanded inline: the scanner asks
// several of them of every header line.

#include <QByteArrayView>

#include <cstddef>
#include <cstring>

namespace patch {

template <std::size_t N>
inline bool startsWithText(QByteArrayView bytes, const char (&prefix)[N])
{
    return bytes.size() >= static_cast<qsizetype>(N - 1) && std::memcmp(bytes.data(), prefix, N - 1) == 0;
}

// The line without its carriage return.
inline QByteArrayView withoutCr(QByteArrayView v)
{
    return !v.isEmpty() && v.back() == '\r' ? v.first(v.size() - 1) : v;
}

// The first byte, or 0 for an empty line.
inline char firstByte(QByteArrayView l) { return l.isEmpty() ? '\0' : l.front(); }

}  // namespace patch
