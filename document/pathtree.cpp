#include "document/pathtree.h"

#include "scan/commitmeta.h"
#include "scan/displaytext.h"

#include <algorithm>
#include <limits>

namespace patch {

namespace {

const QLatin1Char kSlash('/');

}  // namespace

bool PathTree::isOnlyInEntry(const DiffFile& file)
{
    return file.status == FileStatus::Unknown && file.note() == file.displayPath()
        && file.note().startsWith(QLatin1String("Only in "));
}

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
    // Nodes are numbered as the view lists them, so the files come in the
    // tree's order (a folder the patch comes back to gathers its files).
    QList<int> files;
    files.reserve(m_matchCount);
    for (int n = 0; n < nodeCount(); ++n) {
        if (m_nodes[n].kind == PathNodeKind::FileNode && m_visible[n])
            files.append(m_nodes[n].item);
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
