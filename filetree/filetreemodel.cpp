#include "filetree/filetreemodel.h"

#include "filetree/pathtree.h"
#include "scan/commitmeta.h"
#include "scan/displaytext.h"
#include "scan/labels.h"
#include "theme/plaintext.h"
#include "theme/theme.h"

#include <QBrush>

namespace patch::ui {

FileTreeModel::FileTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void FileTreeModel::setSource(const ScanOutcome* outcome, const PathTree* tree)
{
    beginResetModel();
    m_outcome = outcome;
    m_tree = tree;
    rebuildIds();
    endResetModel();
}

void FileTreeModel::refresh()
{
    beginResetModel();
    rebuildIds();
    endResetModel();
}

void FileTreeModel::rebuildIds()
{
    m_childStart.clear();
    m_childIds.clear();
    m_rowById.clear();
    if (!m_tree)
        return;
    const int count = m_tree->nodeCount();
    // Every child names its parent, comes after it, and each child list is
    // in index order; so sorting the visible nodes by parent id, a counting
    // sort taken in index order, yields every list without reading one.
    // Entry id + 2 first counts the children of id; after the running sum,
    // entry id + 1 holds where the list of id starts and is advanced as the
    // list fills, ending where the next list starts. The last entry goes.
    m_childStart.assign(count + 3, 0);
    for (int n = 0; n < count; ++n) {
        if (m_tree->isVisible(n))
            ++m_childStart[m_tree->node(n).parent + 3];
    }
    for (int i = 1; i < count + 3; ++i)
        m_childStart[i] += m_childStart[i - 1];
    m_childIds.resize(m_childStart.back());
    for (int n = 0; n < count; ++n) {
        if (m_tree->isVisible(n))
            m_childIds[m_childStart[m_tree->node(n).parent + 2]++] = n + 1;
    }
    m_childStart.pop_back();

    m_rowById.assign(count + 1, -1);
    for (int id = 0; id <= count; ++id) {
        for (int row = 0; row < childCount(id); ++row)
            m_rowById[m_childIds[m_childStart[id] + row]] = row;
    }
}

int FileTreeModel::childCount(int id) const
{
    if (id < 0 || id + 1 >= static_cast<int>(m_childStart.size()))
        return 0;
    return m_childStart[id + 1] - m_childStart[id];
}

QModelIndexList FileTreeModel::parentRows() const
{
    QModelIndexList out;
    for (int id = 1; id < static_cast<int>(m_rowById.size()); ++id) {
        if (m_rowById[id] >= 0 && childCount(id) > 0)
            out.append(createIndex(m_rowById[id], 0, quintptr(id)));
    }
    return out;
}

QModelIndex FileTreeModel::indexForFile(int fileIndex) const
{
    if (!m_tree)
        return {};
    const int id = m_tree->nodeForFile(fileIndex) + 1;
    if (id <= 0 || id >= static_cast<int>(m_rowById.size()) || m_rowById[id] < 0)
        return {};
    return createIndex(m_rowById[id], 0, quintptr(id));
}

int FileTreeModel::idOf(const QModelIndex& index) const
{
    if (!index.isValid() || !m_tree || index.column() != 0)
        return 0;
    const quintptr id = index.internalId();
    return id >= 1 && id <= quintptr(m_tree->nodeCount()) ? static_cast<int>(id) : 0;
}

QModelIndex FileTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    const int pid = idOf(parent);
    if (row >= childCount(pid))
        return {};
    return createIndex(row, column, quintptr(m_childIds[m_childStart[pid] + row]));
}

QModelIndex FileTreeModel::parent(const QModelIndex& child) const
{
    const int id = idOf(child);
    if (id <= 0)
        return {};
    const int p = m_tree->node(id - 1).parent;
    if (p < 0 || p + 1 >= static_cast<int>(m_rowById.size()) || m_rowById[p + 1] < 0)
        return {};
    return createIndex(m_rowById[p + 1], 0, quintptr(p + 1));
}

int FileTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return childCount(idOf(parent));
}

int FileTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

Qt::ItemFlags FileTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant FileTreeModel::data(const QModelIndex& index, int role) const
{
    const int id = idOf(index);
    if (id <= 0)
        return {};
    const int n = id - 1;
    const PathTreeNode& node = m_tree->node(n);
    const DiffFile* file = nullptr;
    if (m_outcome && node.fileIndex >= 0 && node.fileIndex < m_outcome->files.size())
        file = &m_outcome->files.at(node.fileIndex);

    switch (role) {
    case Qt::DisplayRole:
        return displayText(n);
    case Qt::ToolTipRole:
        return toolTip(n);
    case Qt::ForegroundRole:
        return QBrush(text(m_dark));
    case FileIndexRole:
        return node.kind == PathNodeKind::FileNode ? QVariant(node.fileIndex) : QVariant();
    case GreenSquaresRole:
        return node.greenSquares;
    case RedSquaresRole:
        return node.redSquares;
    case StatusRole:
        return static_cast<int>(node.status);
    case KindRole:
        return static_cast<int>(node.kind);
    case NameRole:
        return node.name;
    case AddedRole:
        return file ? file->added : 0;
    case RemovedRole:
        return file ? file->removed : 0;
    case BinaryRole:
        return node.binary;
    default:
        return {};
    }
}

QVariant FileTreeModel::displayText(int n) const
{
    const PathTreeNode& node = m_tree->node(n);
    if (node.kind != PathNodeKind::FileNode || !m_outcome || node.fileIndex < 0
        || node.fileIndex >= m_outcome->files.size())
        return shownText(node.name);
    const DiffFile& file = m_outcome->files.at(node.fileIndex);
    QString label = statusLetter(file.status) + QStringLiteral("  ") + markedText(node.name);
    if (file.added != 0 || file.removed != 0)
        label += QStringLiteral("  +%1 \u2212%2").arg(file.added).arg(file.removed);
    if (file.binary)
        label += QStringLiteral("   [binary]");
    return label;
}

QVariant FileTreeModel::toolTip(int n) const
{
    const PathTreeNode& node = m_tree->node(n);
    if (node.kind == PathNodeKind::CommitNode && m_outcome && node.commitIndex >= 0
        && node.commitIndex < m_outcome->commits.size()) {
        const CommitInfo& commit = m_outcome->commits.at(node.commitIndex);
        return paragraphToolTip(
            QStringLiteral("%1\n%2").arg(shownText(cleanSubject(commit.subject)), shownText(commit.sha)));
    }
    const QString& tip = node.tooltip.isEmpty() ? node.path : node.tooltip;
    // Paths and subjects come from the patch: shown verbatim, with hidden and
    // direction characters as marks, in a paragraph where long paths wrap.
    return tip.isEmpty() ? QVariant() : paragraphToolTip(markedText(tip));
}

}  // namespace patch::ui
