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
            ++m_childStart[m_tree->parentOf(n) + 3];
    }
    for (int i = 1; i < count + 3; ++i)
        m_childStart[i] += m_childStart[i - 1];
    m_childIds.resize(m_childStart.back());
    for (int n = 0; n < count; ++n) {
        if (m_tree->isVisible(n))
            m_childIds[m_childStart[m_tree->parentOf(n) + 2]++] = n + 1;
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
    // The view asks for every row when it lays the tree out: checked here
    // directly rather than through the virtual counts.
    if (row < 0 || column != 0 || parent.column() > 0)
        return {};
    const int pid = idOf(parent);
    if (parent.isValid() && pid == 0)
        return {};
    if (row >= childCount(pid))
        return {};
    return createIndex(row, column, quintptr(m_childIds[m_childStart[pid] + row]));
}

QModelIndex FileTreeModel::parent(const QModelIndex& child) const
{
    const int id = idOf(child);
    if (id <= 0)
        return {};
    const int p = m_tree->parentOf(id - 1);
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

bool FileTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

Qt::ItemFlags FileTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A file row never has children: the view then skips asking for them,
    // and for whether the row is expanded, on every file it lays out.
    const int id = idOf(index);
    const bool file = id > 0 && m_tree->kindOf(id - 1) == PathNodeKind::FileNode;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | (file ? Qt::ItemNeverHasChildren : Qt::NoItemFlags);
}

QVariant FileTreeModel::data(const QModelIndex& index, int role) const
{
    const int id = idOf(index);
    if (id <= 0)
        return {};
    const int n = id - 1;
    const int fileIndex = m_tree->fileOf(n);
    const DiffFile* file = nullptr;
    if (m_outcome && fileIndex >= 0 && fileIndex < m_outcome->files.size())
        file = &m_outcome->files.at(fileIndex);

    switch (role) {
    case Qt::DisplayRole:
        return displayText(n);
    case Qt::ToolTipRole:
        return toolTip(n);
    case Qt::ForegroundRole:
        return QBrush(text(m_dark));
    case FileIndexRole:
        return fileIndex >= 0 ? QVariant(fileIndex) : QVariant();
    case GreenSquaresRole:
        return m_tree->greenSquaresOf(n);
    case RedSquaresRole:
        return m_tree->redSquaresOf(n);
    case StatusRole:
        return static_cast<int>(m_tree->statusOf(n));
    case KindRole:
        return static_cast<int>(m_tree->kindOf(n));
    case NameRole:
        return m_tree->nameOf(n);
    case AddedRole:
        return file ? file->added : 0;
    case RemovedRole:
        return file ? file->removed : 0;
    case BinaryRole:
        return m_tree->binaryOf(n);
    default:
        return {};
    }
}

QVariant FileTreeModel::displayText(int n) const
{
    const int fileIndex = m_tree->fileOf(n);
    if (fileIndex < 0 || !m_outcome || fileIndex >= m_outcome->files.size())
        return shownText(m_tree->nameOf(n));
    const DiffFile& file = m_outcome->files.at(fileIndex);
    QString label = statusLetter(file.status) + QStringLiteral("  ") + markedText(m_tree->nameOf(n));
    if (file.added != 0 || file.removed != 0)
        label += QStringLiteral("  +%1 \u2212%2").arg(file.added).arg(file.removed);
    if (file.binary)
        label += QStringLiteral("   [binary]");
    return label;
}

QVariant FileTreeModel::toolTip(int n) const
{
    const int commitIndex = m_tree->commitOf(n);
    if (commitIndex >= 0 && m_outcome && commitIndex < m_outcome->commits.size()) {
        const CommitInfo& commit = m_outcome->commits.at(commitIndex);
        return paragraphToolTip(
            QStringLiteral("%1\n%2").arg(shownText(cleanSubject(commit.subject)), shownText(commit.sha)));
    }
    QString tip = m_tree->tooltipOf(n);
    if (tip.isEmpty())
        tip = m_tree->pathOf(n);
    return tip.isEmpty() ? QVariant() : paragraphToolTip(markedText(tip));
}

}  // namespace patch::ui
