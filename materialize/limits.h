#pragma once
// Fixed limits of one materialized file and of its inline comparison.

#include <cstdint>

namespace patch {

// Beyond these a file shows a note instead of its rows.
inline constexpr std::int64_t kMaxChangedRows = 100000;
inline constexpr std::int64_t kMaxRowTextBytes = 8388608;  // 8 MiB of UTF-16
// Context lines count too: an enormous run of empty context lines passes
// both limits above and would still take gigabytes.
inline constexpr std::int64_t kMaxRows = 1000000;

// One inline comparison and the whole file's share of them. The shared
// start and end of a pair are set aside first, in one pass over lines of
// up to kInlineMaxLineChars; the other limits and the cells are those of
// what lies between.
inline constexpr int kInlineMaxLineChars = 10000;
inline constexpr int kInlineMaxChars = 2000;
inline constexpr int kInlineMaxTokens = 400;
inline constexpr std::uint64_t kInlineFileCells = 8000000;

}  // namespace patch
