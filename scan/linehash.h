#pragma once
// The hash of a hunk line's text in the hunk digests and the content digest:
// 64 bits, sixteen bytes a step through one 64 x 64 -> 128-bit product.
//
// A text is taken apart as indentation + rest + carriage returns: the
// carriage returns it ends with (counted), the blanks its remainder starts
// with (space, tab, vertical tab, form feed; as (byte, count) runs) and the
// rest. The three parts give back the text, so two texts hash alike only
// when they are the same or their hashes collide. The rest is hashed as
// bytes (`restHash`); the runs and the count are folded in after
// (`textHashOf`). The digests lean on that split: a text with one more
// carriage return, or the same rest under other indentation, reuses the
// rest's hash, so the three tiers of a hunk line hash its bytes once (and
// once more squeezed, for the few texts the squeeze changes inside;
// scan/hunkfold.cpp).
//
// Collisions: the values behave as random 64-bit values for texts that are
// not chosen against the hash (it takes no key): two different texts share
// a value with a chance near 2^-64, and two digests of n lines each, of
// different texts, are equal with a chance below (n + 1) * 2^-64 (a pair
// of lines colliding, or the chains meeting). Only the scan's verdicts (a
// file that changes only its line endings, its whitespace or nothing) and
// the content digest compare these values; the rows job checks every
// verdict against the real lines, so a collision can only change a label
// of the tree.
//
// The same value on every machine: the product is taken by the compiler's
// 128-bit integers where it has them and in 32-bit halves elsewhere
// (`mixProductPortable`), the words are read little-endian.

#include "scan/hunkheader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
#include <intrin.h>
#endif

namespace patch {

namespace linehash {
// Odd constants with about half their bits set, one for each use.
inline constexpr std::uint64_t kStart = 0xa0761d6478bd642fULL;
inline constexpr std::uint64_t kWord = 0xe7037ed1a0b428dbULL;
inline constexpr std::uint64_t kTail = 0x8ebc6af09c88c6e3ULL;
inline constexpr std::uint64_t kLength = 0x589965cc75374cc3ULL;
inline constexpr std::uint64_t kRun = 0x9e3779b97f4a7c15ULL;
inline constexpr std::uint64_t kRunStep = 0xbf58476d1ce4e5b9ULL;
inline constexpr std::uint64_t kReturns = 0x94d049bb133111ebULL;
inline constexpr std::uint64_t kText = 0xd6e8feb86659fd93ULL;
}  // namespace linehash

// The two halves of a * b (128 bits), XORed; from 32-bit products alone.
inline std::uint64_t mixProductPortable(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t aLo = a & 0xffffffffu, aHi = a >> 32;
    const std::uint64_t bLo = b & 0xffffffffu, bHi = b >> 32;
    const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const std::uint64_t mid = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
    const std::uint64_t lo = (ll & 0xffffffffu) | (mid << 32);
    const std::uint64_t hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
    return lo ^ hi;
}

// The same value by the machine's wide product where the compiler has one.
inline std::uint64_t mixProduct(std::uint64_t a, std::uint64_t b)
{
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 Wide;
    const Wide p = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
#elif defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
    std::uint64_t hi = 0;
    const std::uint64_t lo = _umul128(a, b, &hi);
    return lo ^ hi;
#else
    return mixProductPortable(a, b);
#endif
}

namespace linehash {
// A word of 4 or 8 bytes, read little-endian wherever it is read.
template <typename Word>
inline std::uint64_t loadLittle(const char* p)
{
    Word v;
    std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    Word swapped = 0;
    for (std::size_t i = 0; i < sizeof v; ++i)
        swapped = Word(swapped << 8 | ((v >> (8 * i)) & 0xff));
    v = swapped;
#endif
    return v;
}
inline std::uint64_t load64(const char* p) { return loadLittle<std::uint64_t>(p); }
inline std::uint64_t load32(const char* p) { return loadLittle<std::uint32_t>(p); }
}  // namespace linehash

// The hash of `size` bytes, read only inside them: the length, sixteen
// bytes a step, then the 0 to 15 left (as two words, zero above the last
// byte).
inline std::uint64_t restHash(const char* data, std::size_t size)
{
    using namespace linehash;
    std::uint64_t h = kStart ^ (std::uint64_t(size) * kLength);
    const char* p = data;
    std::size_t left = size;
    for (; left >= 16; p += 16, left -= 16)
        h = mixProduct(load64(p) ^ kWord, load64(p + 8) ^ h);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (left >= 8) {
        a = load64(p);
        // The last eight bytes, shifted down to the ones past the first word.
        if (left > 8)
            b = load64(p + left - 8) >> (8 * (16 - left));
    } else if (left >= 4) {
        a = load32(p) | (load32(p + left - 4) >> (8 * (8 - left))) << 32;
    } else if (left > 0) {
        const auto byte = [&](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(p[i])); };
        a = byte(0) | byte(left / 2) << 8 | byte(left - 1) << 16;  // with the length, one of each text
    }
    return mixProduct(a ^ kTail, b ^ h);
}

// Folds one more run of `count` copies of `byte` into an indentation's value
// (0 before its first run).
inline std::uint64_t foldIndentRun(std::uint64_t runs, unsigned char byte, std::size_t count)
{
    using namespace linehash;
    return mixProduct(runs ^ kRun ^ (std::uint64_t(byte) << 56 | std::uint64_t(count)), kRunStep);
}

// The value of an indentation, its runs folded in order; 0 for none.
inline std::uint64_t indentRunsOf(const char* data, std::size_t size)
{
    std::uint64_t runs = 0;
    for (std::size_t i = 0; i < size;) {
        std::size_t j = i + 1;
        while (j < size && data[j] == data[i])
            ++j;
        runs = foldIndentRun(runs, static_cast<unsigned char>(data[i]), j - i);
        i = j;
    }
    return runs;
}

// The text's hash from its parts: the rest's hash, the indentation's runs
// and the count of carriage returns that end it. A text that is all rest,
// as most are, takes the rest's hash as it is.
inline std::uint64_t textHashOf(std::uint64_t rest, std::uint64_t runs, std::size_t returns)
{
    using namespace linehash;
    if (runs == 0 && returns == 0)
        return rest;
    return mixProduct(rest ^ runs ^ kText, (std::uint64_t(returns) * kReturns) ^ kStart);
}

// Where a text's parts lie: [0, indent) the indentation, [indent, end) the
// rest, [end, size) its closing carriage returns.
struct TextParts {
    std::size_t indent = 0;
    std::size_t end = 0;
};

inline TextParts textParts(const char* data, std::size_t size)
{
    TextParts parts;
    parts.end = size;
    while (parts.end > 0 && data[parts.end - 1] == '\r')
        --parts.end;
    while (parts.indent < parts.end && isSqueezeSpace(data[parts.indent]))
        ++parts.indent;
    return parts;
}

// The hash of a text as a whole, by its definition; reads only inside it.
// The scan's fold reaches the same values by its shortcuts.
inline std::uint64_t textHash(const char* data, std::size_t size)
{
    const TextParts parts = textParts(data, size);
    return textHashOf(restHash(data + parts.indent, parts.end - parts.indent), indentRunsOf(data, parts.indent),
                      size - parts.end);
}

}  // namespace patch
