#pragma once
// FNV-1a, 64 bits: the hash of line texts in the digests and the fold test,
// and of words in the inline diff's table.

#include <cstdint>

namespace patch {

inline constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ULL;  // the hash of no bytes
inline constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

}  // namespace patch
