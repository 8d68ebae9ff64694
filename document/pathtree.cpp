#include "document/pathtree.h"

#include "scan/commitmeta.h"
#include "scan/displaytext.h"

#include <QHashFunctions>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace patch {

namespace {

const QLatin1Char kSlash('/');

// An "Only in" line of a recursive directory comparison is a sentence, not a
// path: splitting it at "/" would invent directories.
bool isOnlyInEntry(const DiffFile& file)
{
    return file.status == FileStatus::Unknown && file.note() == file.displayPath()
        && file.note().startsWith(QLatin1String("Only in "));
}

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

std::pair<int, int> PathTree::squares(std::int64_t added, std::int64_t removed,
                                      std::int64_t maxChurn)
{
    const std::int64_t total = added + removed;
    if (total <= 0 || maxChurn <= 0)
        return {0, 0};
    const std::int64_t n = std::clamp<std::int64_t>((5 * total + maxChurn - 1) / maxChurn, 1, 5);
    std::int64_t g = 0;
    if (added > 0)
        g = std::clamp<std::int64_t>((n * added + total / 2) / total, 0, n);
    return {static_cast<int>(g), static_cast<int>(n - g)};
}

// The directories made so far, by parent node and name: a directory that
// comes back after files of another one is found again here, so the rows do
// not depend on the order of the files. Its keys view the characters of the
// scan's paths, which outlive the build.
class PathTree::DirectoryIndex {
public:
    // The directory node named `name` under the node `parent`, or -1.
    int find(int parent, QStringView name) const
    {
        const auto found = m_nodes.find(Key{parent, name});
        return found == m_nodes.end() ? -1 : found->second;
    }
    void add(int parent, QStringView name, int node) { m_nodes.emplace(Key{parent, name}, node); }
    // Gives back the memory, the buckets too.
    void release() { std::unordered_map<Key, int, Hash>().swap(m_nodes); }

private:
    struct Key {
        int parent;
        QStringView name;
        bool operator==(const Key& other) const { return parent == other.parent && name == other.name; }
    };
    struct Hash {
        size_t operator()(const Key& key) const noexcept { return qHash(key.name, size_t(key.parent)); }
    };
    std::unordered_map<Key, int, Hash> m_nodes;
};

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
        // A node per commit and per file, and room for a directory per file:
        // reserved at once, so the list is seldom moved while it grows. The
        // room no directory takes is never touched and costs no memory.
        m_nodes.reserve(std::size_t(commits.size()) + 2 * std::size_t(files.size()));
        DirectoryIndex directories;

        // A series' cover letter comes first, a node without files; the
        // series is grouped by commit when it holds two or more others.
        qsizetype seriesCommits = 0;
        for (qsizetype k = 0; k < commits.size(); ++k) {
            if (!commits.at(k).coverLetter) {
                ++seriesCommits;
                continue;
            }
            Node node;
            node.kind = PathNodeKind::CommitNode;
            node.item = static_cast<int>(k);
            appendNode(node);
        }
        if (seriesCommits >= 2) {
            std::vector<std::pair<int, int>> commitNodes;  // commit index, node index
            for (qsizetype k = 0; k < commits.size(); ++k) {
                if (commits.at(k).fileIndices.isEmpty() || commits.at(k).coverLetter)
                    continue;
                Node node;
                node.kind = PathNodeKind::CommitNode;
                node.item = static_cast<int>(k);
                commitNodes.emplace_back(static_cast<int>(k), appendNode(node));
            }
            for (const auto& [commit, nodeIndex] : commitNodes)
                insertFiles(commits.at(commit).fileIndices, nodeIndex, directories);
            // Files outside every mail (a preamble diff, a trailing section)
            // stay reachable at the top level, after the commits.
            QList<int> loose;
            for (int i = 0; i < m_fileCount; ++i) {
                if (m_fileToNode[i] < 0)
                    loose.append(i);
            }
            insertFiles(loose, -1, directories);
        } else {
            QList<int> all;
            all.reserve(m_fileCount);
            for (int i = 0; i < m_fileCount; ++i)
                all.append(i);
            insertFiles(all, -1, directories);
        }
        // Not needed past here, and a million folders take room.
        directories.release();
        std::vector<bool> absorbed = mergeChains();
        renumber(absorbed);
    }
    applyFilter();
}

int PathTree::appendNode(const Node& node)
{
    const int index = static_cast<int>(m_nodes.size());
    m_nodes.push_back(node);
    return index;
}

void PathTree::insertFiles(const QList<int>& fileIndices, int parent, DirectoryIndex& directories)
{
    // The previous file's path, the ends of its directories and their nodes:
    // a file in the same directories as the one before (as most are) finds
    // them without a look-up.
    QString prevPath;
    std::vector<qsizetype> prevEnds;
    std::vector<int> prevNodes;
    std::vector<qsizetype> ends;
    for (const int b : fileIndices) {
        if (b < 0 || b >= m_fileCount)
            continue;
        const DiffFile& file = m_outcome->files.at(b);
        const QString& path = pathOfFile(b);
        // Every "/" but a leading one ends a directory: src/ui/w.c has the
        // directories src and src/ui. A path whose only "/" leads has none.
        slashesOf(path, ends);
        if (isOnlyInEntry(file) || (!ends.empty() && ends.back() == 0))
            ends.clear();
        if (ends.size() > std::size_t(kMaxDepth))
            ends.resize(kMaxDepth);

        const qsizetype shared = sharedDirectories(path, ends, prevPath, prevEnds);
        prevNodes.resize(shared);
        int d = shared == 0 ? parent : prevNodes.back();
        for (qsizetype j = shared; j < qsizetype(ends.size()); ++j) {
            const qsizetype start = j == 0 ? 0 : ends[j - 1] + 1;
            const QStringView name = QStringView(path).sliced(start, ends[j] - start);
            int dir = directories.find(d, name);
            if (dir < 0) {
                Node node;
                node.kind = PathNodeKind::DirectoryNode;
                node.parent = d;
                node.item = static_cast<int>(m_labels.size());
                m_labels.push_back({b, static_cast<std::int32_t>(start), static_cast<std::int32_t>(ends[j])});
                dir = appendNode(node);
                directories.add(d, name, dir);
            }
            d = dir;
            prevNodes.push_back(d);
        }
        prevPath = path;
        std::swap(prevEnds, ends);

        Node node;
        node.kind = PathNodeKind::FileNode;
        node.parent = d;
        node.item = b;
        node.status = file.status;
        node.binary = file.binary;
        const auto [green, red] = squares(file.added, file.removed, m_maxChurn);
        node.squares = static_cast<std::uint8_t>(green << 4 | red);
        m_fileToNode[b] = appendNode(node);
    }
}

void PathTree::listChildren(const std::vector<bool>& absorbed)
{
    // A counting sort of the nodes by parent, taken in index order: every
    // list comes out in index order.
    const int count = nodeCount();
    m_childStart.assign(std::size_t(count) + 1, 0);
    for (int n = 0; n < count; ++n) {
        if (m_nodes[n].parent >= 0 && !absorbed[n])
            ++m_childStart[m_nodes[n].parent + 1];
    }
    for (int n = 1; n <= count; ++n)
        m_childStart[n] += m_childStart[n - 1];
    std::vector<std::int32_t> next(m_childStart.begin(), m_childStart.end() - 1);
    m_childIds.assign(m_childStart.back(), 0);
    for (int n = 0; n < count; ++n) {
        if (m_nodes[n].parent >= 0 && !absorbed[n])
            m_childIds[next[m_nodes[n].parent]++] = n;
    }
}

std::vector<bool> PathTree::mergeChains()
{
    const int count = nodeCount();
    std::vector<bool> absorbed(count, false);
    listChildren(absorbed);
    // Whose child list each node has: a merged directory takes over the list
    // of the directory it absorbs, which is left with none (-1).
    std::vector<std::int32_t> listOf(count);
    for (int n = 0; n < count; ++n)
        listOf[n] = n;
    const auto listSize = [&](int n) { return listOf[n] < 0 ? 0 : m_childStart[listOf[n] + 1] - m_childStart[listOf[n]]; };
    for (int n = 0; n < count; ++n) {
        if (m_nodes[n].kind != PathNodeKind::DirectoryNode)
            continue;
        // The directories of a chain follow each other in every path below
        // them, so the merged name is the text from the first one's start to
        // the last one's end: "a/b/c".
        Label& label = m_labels[m_nodes[n].item];
        while (listSize(n) == 1) {
            const int c = m_childIds[m_childStart[listOf[n]]];
            if (m_nodes[c].kind != PathNodeKind::DirectoryNode)
                break;
            const Label& inner = m_labels[m_nodes[c].item];
            label.file = inner.file;
            label.end = inner.end;
            listOf[n] = listOf[c];
            listOf[c] = -1;
            absorbed[c] = true;
            for (int i = m_childStart[listOf[n]]; i < m_childStart[listOf[n] + 1]; ++i)
                m_nodes[m_childIds[i]].parent = n;
        }
    }
    return absorbed;
}

void PathTree::renumber(const std::vector<bool>& absorbed)
{
    // Depth first from the top-level nodes, each node before its children
    // and the children in index order: the order a view lists the rows in,
    // whatever order the patch gave the files. A view then walks the nodes
    // from the first to the last as it lays the rows out.
    //
    // Relied on below, and true of every list build makes: each node comes
    // after its parent, and none is listed under an absorbed one. So one
    // backward pass sizes every subtree, and one forward pass places every
    // node right after the nodes of its earlier siblings: both passes read
    // the nodes in order and touch only the parents (folders and commits,
    // far fewer than the files) out of order. Should it ever fail, the nodes
    // keep their numbers: a view then reads them out of order, which is
    // slower but still right.
    const int count = nodeCount();
    for (int n = 0; n < count; ++n) {
        const int p = m_nodes[n].parent;
        if (!absorbed[n] && p >= 0 && (p >= n || absorbed[p])) {
            listChildren(absorbed);
            return;
        }
    }
    // The child lists and the files' nodes are made again for the new
    // numbers: their room first, since the nodes are copied.
    m_childStart = {};
    m_childIds = {};
    m_fileToNode = {};
    std::vector<std::int32_t> size(std::size_t(count), 0);
    for (int n = count - 1; n >= 0; --n) {
        if (absorbed[n])
            continue;
        ++size[n];
        if (m_nodes[n].parent >= 0)
            size[m_nodes[n].parent] += size[n];
    }
    // Then each node to its new index. A node's size is read once, as it is
    // placed; from then on its entry holds the next free index inside its
    // subtree (its next child's), as nextTop does for the top level. The
    // copy is written out of order but read in order, so no step waits for
    // the one before it.
    std::vector<std::int32_t>& nextInside = size;
    std::int32_t nextTop = 0;
    std::vector<Node> nodes(std::size_t(count - std::count(absorbed.begin(), absorbed.end(), true)));
    for (int n = 0; n < count; ++n) {
        if (absorbed[n])
            continue;
        Node node = m_nodes[n];
        std::int32_t& next = node.parent < 0 ? nextTop : nextInside[node.parent];
        const std::int32_t at = next;
        next += size[n];
        nextInside[n] = at + 1;
        // A placed node's old entry keeps its new index for its children.
        node.parent = node.parent < 0 ? -1 : m_nodes[node.parent].parent;
        m_nodes[n].parent = at;
        nodes[std::size_t(at)] = node;
    }
    m_nodes = std::move(nodes);
    m_fileToNode.assign(std::size_t(m_fileCount), -1);
    for (int n = 0; n < nodeCount(); ++n) {
        if (m_nodes[n].kind == PathNodeKind::FileNode)
            m_fileToNode[m_nodes[n].item] = n;
    }
    listChildren(std::vector<bool>(m_nodes.size(), false));
}

const QString& PathTree::pathOfFile(int fileIndex) const
{
    const DiffFile& file = m_outcome->files.at(fileIndex);
    return file.displayPath().isEmpty() ? file.newPath() : file.displayPath();
}

const QString& PathTree::filePath(int n) const
{
    return pathOfFile(m_nodes[n].item);
}

int PathTree::fileOf(int n) const
{
    return m_nodes[n].kind == PathNodeKind::FileNode ? m_nodes[n].item : -1;
}

int PathTree::commitOf(int n) const
{
    return m_nodes[n].kind == PathNodeKind::CommitNode ? m_nodes[n].item : -1;
}

QStringView PathTree::nameView(int n) const
{
    const Node& node = m_nodes[n];
    if (node.kind == PathNodeKind::DirectoryNode) {
        const Label& label = m_labels[node.item];
        return QStringView(pathOfFile(label.file)).sliced(label.start, label.end - label.start);
    }
    const QString& path = filePath(n);
    // Below a directory a file's name is what follows it, which for a path
    // deeper than the tree shows holds the directories left over.
    if (node.parent >= 0 && m_nodes[node.parent].kind == PathNodeKind::DirectoryNode)
        return QStringView(path).sliced(m_labels[m_nodes[node.parent].item].end + 1);
    if (isOnlyInEntry(m_outcome->files.at(node.item)))
        return path;
    return QStringView(path).sliced(path.lastIndexOf(kSlash) + 1);
}

QString PathTree::nameOf(int n) const
{
    const Node& node = m_nodes[n];
    if (node.kind != PathNodeKind::CommitNode)
        return nameView(n).toString();
    const CommitInfo& commit = m_outcome->commits.at(node.item);
    return commit.coverLetter ? QStringLiteral("Cover letter: ") + cleanSubject(commit.subject)
                              : cleanSubject(commit.subject);
}

QString PathTree::shownNameOf(int n) const
{
    return m_nodes[n].kind == PathNodeKind::CommitNode ? cutText(nameOf(n)) : cutText(nameView(n));
}

QString PathTree::pathOf(int n) const
{
    switch (m_nodes[n].kind) {
    case PathNodeKind::DirectoryNode: {
        const Label& label = m_labels[m_nodes[n].item];
        return pathOfFile(label.file).left(label.end);
    }
    case PathNodeKind::CommitNode:
        return QString();
    case PathNodeKind::FileNode:
        break;
    }
    return filePath(n);
}

QString PathTree::fileTooltip(int n, qsizetype max) const
{
    const DiffFile& file = m_outcome->files.at(m_nodes[n].item);
    if ((file.status == FileStatus::Renamed || file.status == FileStatus::Copied) && !file.oldPath().isEmpty())
        return QStringLiteral("%1 \u2192 %2").arg(cutText(file.oldPath(), max), cutText(file.newPath(), max));
    return cutText(filePath(n), max);
}

QString PathTree::tooltipOf(int n) const
{
    return m_nodes[n].kind == PathNodeKind::FileNode ? fileTooltip(n, std::numeric_limits<qsizetype>::max())
                                                     : QString();
}

QString PathTree::shownTooltipOf(int n) const
{
    const Node& node = m_nodes[n];
    if (node.kind == PathNodeKind::DirectoryNode) {
        const Label& label = m_labels[node.item];
        return cutText(QStringView(pathOfFile(label.file)).left(label.end));
    }
    return node.kind == PathNodeKind::FileNode ? fileTooltip(n, kMaxLabelChars) : QString();
}

QList<std::int32_t> PathTree::childrenOf(int n) const
{
    return QList<std::int32_t>(m_childIds.begin() + m_childStart[n], m_childIds.begin() + m_childStart[n + 1]);
}

PathTreeNode PathTree::node(int index) const
{
    PathTreeNode out;
    out.kind = kindOf(index);
    out.name = nameOf(index);
    out.path = pathOf(index);
    out.fileIndex = fileOf(index);
    out.commitIndex = commitOf(index);
    out.parent = parentOf(index);
    out.children = childrenOf(index);
    out.greenSquares = greenSquaresOf(index);
    out.redSquares = redSquaresOf(index);
    out.status = statusOf(index);
    out.binary = binaryOf(index);
    out.tooltip = tooltipOf(index);
    return out;
}

void PathTree::setFilter(const QString& text)
{
    m_filterText = text;
    QString key = text.toLower().trimmed();
    // The rows depend on the key alone: a blank typed at either end, or a
    // text typed and taken back, changes nothing.
    if (key == m_filterKey)
        return;
    m_filterKey = std::move(key);
    applyFilter();
}

void PathTree::applyFilter()
{
    ++m_revision;
    m_matchCount = 0;
    // Made at the first filter, not at build: most trees are never filtered.
    if (!m_filterKey.isEmpty() && m_folded.isEmpty()) {
        m_folded.build(m_fileCount, [this](int i) {
            return m_fileToNode[i] >= 0 ? QStringView(pathOfFile(i)) : QStringView();
        });
    }
    m_folded.match(m_filterKey, m_fileMatches);
    // Children come after their parent, so one backward pass settles every
    // directory and commit: each is visible when a child is, and every
    // listed child names it as its parent.
    m_visible.assign(m_nodes.size(), false);
    for (int n = nodeCount() - 1; n >= 0; --n) {
        const Node& node = m_nodes[n];
        if (node.kind == PathNodeKind::FileNode && fileMatches(n)) {
            m_visible[n] = true;
            ++m_matchCount;
        } else if (node.kind == PathNodeKind::CommitNode && m_filterKey.isEmpty()
                   && m_outcome->commits.at(node.item).coverLetter) {
            m_visible[n] = true;  // a cover letter has no file for a filter to find
        }
        if (m_visible[n] && node.parent >= 0)
            m_visible[node.parent] = true;
    }
    // A list of its own each time (an empty one holds no block), handed out
    // shared.
    QList<int> files;
    files.reserve(m_matchCount);
    for (int i = 0; i < m_fileCount; ++i) {
        const int n = m_fileToNode[i];
        if (n >= 0 && m_visible[n])
            files.append(i);
    }
    m_visibleFiles = std::move(files);
    // Listed here, where a first load builds the tree off the GUI thread,
    // rather than by each view as it resets.
    m_shown.rebuild(
        nodeCount(), [this](int n) { return bool(m_visible[n]); }, [this](int n) { return m_nodes[n].parent; });
}

bool PathTree::fileMatches(int node) const
{
    if (m_filterKey.isEmpty())
        return true;
    const int file = m_nodes[node].item;
    return file >= 0 && file < static_cast<int>(m_fileMatches.size()) && m_fileMatches[file];
}

int PathTree::nodeForFile(int fileIndex) const
{
    if (fileIndex < 0 || fileIndex >= static_cast<int>(m_fileToNode.size()))
        return -1;
    return m_fileToNode[fileIndex];
}

bool PathTree::isVisible(int node) const
{
    return node >= 0 && node < static_cast<int>(m_visible.size()) && m_visible[node];
}

QList<int> PathTree::topLevelNodes() const
{
    QList<int> out;
    for (int n = 0; n < nodeCount(); ++n) {
        if (m_nodes[n].parent < 0)
            out.append(n);
    }
    return out;
}

}  // namespace patch
