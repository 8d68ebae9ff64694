// Building the path tree from a scan result: the directories each file is
// in, found again when the patch comes back to them, the chains merged and
// every node written once at its depth-first index.

#include "document/pathtree.h"

#include <QHashFunctions>

#include <algorithm>
#include <utility>

namespace patch {

namespace {

const QLatin1Char kSlash('/');

// The position of every "/" in a path, in one forward pass.
void slashesOf(const QString& path, std::vector<qsizetype>& slashes)
{
    slashes.clear();
    const QChar* chars = path.constData();
    for (qsizetype i = 0, n = path.size(); i < n; ++i) {
        if (chars[i] == kSlash)
            slashes.push_back(i);
    }
}

// The number of leading directories two paths share: the same "/" positions
// and the same text before each.
qsizetype sharedDirectories(const QString& path, const std::vector<qsizetype>& ends, const QString& prevPath,
                            const std::vector<qsizetype>& prevEnds)
{
    qsizetype shared = 0;
    qsizetype compared = 0;
    while (shared < qsizetype(ends.size()) && shared < qsizetype(prevEnds.size())) {
        // Earlier directories matched, so only the text since them is compared.
        const qsizetype end = ends[shared];
        const qsizetype length = end - compared;
        if (end != prevEnds[shared]
            || QStringView(path).sliced(compared, length) != QStringView(prevPath).sliced(compared, length))
            break;
        compared = end;
        ++shared;
    }
    return shared;
}


}  // namespace

// The directories made so far, by parent node and name: a directory that
// comes back after files of another one is found again here, so the rows do
// not depend on the order of the files. An open-addressed table: a look-up
// is a hash and, nearly always, one slot. Its names view the characters of
// the scan's paths, which outlive the build.
class PathTree::DirectoryIndex {
public:
    // The directory node named `name` under the node `parent`, or -1.
    int find(int parent, QStringView name) const
    {
        if (m_slots.empty())
            return -1;
        const std::size_t hash = hashOf(parent, name);
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.node < 0)
                return -1;
            if (slot.hash == hash && slot.parent == parent && slot.name == name)
                return slot.node;
        }
    }
    // `name` must not be under `parent` yet.
    void add(int parent, QStringView name, int node)
    {
        // At most half full, so every probe ends at an empty slot soon.
        if (2 * (m_used + 1) > m_slots.size())
            grow();
        insert({hashOf(parent, name), parent, node, name});
        ++m_used;
    }
    // Gives back the memory.
    void release() { std::vector<Slot>().swap(m_slots); }

private:
    struct Slot {
        std::size_t hash = 0;
        int parent = -1;
        int node = -1;  // -1: empty
        QStringView name;
    };
    static std::size_t hashOf(int parent, QStringView name) { return qHash(name, std::size_t(parent) + 1); }
    void insert(const Slot& slot)
    {
        std::size_t i = slot.hash & m_mask;
        while (m_slots[i].node >= 0)
            i = (i + 1) & m_mask;
        m_slots[i] = slot;
    }
    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<std::size_t>(64, 2 * m_slots.size())));
        m_mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.node >= 0)
                insert(slot);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_used = 0;
};

// Builds the nodes in two passes over the files. The first makes a node
// for every commit and directory (few next to the files), notes each file's
// directory and the order the files come in, and merges the chains; the
// second, knowing the size of every subtree, writes each node straight to
// its index in depth-first order. No list of the nodes in the patch's order
// is made to be sorted afterwards, so the order of the files costs neither
// time nor memory.
class PathTree::Builder {
public:
    explicit Builder(PathTree& tree) : m_tree(tree) {}

    // A commit node at the top level, before any file is inserted.
    int addCommit(int commit)
    {
        Branch branch;
        branch.node.kind = PathNodeKind::CommitNode;
        branch.node.item = commit;
        m_branches.push_back(branch);
        return static_cast<int>(m_branches.size()) - 1;
    }
    // Inserts the files under the commit node `parent` (-1: the top level).
    // A file already inserted keeps its first place.
    void insertFiles(const QList<int>& fileIndices, int parent);
    // Merges the chains and writes every node.
    void finish();

private:
    // A commit or directory node while the files are being placed.
    struct Branch {
        // Its parent is a branch, -1 at the top level.
        Node node;
        // For a directory, the insertion that made it; -1 for a commit.
        std::int32_t madeAt = -1;
        // The files listed right below it.
        std::int32_t files = 0;
    };
    void mergeChains();
    // Writes every node; false (with nothing written) should the sizes not
    // add up.
    bool place();

    PathTree& m_tree;
    std::vector<Branch> m_branches;
    // The files in the order they were inserted.
    std::vector<std::int32_t> m_inserted;
    // Until place(), m_tree.m_fileToNode holds each inserted file's branch
    // plus one (0 at the top level).
    DirectoryIndex m_directories;
    // For a directory absorbed into a chain, the branch that absorbed it.
    std::vector<std::int32_t> m_into;
};

void PathTree::Builder::insertFiles(const QList<int>& fileIndices, int parent)
{
    std::vector<std::int32_t>& branchOfFile = m_tree.m_fileToNode;
    // The previous file's path, the ends of its directories and their nodes:
    // a file in the same directories as the one before (as most are) finds
    // them without a look-up.
    QString prevPath;
    std::vector<qsizetype> prevEnds;
    std::vector<int> prevDirs;
    std::vector<qsizetype> ends;
    for (const int b : fileIndices) {
        if (b < 0 || b >= m_tree.m_fileCount || branchOfFile[b] >= 0)
            continue;
        const DiffFile& file = m_tree.m_outcome->files.at(b);
        const QString& path = m_tree.pathOfFile(b);
        // Every "/" but a leading one ends a directory: src/ui/w.c has the
        // directories src and src/ui. A path whose only "/" leads has none.
        slashesOf(path, ends);
        if (isOnlyInEntry(file) || (!ends.empty() && ends.back() == 0))
            ends.clear();
        if (ends.size() > std::size_t(kMaxDepth))
            ends.resize(kMaxDepth);

        const qsizetype shared = sharedDirectories(path, ends, prevPath, prevEnds);
        prevDirs.resize(shared);
        int d = shared == 0 ? parent : prevDirs.back();
        for (qsizetype j = shared; j < qsizetype(ends.size()); ++j) {
            const qsizetype start = j == 0 ? 0 : ends[j - 1] + 1;
            const QStringView name = QStringView(path).sliced(start, ends[j] - start);
            int dir = m_directories.find(d, name);
            if (dir < 0) {
                Branch branch;
                branch.node.kind = PathNodeKind::DirectoryNode;
                branch.node.parent = d;
                branch.node.item = static_cast<int>(m_tree.m_labels.size());
                branch.madeAt = static_cast<std::int32_t>(m_inserted.size());
                m_tree.m_labels.push_back({b, static_cast<std::int32_t>(start), static_cast<std::int32_t>(ends[j])});
                dir = static_cast<int>(m_branches.size());
                m_branches.push_back(branch);
                m_directories.add(d, name, dir);
            }
            d = dir;
            prevDirs.push_back(d);
        }
        prevPath = path;
        std::swap(prevEnds, ends);

        branchOfFile[b] = d + 1;
        if (d >= 0)
            ++m_branches[d].files;
        m_inserted.push_back(b);
    }
}

void PathTree::Builder::mergeChains()
{
    // The directories below each branch, by a counting sort on the parent:
    // every list in index order. Whose list each branch has: a merged
    // directory takes over the list of the one it absorbs, which is left
    // with none (-1).
    const int count = static_cast<int>(m_branches.size());
    std::vector<std::int32_t> start(std::size_t(count) + 1, 0);
    for (const Branch& b : m_branches) {
        if (b.node.parent >= 0)
            ++start[b.node.parent + 1];
    }
    for (int k = 1; k <= count; ++k)
        start[k] += start[k - 1];
    std::vector<std::int32_t> next(start.begin(), start.end() - 1);
    std::vector<std::int32_t> dirs(static_cast<std::size_t>(start.back()));
    for (int k = 0; k < count; ++k) {
        if (m_branches[k].node.parent >= 0)
            dirs[next[m_branches[k].node.parent]++] = k;
    }
    std::vector<std::int32_t> listOf(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        listOf[k] = k;
    const auto dirCount = [&](int k) { return listOf[k] < 0 ? 0 : start[listOf[k] + 1] - start[listOf[k]]; };
    m_into.assign(std::size_t(count), -1);
    for (int n = 0; n < count; ++n) {
        Branch& branch = m_branches[n];
        if (branch.node.kind != PathNodeKind::DirectoryNode || m_into[n] >= 0)
            continue;
        // A directory whose one child is a directory takes over its child's
        // children. The directories of a chain follow each other in every
        // path below them, so the merged name is the text from the first
        // one's start to the last one's end: "a/b/c".
        Label& label = m_tree.m_labels[branch.node.item];
        while (branch.files == 0 && dirCount(n) == 1) {
            const int c = dirs[start[listOf[n]]];
            const Label& inner = m_tree.m_labels[m_branches[c].node.item];
            label.file = inner.file;
            label.end = inner.end;
            branch.files = m_branches[c].files;
            listOf[n] = listOf[c];
            listOf[c] = -1;
            m_into[c] = n;
            for (int i = start[listOf[n]]; i < start[listOf[n] + 1]; ++i)
                m_branches[dirs[i]].node.parent = n;
        }
    }
}

bool PathTree::Builder::place()
{
    // Relied on here, and true of every branch insertFiles makes: each comes
    // after its parent, and the commits before every directory. So one
    // backward pass sizes every subtree; then the nodes are taken in the
    // order they were made (the commits, then each file after the
    // directories it made), each placed right after the nodes of its
    // earlier siblings. A branch's size is read once, as it is placed; from
    // then on its entry holds the next free index inside it, as nextTop
    // does for the top level.
    const int count = static_cast<int>(m_branches.size());
    std::vector<std::int32_t> size(std::size_t(count), 0);
    std::size_t total = m_inserted.size();
    for (int k = count - 1; k >= 0; --k) {
        if (m_into[k] >= 0)
            continue;
        const Branch& branch = m_branches[k];
        size[k] += 1 + branch.files;
        total += 1;
        if (branch.node.parent >= 0)
            size[branch.node.parent] += size[k];
    }
    std::vector<std::int32_t>& nextInside = size;
    std::vector<std::int32_t> newIndex(std::size_t(count), -1);
    std::int32_t nextTop = 0;
    std::vector<Node>& nodes = m_tree.m_nodes;
    nodes.assign(total, Node());
    const auto slotBelow = [&](int branch) -> std::int32_t& {
        return branch < 0 ? nextTop : nextInside[branch];
    };
    // Puts `node` below the branch `parent` (placed before it, or -1),
    // taking `width` indices there; its index, or -1 when the rule above
    // does not hold.
    const auto put = [&](Node node, int parent, std::int32_t width) -> std::int32_t {
        if (parent >= 0 && newIndex[parent] < 0)
            return -1;
        std::int32_t& next = slotBelow(parent);
        const std::int32_t at = next;
        if (at < 0 || std::size_t(at) >= total)
            return -1;
        next += width;
        node.parent = parent < 0 ? -1 : newIndex[parent];
        nodes[at] = node;
        return at;
    };
    const auto placeBranch = [&](int k) {
        const std::int32_t at = put(m_branches[k].node, m_branches[k].node.parent, size[k]);
        nextInside[k] = at + 1;
        newIndex[k] = at;
        return at >= 0;
    };
    int made = 0;
    while (made < count && m_branches[made].madeAt < 0) {
        if (!placeBranch(made++))
            return false;
    }
    std::vector<std::int32_t>& fileToNode = m_tree.m_fileToNode;
    const QList<DiffFile>& files = m_tree.m_outcome->files;
    for (std::size_t s = 0; s < m_inserted.size(); ++s) {
        for (; made < count && m_branches[made].madeAt == std::int32_t(s); ++made) {
            if (m_into[made] < 0 && !placeBranch(made))
                return false;
        }
        const int b = m_inserted[s];
        int d = fileToNode[b] - 1;
        if (d >= 0 && m_into[d] >= 0)
            d = m_into[d];
        const DiffFile& file = files.at(b);
        Node node;
        node.kind = PathNodeKind::FileNode;
        node.item = b;
        node.status = file.status;
        node.binary = file.binary;
        const auto [green, red] = squares(file.added, file.removed, m_tree.m_maxChurn);
        node.squares = static_cast<std::uint8_t>(green << 4 | red);
        fileToNode[b] = put(node, d, 1);
        if (fileToNode[b] < 0)
            return false;
    }
    return made == count && std::size_t(nextTop) == total;
}

void PathTree::Builder::finish()
{
    // Not needed past here, and a million folders take room.
    m_directories.release();
    mergeChains();
    if (!place()) {
        // Only a broken rule above gets here: the files are then listed at
        // the top level, without directories, rather than wrongly.
        m_tree.m_nodes.clear();
        m_tree.m_fileToNode.assign(std::size_t(m_tree.m_fileCount), -1);
        for (const std::int32_t b : m_inserted) {
            Node node;
            node.item = b;
            m_tree.m_fileToNode[b] = static_cast<int>(m_tree.m_nodes.size());
            m_tree.m_nodes.push_back(node);
        }
    }
    m_tree.listChildren();
}

void PathTree::build(const ScanOutcome* outcome)
{
    m_nodes.clear();
    m_labels.clear();
    m_childStart.clear();
    m_childIds.clear();
    m_folded.clear();
    m_fileToNode.clear();
    m_visible.clear();
    m_outcome = outcome;
    m_filterText.clear();
    m_filterKey.clear();
    m_matchCount = 0;
    m_fileCount = 0;
    m_maxChurn = 0;

    if (outcome) {
        const QList<DiffFile>& files = outcome->files;
        m_fileCount = static_cast<int>(files.size());
        m_fileToNode.assign(files.size(), -1);
        const QList<CommitInfo>& commits = outcome->commits;
        std::int64_t churn = 0;
        for (const DiffFile& f : files)
            churn = std::max<std::int64_t>(churn, std::int64_t(f.added) + f.removed);
        m_maxChurn = static_cast<int>(std::min<std::int64_t>(churn, INT32_MAX));
        Builder builder(*this);

        // A series' cover letter comes first, a node without files; the
        // series is grouped by commit when it holds two or more others.
        qsizetype seriesCommits = 0;
        for (qsizetype k = 0; k < commits.size(); ++k) {
            if (commits.at(k).coverLetter)
                builder.addCommit(static_cast<int>(k));
            else
                ++seriesCommits;
        }
        if (seriesCommits >= 2) {
            std::vector<std::pair<int, int>> commitNodes;  // commit index, its node
            for (qsizetype k = 0; k < commits.size(); ++k) {
                if (!commits.at(k).fileIndices.isEmpty() && !commits.at(k).coverLetter)
                    commitNodes.emplace_back(static_cast<int>(k), builder.addCommit(static_cast<int>(k)));
            }
            for (const auto& [commit, node] : commitNodes)
                builder.insertFiles(commits.at(commit).fileIndices, node);
            // Files outside every mail (a preamble diff, a trailing section)
            // stay reachable at the top level, after the commits.
            QList<int> loose;
            for (int i = 0; i < m_fileCount; ++i) {
                if (m_fileToNode[i] < 0)
                    loose.append(i);
            }
            builder.insertFiles(loose, -1);
        } else {
            QList<int> all;
            all.reserve(m_fileCount);
            for (int i = 0; i < m_fileCount; ++i)
                all.append(i);
            builder.insertFiles(all, -1);
        }
        builder.finish();
    }
    applyFilter();
}

void PathTree::listChildren()
{
    // A counting sort of the nodes by parent, taken in index order: every
    // list comes out in index order.
    const int count = nodeCount();
    m_childStart.assign(std::size_t(count) + 1, 0);
    for (int n = 0; n < count; ++n) {
        if (m_nodes[n].parent >= 0)
            ++m_childStart[m_nodes[n].parent + 1];
    }
    for (int n = 1; n <= count; ++n)
        m_childStart[n] += m_childStart[n - 1];
    std::vector<std::int32_t> next(m_childStart.begin(), m_childStart.end() - 1);
    m_childIds.assign(m_childStart.back(), 0);
    for (int n = 0; n < count; ++n) {
        if (m_nodes[n].parent >= 0)
            m_childIds[next[m_nodes[n].parent]++] = n;
    }
}


}  // namespace patch
