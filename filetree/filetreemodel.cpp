/*
 * Presents the tree's filtered rows to Qt's views, turning model indexes into node numbers and
 * back. Each index carries the model id of its row, so a lookup goes from index to id to node and
 * then asks the tree. File rows also take their counts, mode and status from the scan outcome,
 * which the node's file index selects. The tree, outcome, viewed marks and find counts are
 * borrowed pointers read on demand, and null ones give an empty model or neutral values. A new
 * source or a changed filter must go through a model reset, because ids and row numbers hold only
 * for the rows they were made from.
 */
#include "filetree/filetreemodel.h"

#include "document/findcounts.h"
#include "document/pathtree.h"
#include "scan/commitmeta.h"
#include "scan/displaytext.h"
#include "scan/labels.h"
#include "theme/plaintext.h"
#include "theme/theme.h"

#include <QBrush>

#include <utility>
#include <vector>

namespace patch::ui {

FileTreeModel::FileTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void FileTreeModel::setSource(const ScanOutcome* outcome, const PathTree* tree)
{
    beginResetModel();
    m_outcome = outcome;
    m_tree = tree;
    endResetModel();
}

bool FileTreeModel::isViewed(int fileIndex) const
{
    // Rows without a file pass a negative index here. That, a null list and an index past the
    // list's end all count as not viewed.
    return m_viewed && fileIndex >= 0 && size_t(fileIndex) < m_viewed->size() && (*m_viewed)[size_t(fileIndex)];
}

void FileTreeModel::refresh()
{
    // Nothing is assigned between the two calls, as the tree has already changed. The reset makes
    // views drop indexes whose row numbers the new filter may have shifted.
    beginResetModel();
    endResetModel();
}

int FileTreeModel::childCount(int id) const
{
    return m_tree ? m_tree->shown().childCount(id) : 0;
}

int FileTreeModel::visibleRowCount() const
{
    return m_tree ? m_tree->shown().size() : 0;
}

QModelIndexList FileTreeModel::parentRows() const
{
    // Depth first over the child lists, each taken in row order.
    QModelIndexList out;
    // Starts at the invisible root, id 0. Without a tree its child count is 0, so it is popped at
    // once and the tree is never dereferenced.
    std::vector<std::pair<int, int>> stack;  // (id, next row to visit)
    stack.emplace_back(0, 0);
    while (!stack.empty()) {
        auto& [id, row] = stack.back();
        if (row == childCount(id)) {
            stack.pop_back();
            continue;
        }
        const int child = m_tree->shown().child(id, row);
        // Advanced before the push below, which may reallocate the stack and leave this reference
        // dangling. The child's own row is therefore row - 1.
        ++row;
        if (childCount(child) > 0) {
            out.append(createIndex(row - 1, 0, quintptr(child)));
            stack.emplace_back(child, 0);
        }
    }
    return out;
}

QModelIndex FileTreeModel::indexForFile(int fileIndex) const
{
    if (!m_tree)
        return {};
    // A negative node gives an id of 0 or less, which falls through to the invalid index, as does
    // a node with no shown row.
    const int id = m_tree->nodeForFile(fileIndex) + 1;
    const int row = id > 0 ? m_tree->shown().rowOf(id) : -1;
    if (row < 0)
        return {};
    return createIndex(row, 0, quintptr(id));
}

int FileTreeModel::idOf(const QModelIndex& index) const
{
    if (!index.isValid() || !m_tree || index.column() != 0)
        return 0;
    const quintptr id = index.internalId();
    // Ids run from 1 to the node count: with 5 nodes, 1 to 5 are accepted and 6 becomes 0.
    return id >= 1 && id <= quintptr(m_tree->nodeCount()) ? static_cast<int>(id) : 0;
}

QModelIndex FileTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // The view asks for every row when it lays the tree out: checked here
    // directly rather than through the virtual counts.
    if (row < 0 || column != 0 || parent.column() > 0)
        return {};
    const int pid = idOf(parent);
    // The id 0 also stands for the root, so without this check a valid but unusable parent would
    // be answered with top-level rows.
    if (parent.isValid() && pid == 0)
        return {};
    if (row >= childCount(pid))
        return {};
    return createIndex(row, column, quintptr(m_tree->shown().child(pid, row)));
}

QModelIndex FileTreeModel::parent(const QModelIndex& child) const
{
    const int id = idOf(child);
    if (id <= 0)
        return {};
    // The tree counts nodes from 0 and the shown rows use ids: id 7 is node 6, and if its parent
    // is node 2, the index returned carries id 3. A top-level row has no parent node and gets an
    // invalid index.
    const int p = m_tree->parentOf(id - 1);
    const int row = p >= 0 ? m_tree->shown().rowOf(p + 1) : -1;
    if (row < 0)
        return {};
    return createIndex(row, 0, quintptr(p + 1));
}

int FileTreeModel::rowCount(const QModelIndex& parent) const
{
    // An invalid parent has column -1, so the root passes this test.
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
    // Stays null for rows without a file and for an index outside the outcome; the roles below
    // then fall back to 0, an empty string or the plain tip.
    if (m_outcome && fileIndex >= 0 && fileIndex < m_outcome->files.size())
        file = &m_outcome->files.at(fileIndex);

    switch (role) {
    case Qt::DisplayRole:
        return displayText(n);
    case Qt::ToolTipRole:
        return file ? fileToolTip(n, *file) : toolTip(n);
    case Qt::ForegroundRole:
        return QBrush(text(m_dark));
    case FileIndexRole:
        // File 0 is a real file, so a row without one returns an invalid variant rather than a
        // number.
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
        return m_tree->shownNameOf(n);
    case AddedRole:
        return file ? file->added : 0;
    case RemovedRole:
        return file ? file->removed : 0;
    case BinaryRole:
        return m_tree->binaryOf(n);
    case RowDetailRole:
        return file ? rowDetail(*file) : QString();
    case ShortRowDetailRole:
        // Keeps only the last six characters of the new mode, so 100755 is shown as "→ 100755".
        return file && !rowDetail(*file).isEmpty() ? QStringLiteral("\u2192 ") + file->newMode.right(6) : QString();
    case ViewedRole:
        return isViewed(fileIndex);
    case CommitIndexRole: {
        const int commit = m_tree->commitOf(n);
        return commit >= 0 ? QVariant(commit) : QVariant();
    }
    case FindCountRole:
        return qint64(m_findCounts ? m_findCounts->ofNode(n) : -1);
    default:
        return {};
    }
}

QString FileTreeModel::rowDetail(const DiffFile& file)
{
    // Only a change with nothing else to show: counts and "[binary]" say more.
    if (file.added != 0 || file.removed != 0 || file.binary)
        return QString();
    return modeChangeText(file);
}

QVariant FileTreeModel::displayText(int n) const
{
    const int fileIndex = m_tree->fileOf(n);
    // Without a matching file entry the label is the marked name alone, with no status letter or
    // counts.
    if (fileIndex < 0 || !m_outcome || fileIndex >= m_outcome->files.size())
        return markedText(m_tree->shownNameOf(n));
    const DiffFile& file = m_outcome->files.at(fileIndex);
    QString label = statusLetter(file.status) + QStringLiteral("  ") + markedText(m_tree->shownNameOf(n));
    // With 3 lines added and 1 removed this appends "  +3 −1"; if only one count is zero, both are
    // still shown.
    if (file.added != 0 || file.removed != 0)
        label += QStringLiteral("  +%1 \u2212%2").arg(file.added).arg(file.removed);
    if (file.binary)
        label += QStringLiteral("   [binary]");
    if (const QString detail = rowDetail(file); !detail.isEmpty())
        label += QStringLiteral("   ") + detail;
    return label;
}

QVariant FileTreeModel::toolTip(int n) const
{
    const int commitIndex = m_tree->commitOf(n);
    if (commitIndex >= 0 && m_outcome && commitIndex < m_outcome->commits.size()) {
        const CommitInfo& commit = m_outcome->commits.at(commitIndex);
        const QString subject = shownText(cleanSubject(commit.subject));
        // The two-argument form substitutes both texts in one pass, so a "%2" inside a commit
        // subject stays as written.
        return paragraphToolTip(commit.sha.isEmpty() ? subject
                                                     : QStringLiteral("%1\n%2").arg(subject, shownText(commit.sha)));
    }
    const QString tip = m_tree->shownTooltipOf(n);
    return tip.isEmpty() ? QVariant() : paragraphToolTip(markedText(tip));
}

QVariant FileTreeModel::fileToolTip(int n, const DiffFile& file) const
{
    // The path's tip with the counts after it on its line: what a narrow
    // row may have shortened or dropped. It relies on the tip being one
    // paragraph (paragraphToolTip), and is the path's tip alone otherwise.
    const QVariant tip = toolTip(n);
    const QString counts = countsLine(file);
    const QString close = QStringLiteral("</p>");
    if (counts.isEmpty() || !tip.toString().endsWith(close))
        return tip;
    // Cuts off the closing tag, adds the counts inside the paragraph and closes it again. The
    // counts are escaped because the tip is already HTML.
    return tip.toString().chopped(close.size()) + (QStringLiteral("  \u00B7  ") + counts).toHtmlEscaped() + close;
}

// A binary file with 3 added and 1 removed gives "+3 −1   [binary]". A mode change stands alone,
// since its detail is empty whenever either of the others is present.
QString FileTreeModel::countsLine(const DiffFile& file)
{
    QStringList parts;
    if (file.added != 0 || file.removed != 0)
        parts << QStringLiteral("+%1 \u2212%2").arg(file.added).arg(file.removed);
    if (file.binary)
        parts << QStringLiteral("[binary]");
    if (const QString detail = rowDetail(file); !detail.isEmpty())
        parts << detail;
    return parts.join(QStringLiteral("   "));
}

}  // namespace patch::ui
