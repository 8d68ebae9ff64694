#pragma once
// The file tree's nodes: one row per file with its directories above it and,
// for a patch of several mailed commits, one row per commit. A flat list
// addressed by index, built once per scan result, plus the filter state.
// The tree does not depend on the order of the files: every file of a
// directory (of one commit, in a series) is listed under one row for it,
// whatever came between them, and the nodes are numbered in the order a
// view shows them.

#include "document/foldedpaths.h"
#include "document/shownrows.h"
#include "scan/records.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace patch {

enum class PathNodeKind : std::uint8_t {
    DirectoryNode = 0,
    CommitNode = 1,
    FileNode = 2,
};

// A node's index in the tree's node list is its identity. Nodes are numbered
// depth first, each before its children and the children in the order their
// first file comes in the patch, so a child's index is always larger than
// its parent's. This is a node as read, made on request: the tree itself
// keeps twelve bytes per node and takes texts from the scan's records.
struct PathTreeNode {
    PathNodeKind kind = PathNodeKind::FileNode;
    QString name;
    QString path;
    std::int32_t fileIndex = -1;
    std::int32_t commitIndex = -1;
    std::int32_t parent = -1;
    QList<std::int32_t> children;
    std::int32_t greenSquares = 0;
    std::int32_t redSquares = 0;
    FileStatus status = FileStatus::Unknown;
    bool binary = false;
    QString tooltip;
};

class PathTree {
public:
    // A path of more directories than this is shown under its first ones,
    // the rest of it (slashes and all) as the file's name.
    static constexpr int kMaxDepth = 1000;

    // Rebuilds every node from `outcome` (kept, not owned; its paths must
    // not change while it is set) and clears the filter. Null gives an empty
    // tree.
    void build(const ScanOutcome* outcome);
    // Keeps the files whose path contains the trimmed, lower-cased text, and
    // every directory and commit above them.
    void setFilter(const QString& text);

    QString filterText() const { return m_filterText; }
    QString filterKey() const { return m_filterKey; }
    int matchCount() const { return m_matchCount; }
    int fileCount() const { return m_fileCount; }
    int maxChurn() const { return m_maxChurn; }
    const ScanOutcome* outcome() const { return m_outcome; }
    // Changes whenever the nodes or the set of visible nodes change, so that
    // a view of the tree can tell whether it is still current.
    std::uint64_t revision() const { return m_revision; }

    // -1 when the file has no row (out of range, or absent from the tree).
    int nodeForFile(int fileIndex) const;
    bool isVisible(int node) const;
    QList<int> topLevelNodes() const;
    // The files that pass the filter, in the order the tree lists them
    // (the order of the next and previous file steps).
    QList<int> visibleFileIndices() const { return m_visibleFiles; }
    // The visible nodes as a view lists them, kept with the filter.
    const ShownRows& shown() const { return m_shown; }

    int nodeCount() const { return static_cast<int>(m_nodes.size()); }
    // Every field of one node; `index` must be in range.
    PathTreeNode node(int index) const;

    // Single fields, without making the others; `n` must be in range.
    PathNodeKind kindOf(int n) const { return m_nodes[n].kind; }
    int parentOf(int n) const { return m_nodes[n].parent; }
    // -1 but for a file node.
    int fileOf(int n) const;
    // -1 but for a commit node.
    int commitOf(int n) const;
    FileStatus statusOf(int n) const { return m_nodes[n].status; }
    bool binaryOf(int n) const { return m_nodes[n].binary; }
    int greenSquaresOf(int n) const { return m_nodes[n].squares >> 4; }
    int redSquaresOf(int n) const { return m_nodes[n].squares & 0xf; }
    QString nameOf(int n) const;
    // The name as a row shows it: cut at the length a label may have, and
    // never copied whole first (a name can be a megabyte).
    QString shownNameOf(int n) const;
    // Empty for a commit node. A directory's path is the start of its
    // files' paths, without the "/" after it.
    QString pathOf(int n) const;
    QString tooltipOf(int n) const;
    // The tool-tip as a row shows it: each path in it cut as a label is, a
    // directory's path among them. Empty for a commit node.
    QString shownTooltipOf(int n) const;
    // The children of `n`, in index order.
    QList<std::int32_t> childrenOf(int n) const;

    // Green and red squares of a file's change bar (five at most), scaled
    // against the most changed file of the patch.
    static std::pair<int, int> squares(std::int64_t added, std::int64_t removed,
                                       std::int64_t maxChurn);

private:
    struct Node {
        std::int32_t parent = -1;
        // The file index of a file node, the commit index of a commit node,
        // the entry in m_labels of a directory node.
        std::int32_t item = -1;
        PathNodeKind kind = PathNodeKind::FileNode;
        FileStatus status = FileStatus::Unknown;
        bool binary = false;
        // Green squares in the high four bits, red in the low four.
        std::uint8_t squares = 0;
    };
    // A directory holds no text of its own: its name is the characters
    // [start, end) of the path of `file`, one of the files below it, and its
    // path the characters before `end`. Every file below it has the same
    // text there, so any of them would do.
    struct Label {
        std::int32_t file = -1;
        std::int32_t start = 0;
        std::int32_t end = 0;
    };
    class DirectoryIndex;
    class Builder;

    // An "Only in" line of a recursive directory comparison is a sentence,
    // not a path: splitting it at "/" would invent directories.
    static bool isOnlyInEntry(const DiffFile& file);

    // The path shown for a file node, from the scan's record.
    const QString& filePath(int n) const;
    const QString& pathOfFile(int fileIndex) const;
    QStringView nameView(int n) const;
    // A file node's tool-tip with each path in it cut at `max` characters.
    QString fileTooltip(int n, qsizetype max) const;
    // Lists the children of every node in m_childStart and m_childIds from
    // the parents.
    void listChildren();
    // Recomputes `m_visible`, `m_matchCount`, `m_visibleFiles` and
    // `m_shown` for `m_filterKey`.
    void applyFilter();
    bool fileMatches(int node) const;

    std::vector<Node> m_nodes;
    std::vector<Label> m_labels;
    // The children of node n are m_childIds from m_childStart[n] up to
    // m_childStart[n + 1].
    std::vector<std::int32_t> m_childStart;
    std::vector<std::int32_t> m_childIds;
    // Every file's path lower-cased; empty until the first filter with a key.
    FoldedPaths m_folded;
    // Whether each file, by file index, passes the filter.
    std::vector<bool> m_fileMatches;
    std::vector<std::int32_t> m_fileToNode;
    std::vector<bool> m_visible;
    QList<int> m_visibleFiles;
    ShownRows m_shown;
    const ScanOutcome* m_outcome = nullptr;
    QString m_filterText;
    QString m_filterKey;
    int m_matchCount = 0;
    int m_fileCount = 0;
    int m_maxChurn = 0;
    std::uint64_t m_revision = 0;
};

}  // namespace patch
