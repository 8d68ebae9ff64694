/*
 * Support code for the fuzz targets: it reports a failed check and aborts, and it derives a seed
 * from the input's bytes, so the random choices and short read lengths drawn from it repeat when
 * the same input is run again.
 */
#include "fuzzsupport.h"

#include "scan/linehash.h"
#include "scan/records.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace patch::fuzz {

namespace {
constexpr qint64 kWholeHead = 512;
}  // namespace

void violated(const char* condition, const char* file, int line, const char* detail)
{
    std::fprintf(stderr, "\n*** invariant violated at %s:%d: %s%s%s\n", file, line, condition,
                 detail ? " -- " : "", detail ? detail : "");
    std::fflush(stderr);
    std::abort();
}

std::uint64_t Rng::next()
{
    // The state advances by a fixed odd step, so even seed 0 gives a varied sequence; the mixing
    // below works on a copy.
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t seedFrom(const std::uint8_t* data, std::size_t size)
{
    return textHash(reinterpret_cast<const char*>(data), size);
}

ChunkyDevice::ChunkyDevice(const QByteArray& bytes, std::uint64_t seed, qint64 maxChunk)
    : m_bytes(bytes), m_rng(seed), m_maxChunk(std::max<qint64>(1, maxChunk))
{
}

bool ChunkyDevice::seek(qint64 pos)
{
    if (pos < 0 || pos > m_bytes.size() || !QIODevice::seek(pos))
        return false;
    m_offset = pos;
    return true;
}

qint64 ChunkyDevice::readData(char* data, qint64 maxSize)
{
    const qint64 at = m_offset;
    const qint64 left = m_bytes.size() - at;
    if (left <= 0)
        return 0;
    // The scanner's start check peeks at the head in one read, which a
    // regular file always serves in full; short reads start after it.
    const qint64 chunk = at < kWholeHead ? left
                                         : 1 + static_cast<qint64>(m_rng.below(static_cast<std::uint64_t>(m_maxChunk)));
    // A read starting at 511 may run on to the input's end, while one at 512 gets a random piece,
    // at least 1 byte so that it isn't taken for the end.
    const qint64 n = std::min({maxSize, left, chunk});
    std::memcpy(data, m_bytes.constData() + at, static_cast<std::size_t>(n));
    m_offset += n;
    return n;
}

}  // namespace patch::fuzz
