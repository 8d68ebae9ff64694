#pragma once
// How a file section wrote its paths: what the scanner records in
// `DiffFile::pathForm` and `DiffFile::pathDepth` for the decision on
// prefixes that is made once for the whole patch (scan/pathstrip.h).

#include <cstdint>

namespace patch::pathform {

// Bits of `pathForm`.
inline constexpr std::uint8_t kGit = 1;         // opened by "diff --git "
inline constexpr std::uint8_t kOldCarries = 2;  // the old path still begins with the section's first component
inline constexpr std::uint8_t kNewCarries = 4;  // the new path does
inline constexpr std::uint8_t kOldCutA = 8;     // the scanner took "a/" off the old path
inline constexpr std::uint8_t kNewCutA = 16;    // the scanner took "a/" off the new path
inline constexpr std::uint8_t kNewCutB = 32;    // the scanner took "b/" off the new path
inline constexpr std::uint8_t kOnlyIn = 64;     // an "Only in DIR: NAME" entry, named DIR/NAME
inline constexpr std::uint8_t kExact = 128;     // the producer named the true paths: nothing comes off

inline constexpr std::uint8_t kSideFlags = kOldCarries | kNewCarries | kOldCutA | kNewCutA | kNewCutB;

// `pathDepth` of a section outside git: the low four bits hold the fewest
// leading components whose removal makes its two paths equal as written
// (kNoDepth: one side is missing or they never agree), the high four how
// many the scanner already took off.
inline constexpr std::uint8_t kNoDepth = 15;
inline constexpr int kMaxDepth = 14;

inline constexpr std::uint8_t depthByte(int agree, int cut)
{
    return static_cast<std::uint8_t>((cut << 4) | agree);
}
inline constexpr int agreeingDepth(std::uint8_t depth) { return depth & 15; }
inline constexpr int cutDepth(std::uint8_t depth) { return depth >> 4; }

}  // namespace patch::pathform
