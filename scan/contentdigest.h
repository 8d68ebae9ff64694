#pragma once
// A file's content digest: what its hunks say, as its rows show it. It
// folds the sign and the text of every hunk line in order, the no-newline
// markers and where each hunk ends, but nothing of the hunk headers (their
// numbers, their headings): the same change at other line numbers, as a
// later commit of a series may move it, has the same digest. The scan keeps
// it per file; whoever reads a section again folds the lines it read and
// compares.
//
// A line folds as the hash of its text (scan/linehash.h: the bytes after
// the sign, a carriage return kept) XOR the sides it takes (1 the old side,
// 2 the new side: 3 for context, an empty line included) into its hunk's
// chain, chain = (chain ^ that) * prime. The
// hunks' chains fold in order into the file's digest, which is 0 for a
// file without hunks.
//
// kContentDigestVersion (scan/records.h) names these rules with the line
// hash: a change to either takes the next number, so that a digest kept
// outside the process (with its version) is never taken for one made by
// other rules.

#include "scan/fnv.h"
#include "scan/linehash.h"
#include "scan/records.h"

#include <cstddef>
#include <cstdint>

namespace patch {

// The sides a line of this sign takes, as the fold tags them.
inline std::uint64_t signSides(char sign) { return std::uint64_t(sign != '+') | std::uint64_t(sign != '-') << 1; }

// A hunk's chain after one more line, which takes the sides `sides` and
// whose text hashes to `textHash`.
inline std::uint64_t foldContentLine(std::uint64_t chain, std::uint64_t textHash, std::uint64_t sides)
{
    return (chain ^ textHash ^ sides) * kFnvPrime;
}

// A hunk's chain before its first line.
inline constexpr std::uint64_t kContentHunkStart = kFnvBasis;

// Stands for a no-newline marker in a hunk's chain.
inline constexpr std::uint64_t kContentNoNewline = 0x5c204e6f206e6577ULL;  // "\ No new"

inline std::uint64_t foldContentNoNewline(std::uint64_t chain) { return (chain ^ kContentNoNewline) * kFnvPrime; }

// The file's digest after one more hunk, whose chain is `hunk`.
inline std::uint64_t foldContentHunk(std::uint64_t file, std::uint64_t hunk) { return (file ^ hunk) * kFnvPrime; }

// The digest of a file from its complete hunks' digests, in order.
template <typename Digests>
std::uint64_t contentDigestOf(const Digests& digests)
{
    std::uint64_t file = 0;
    for (const HunkDigest& d : digests)
        file = foldContentHunk(file, d.signedLines);
    return file;
}

// The same digest, folded line by line by whoever reads a section again.
class ContentDigestBuilder {
public:
    void line(char sign, const char* text, std::size_t size)
    {
        m_hunk = foldContentLine(m_hunk, textHash(text, size), signSides(sign));
    }
    // A no-newline marker after the hunk's last line folded.
    void noNewline() { m_hunk = foldContentNoNewline(m_hunk); }
    // The open hunk is complete.
    void endHunk()
    {
        m_file = foldContentHunk(m_file, m_hunk);
        m_hunk = kContentHunkStart;
    }
    std::uint64_t value() const { return m_file; }

private:
    std::uint64_t m_hunk = kContentHunkStart;
    std::uint64_t m_file = 0;
};

}  // namespace patch
