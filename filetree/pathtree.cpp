#include "filetree/pathtree.h"

#include "filetree/stringpool.h"
#include "scan/commitmeta.h"

#include <algorithm>

namespace patch {

namespace {

const QLatin1Char kSlash('/');

// An "Only in" line of a recursive directory comparison is a sentence, not a
// path: splitting it at "/" would invent directories.
bool isOnlyInEntry(const DiffFile& file)
{
    return file.status == FileStatus::Unknown && file.note == file.displayPath
        && file.note.startsWith(QLatin1String("Only in "));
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

void PathTree::build(const ScanOutcome* outcome)
{
    m_nodes.clear();
    m_lowerPaths.clear();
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
        // A node per commit and per file, and room for two directory levels
        // per file: reserved at once, so the list is seldom moved while it
        // grows. (Counting the levels exactly would read every path twice.)
        m_nodes.reserve(commits.size() + 3 * files.size());
        StringPool pool;

        if (commits.size() >= 2) {
            std::vector<std::pair<int, int>> commitNodes;  // commit index, node index
            for (qsizetype k = 0; k < commits.size(); ++k) {
                const CommitInfo& c = commits.at(k);
                if (c.fileIndices.isEmpty())
                    continue;
                PathTreeNode node;
                node.kind = PathNodeKind::CommitNode;
                node.commitIndex = static_cast<int>(k);
                node.name = cleanSubject(c.subject);
                commitNodes.emplace_back(static_cast<int>(k), appendNode(std::move(node)));
            }
            for (const auto& [commit, nodeIndex] : commitNodes)
                insertFiles(commits.at(commit).fileIndices, nodeIndex, pool);
            // Files outside every mail (a preamble diff, a trailing section)
            // stay reachable at the top level, after the commits.
            QList<int> loose;
            for (int i = 0; i < m_fileCount; ++i) {
                if (m_fileToNode[i] < 0)
                    loose.append(i);
            }
            insertFiles(loose, -1, pool);
        } else {
            QList<int> all;
            all.reserve(m_fileCount);
            for (int i = 0; i < m_fileCount; ++i)
                all.append(i);
            insertFiles(all, -1, pool);
        }
        mergeChains(pool);
    }
    applyFilter();
}

int PathTree::appendNode(PathTreeNode&& node)
{
    const int index = static_cast<int>(m_nodes.size());
    if (node.parent >= 0)
        m_nodes[node.parent].children.append(index);
    m_nodes.append(std::move(node));
    return index;
}

void PathTree::insertFiles(const QList<int>& fileIndices, int parent, StringPool& pool)
{
    const QList<DiffFile>& files = m_outcome->files;
    // The previous file's path, the ends of its directories and their nodes:
    // a directory is shared only with the file inserted just before.
    QString prevPath;
    std::vector<qsizetype> prevEnds;
    std::vector<int> prevNodes;
    std::vector<qsizetype> ends;
    for (const int b : fileIndices) {
        if (b < 0 || b >= m_fileCount)
            continue;
        const DiffFile& file = files.at(b);
        const QString& path = file.displayPath.isEmpty() ? file.newPath : file.displayPath;
        const bool onlyIn = isOnlyInEntry(file);
        // Every "/" but a leading one ends a directory: src/ui/w.c has the
        // directories src and src/ui. A path whose only "/" leads has none.
        slashesOf(path, ends);
        const qsizetype nameStart = onlyIn || ends.empty() ? 0 : ends.back() + 1;
        if (onlyIn || (!ends.empty() && ends.back() == 0))
            ends.clear();

        const qsizetype shared = sharedDirectories(path, ends, prevPath, prevEnds);
        prevNodes.resize(shared);
        int d = shared == 0 ? parent : prevNodes.back();
        for (qsizetype j = shared; j < qsizetype(ends.size()); ++j) {
            // The name is set when chains are merged.
            PathTreeNode dir;
            dir.kind = PathNodeKind::DirectoryNode;
            dir.path = pool.get(QStringView(path).left(ends[j]));
            dir.parent = d;
            d = appendNode(std::move(dir));
            prevNodes.push_back(d);
        }
        prevPath = path;
        std::swap(prevEnds, ends);

        PathTreeNode node;
        node.kind = PathNodeKind::FileNode;
        node.path = path;
        node.name = nameStart == 0 ? path : path.mid(nameStart);
        node.parent = d;
        node.fileIndex = b;
        node.status = file.status;
        node.binary = file.binary;
        const auto [green, red] = squares(file.added, file.removed, m_maxChurn);
        node.greenSquares = green;
        node.redSquares = red;
        if (file.status == FileStatus::Renamed && !file.oldPath.isEmpty())
            node.tooltip = QStringLiteral("%1 \u2192 %2").arg(file.oldPath, file.newPath);
        else
            node.tooltip = path;
        m_fileToNode[b] = appendNode(std::move(node));
    }
}

void PathTree::mergeChains(StringPool& pool)
{
    for (int n = 0; n < nodeCount(); ++n) {
        PathTreeNode& node = m_nodes[n];
        if (node.kind != PathNodeKind::DirectoryNode)
            continue;
        // A directory's path is its parent's path, "/" and its name, so the
        // name of a merged chain is the tail of its deepest path. Each name
        // is made once, here, from the path as it ends up.
        const qsizetype nameStart = node.path.lastIndexOf(kSlash) + 1;
        while (node.children.size() == 1
               && m_nodes.at(node.children.constFirst()).kind == PathNodeKind::DirectoryNode) {
            PathTreeNode& child = m_nodes[node.children.constFirst()];
            node.path = child.path;
            // Swapped and emptied rather than replaced: no list is freed.
            node.children.swap(child.children);
            child.children.clear();
            for (const int c : std::as_const(node.children))
                m_nodes[c].parent = n;
        }
        node.name = pool.get(QStringView(node.path).mid(nameStart));
    }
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
    if (!m_filterKey.isEmpty() && m_lowerPaths.empty()) {
        // Made at the first filter, not at build: most trees are never
        // filtered, and each keystroke then compares without converting.
        m_lowerPaths.resize(m_fileCount);
        for (const PathTreeNode& node : std::as_const(m_nodes)) {
            if (node.kind == PathNodeKind::FileNode)
                m_lowerPaths[node.fileIndex] = node.path.toLower();
        }
    }
    // Children come after their parent, so one backward pass settles every
    // directory and commit: each is visible when a child is, and every
    // listed child names it as its parent.
    m_visible.assign(m_nodes.size(), false);
    for (int n = nodeCount() - 1; n >= 0; --n) {
        const PathTreeNode& node = m_nodes.at(n);
        if (node.kind == PathNodeKind::FileNode && fileMatches(n)) {
            m_visible[n] = true;
            ++m_matchCount;
        }
        if (m_visible[n] && node.parent >= 0)
            m_visible[node.parent] = true;
    }
}

bool PathTree::fileMatches(int node) const
{
    return m_filterKey.isEmpty() || m_lowerPaths[m_nodes.at(node).fileIndex].contains(m_filterKey);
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
        if (m_nodes.at(n).parent < 0)
            out.append(n);
    }
    return out;
}

QList<int> PathTree::visibleFileIndices() const
{
    QList<int> out;
    for (int i = 0; i < m_fileCount; ++i) {
        const int n = m_fileToNode[i];
        if (n >= 0 && n < nodeCount() && fileMatches(n))
            out.append(i);
    }
    return out;
}

}  // namespace patch
