/*
 * Presents one file's diff as a flat list of hunk headers, lines and folds. The file pointer, the
 * view options and the set of opened fold keys are the inputs, and the row list is derived from
 * them. Changing an input ends in rebuild(), which replaces the whole list, so row numbers and
 * DisplayRow pointers taken earlier no longer hold. To keep a place across that, take an anchor
 * before the change and resolve it with rowForAnchor() afterwards.
 */
#include "diffview/diffrowmodel.h"

#include <algorithm>

namespace patch::ui {

namespace {

bool isLine(const DisplayRow& row)
{
    return row.kind == DisplayRowKind::Single || row.kind == DisplayRowKind::Pair;
}

}  // namespace

DiffRowModel::DiffRowModel(QObject* parent) : QAbstractListModel(parent) {}

DiffRowModel::~DiffRowModel() = default;

int DiffRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant DiffRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const DisplayRow& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole: {
        if (!isLine(row))
            return row.label;
        // A row with both sides gives the left text; the right is read only when the left index
        // finds no line, as with a negative index, for which diffRow() returns null.
        if (const DiffRow* left = diffRow(row.leftRow))
            return left->text;
        if (const DiffRow* right = diffRow(row.rightRow))
            return right->text;
        return {};
    }
    case KindRole:
        return static_cast<int>(row.kind);
    case HunkRole:
        return row.hunkIndex;
    case FoldRole:
        return row.kind == DisplayRowKind::Fold;
    case LabelRole:
        return row.label;
    default:
        return {};
    }
}

Qt::ItemFlags DiffRowModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void DiffRowModel::setContent(const FileRows* file, const ViewOptions& options, const QSet<std::uint64_t>& expanded)
{
    m_file = file;
    m_options = options;
    m_expanded = expanded;
    rebuild();
}

void DiffRowModel::setContent(const FileRows* file, const ViewState& view, const QSet<std::uint64_t>& expanded)
{
    // With no file the options are worked out from an empty one, while the null pointer itself is
    // passed on and stored.
    setContent(file, viewOptionsFor(file ? *file : FileRows(), view.split(), view.trimContext), expanded);
}

void DiffRowModel::clear()
{
    m_file = nullptr;
    m_expanded.clear();
    rebuild();
}

void DiffRowModel::rebuild()
{
    // A reset makes attached views drop their selection and current index, even when just one fold
    // changed.
    beginResetModel();
    m_rows = buildDisplayRows(m_file, m_options, m_expanded);
    endResetModel();
}

const DisplayRow* DiffRowModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

bool DiffRowModel::isFold(int row) const
{
    const DisplayRow* r = rowAt(row);
    return r && r->kind == DisplayRowKind::Fold;
}

int DiffRowModel::hunkAt(int row) const
{
    const DisplayRow* r = rowAt(row);
    return r ? r->hunkIndex : -1;
}

const DiffRow* DiffRowModel::diffRow(std::int32_t index) const
{
    return m_file && index >= 0 && index < m_file->rows.size() ? &m_file->rows[index] : nullptr;
}

const DiffHunk* DiffRowModel::hunk(int index) const
{
    return m_file && index >= 0 && index < m_file->hunks.size() ? &m_file->hunks[index] : nullptr;
}

void DiffRowModel::expandFoldAt(int row)
{
    if (!isFold(row))
        return;
    // The key has to be read from the row before rebuild() replaces m_rows.
    m_expanded.insert(foldKey(m_rows[row].hunkIndex, m_rows[row].runStart));
    rebuild();
}

void DiffRowModel::expandAllContext()
{
    m_expanded.unite(allFoldKeys(m_file));
    rebuild();
}

void DiffRowModel::collapseAllContext()
{
    m_expanded.clear();
    rebuild();
}

void DiffRowModel::collapseHunkContext(int hunk)
{
    if (hunk < 0)
        return;
    // The upper 32 bits of a fold key are matched against the hunk index plus one, so closing hunk
    // 2 removes the keys whose upper half is 3.
    const std::uint64_t high = static_cast<std::uint64_t>(hunk) + 1;
    for (auto it = m_expanded.begin(); it != m_expanded.end();) {
        if ((*it >> 32) == high)
            it = m_expanded.erase(it);
        else
            ++it;
    }
    rebuild();
}

void DiffRowModel::expandFolds(const QSet<std::uint64_t>& keys)
{
    m_expanded.unite(keys);
    rebuild();
}

int DiffRowModel::rowShowingLine(int hunk, std::int32_t index) const
{
    // Stopping at the first higher hunk index relies on the rows being in ascending hunk order;
    // rows with a lower index, -1 included, are passed over.
    for (qsizetype i = 0; i < m_rows.size() && m_rows[i].hunkIndex <= hunk; ++i) {
        const DisplayRow& r = m_rows[i];
        if (r.hunkIndex == hunk && isLine(r) && (r.leftRow == index || r.rightRow == index))
            return static_cast<int>(i);
    }
    return -1;
}

bool DiffRowModel::hasFolds() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [](const DisplayRow& row) { return row.kind == DisplayRowKind::Fold; });
}

int DiffRowModel::headerRowOfHunk(int hunk) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].kind == DisplayRowKind::HunkHeader && m_rows[i].hunkIndex == hunk)
            return static_cast<int>(i);
    return -1;
}

RowAnchor DiffRowModel::anchorForRow(int row) const
{
    RowAnchor anchor;
    const DisplayRow* shown = m_file ? rowAt(row) : nullptr;
    if (!shown)
        return anchor;
    const DisplayRow& r = *shown;
    anchor.hunkIndex = r.hunkIndex;
    anchor.kind = r.kind;
    anchor.runStart = r.runStart;
    if (!isLine(r))
        return anchor;
    // A pair is anchored by its left line: in a hunk starting at row 40, left 43 and right 47 give
    // offset 3.
    anchor.offset = anchorForLine(r.hunkIndex, r.leftRow >= 0 ? r.leftRow : r.rightRow).offset;
    return anchor;
}

RowAnchor DiffRowModel::anchorForLine(int hunkIndex, std::int32_t index) const
{
    RowAnchor anchor;
    anchor.hunkIndex = hunkIndex;
    anchor.kind = DisplayRowKind::Single;
    if (const DiffHunk* h = hunk(hunkIndex))
        anchor.offset = index - h->firstRow;
    return anchor;
}

// Tries the exact header or fold first, then a row showing the target line, then the first row
// past it, then the hunk's last row. An anchor whose hunk the file lacks, such as -1 for the
// whole-file fold, gives -1.
int DiffRowModel::rowForAnchor(const RowAnchor& anchor) const
{
    const DiffHunk* anchorHunk = hunk(anchor.hunkIndex);
    if (!anchorHunk)
        return -1;
    const int hunk = anchor.hunkIndex;
    if (anchor.kind == DisplayRowKind::HunkHeader) {
        const int header = headerRowOfHunk(hunk);
        if (header >= 0)
            return header;
    }
    if (anchor.kind == DisplayRowKind::Fold) {
        for (qsizetype i = 0; i < m_rows.size() && m_rows[i].hunkIndex <= hunk; ++i) {
            const DisplayRow& r = m_rows[i];
            if (r.hunkIndex == hunk && r.kind == DisplayRowKind::Fold && r.runStart == anchor.runStart)
                return static_cast<int>(i);
        }
    }
    const std::int64_t target = anchor.kind == DisplayRowKind::Fold
        ? anchor.runStart
        : std::int64_t(anchorHunk->firstRow) + anchor.offset;
    // The row showing the target on either side wins; in the split layout a
    // removed line may sit below added lines of an earlier pair, so the
    // first row reaching past the target is only the fallback.
    int last = -1;
    int after = -1;
    for (qsizetype i = 0; i < m_rows.size() && m_rows[i].hunkIndex <= hunk; ++i) {
        const DisplayRow& r = m_rows[i];
        if (r.hunkIndex != hunk)
            continue;
        last = static_cast<int>(i);
        if (!isLine(r))
            continue;
        if (r.leftRow == target || r.rightRow == target)
            return static_cast<int>(i);
        if (after < 0) {
            // A missing side is negative and must not win the minimum. For target 43, rows showing
            // 41 and then 45 make the row of 45 the fallback.
            const std::int32_t shown = r.leftRow < 0 ? r.rightRow
                : r.rightRow < 0                     ? r.leftRow
                                                     : std::min(r.leftRow, r.rightRow);
            if (shown > target)
                after = static_cast<int>(i);
        }
    }
    return after >= 0 ? after : last;
}

// Lists of different length compare unequal. Hunk index, runStart and label are left out, so rows
// differing only there count as the same.
bool DiffRowModel::showsSameRows(const QList<DisplayRow>& before) const
{
    // Only what is on screen counts: opening a one-line fold replaces one
    // row by one row, and opening runs too short to fold changes nothing.
    return std::equal(before.cbegin(), before.cend(), m_rows.cbegin(), m_rows.cend(),
                      [](const DisplayRow& a, const DisplayRow& b) {
                          return a.kind == b.kind && a.leftRow == b.leftRow && a.rightRow == b.rightRow
                              && a.hiddenStart == b.hiddenStart && a.hiddenCount == b.hiddenCount;
                      });
}

}  // namespace patch::ui
