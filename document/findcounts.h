#pragma once
// How many matches of the find bar each row of the file tree holds: a
// file's own count, and for a folder or a commit the sum over the files
// below it that the filter keeps (a folder shows what its shown rows add
// up to, also while collapsed). Plain data over a PathTree, filled as the
// search's counts come.
//
// Contract: the tree given to start() must outlive the counting, or
// stop() comes first; after the tree's filter changes, refilter().
// Invariant: while counting, every folder's sum is the sum of the counts
// of the kept files below it (add and refilter keep it; the tests check it
// against a sum made from scratch).

#include <cstdint>
#include <vector>

namespace patch {

class PathTree;

class FindCounts {
public:
    // Counting from nothing: every row holds 0 matches.
    void start(const PathTree& tree);
    // Nothing counted: ofNode() is -1 for every row.
    void stop();
    bool counting() const { return m_tree != nullptr; }

    // `count` more matches in file `file`; a file the tree has no row for
    // is ignored.
    void add(int file, std::int64_t count);
    // The folders' sums made again for the files the filter keeps now.
    void refilter();

    // The matches of node `node` (a file, folder or commit row); -1 when
    // not counting.
    std::int64_t ofNode(int node) const;
    // Of one file by its index; -1 when not counting.
    std::int64_t ofFile(int file) const;

private:
    void addAbove(int node, std::int64_t count);

    const PathTree* m_tree = nullptr;
    // By file index and by node; both empty until the first match.
    std::vector<std::int64_t> m_files;
    std::vector<std::int64_t> m_sums;
};

}  // namespace patch
