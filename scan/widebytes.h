#pragma once
// Sixteen bytes at a time: the SSE2 loads the line reader and the digests
// use on x86-64, and the portable form of the same tests elsewhere.

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILLMERE_SSE2 1
#endif
#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace patch {

// Index of the lowest set bit; `bits` must not be 0.
inline int lowestSetBit(std::uint64_t bits)
{
#if defined(_MSC_VER)
    unsigned long index = 0;
    _BitScanForward64(&index, bits);
    return static_cast<int>(index);
#else
    return __builtin_ctzll(bits);
#endif
}

// The blanks of a run of bytes, one bit per byte (bit i for byte i):
// `spaces` marks the spaces, `tabs` the tabs, `blanks` every byte the
// whitespace squeeze treats as white space (space, tab, vertical tab, form
// feed), of 16 bytes.
template <typename Word>
struct BlankMasks {
    Word spaces = 0;
    Word tabs = 0;
    Word blanks = 0;
};
using BlankBits = BlankMasks<std::uint32_t>;

inline BlankBits blankBitsPortable(const char* p)
{
    BlankBits b;
    for (int i = 0; i < 16; ++i) {
        const char c = p[i];
        const std::uint32_t space = c == ' ';
        const std::uint32_t tab = c == '\t';
        const std::uint32_t other = (c == '\v') | (c == '\f');
        b.spaces |= space << i;
        b.tabs |= tab << i;
        b.blanks |= (space | tab | other) << i;
    }
    return b;
}

inline BlankBits blankBits(const char* p)
{
#ifdef QUILLMERE_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i space = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
    const __m128i tab = _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'));
    const __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\v')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\f')));
    BlankBits b;
    b.spaces = static_cast<std::uint32_t>(_mm_movemask_epi8(space));
    b.tabs = static_cast<std::uint32_t>(_mm_movemask_epi8(tab));
    b.blanks = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(space, tab), other)));
    return b;
#else
    return blankBitsPortable(p);
#endif
}

}  // namespace patch
