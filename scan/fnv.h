#pragma once
// FNV-1a's constants. The 64-bit prime chains the line hashes of a digest
// (scan/linehash.h hashes the texts themselves) and its basis starts a
// hunk's chain; the 32-bit form hashes the UTF-16 units of a word in the
// inline diff's table (materialize/wordtokens.h), one unit a step.

#include <cstdint>

namespace patch {

inline constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ULL;  // the hash of no bytes
inline constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

inline constexpr std::uint32_t kFnv32Basis = 2166136261u;  // the hash of no units
inline constexpr std::uint32_t kFnv32Prime = 16777619u;

}  // namespace patch
