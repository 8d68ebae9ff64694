#pragma once
// Byte-exact prefix tests against literal text, expanded inline: the
// scanner asks several of them of every header line.

#include <QByteArrayView>

#include <cstddef>
#include <cstring>

namespace patch {

template <std::size_t N>
inline bool startsWithText(QByteArrayView bytes, const char (&prefix)[N])
{
    return bytes.size() >= static_cast<qsizetype>(N - 1) && std::memcmp(bytes.data(), prefix, N - 1) == 0;
}

}  // namespace patch
