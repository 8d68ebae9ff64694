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
        if (!m_file)
            return {};
        const qsizetype count = m_file->rows.size();
        if (row.leftRow >= 0 && row.leftRow < count)
            return m_file->rows[row.leftRow].text;
        if (row.rightRow >= 0 && row.rightRow < count)
            return m_file->rows[row.rightRow].text;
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

void DiffRowModel::clear()
{
    m_file = nullptr;
    m_expanded.clear();
    rebuild();
}

void DiffRowModel::rebuild()
{
    beginResetModel();
    m_rows = buildDisplayRows(m_file, m_options, m_expanded);
    endResetModel();
}

void DiffRowModel::expandFoldAt(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].kind != DisplayRowKind::Fold)
        return;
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
    const std::uint64_t high = static_cast<std::uint64_t>(hunk) + 1;
    for (auto it = m_expanded.begin(); it != m_expanded.end();) {
        if ((*it >> 32) == high)
            it = m_expanded.erase(it);
        else
            ++it;
    }
    rebuild();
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

bool DiffRowModel::validHunk(int hunk) const
{
    return m_file && hunk >= 0 && hunk < m_file->hunks.size();
}

RowAnchor DiffRowModel::anchorForRow(int row) const
{
    RowAnchor anchor;
    if (!m_file || row < 0 || row >= m_rows.size())
        return anchor;
    const DisplayRow& r = m_rows[row];
    anchor.hunkIndex = r.hunkIndex;
    anchor.kind = r.kind;
    anchor.runStart = r.runStart;
    if (!isLine(r))
        return anchor;
    const std::int32_t index = r.leftRow >= 0 ? r.leftRow : r.rightRow;
    if (validHunk(r.hunkIndex))
        anchor.offset = index - m_file->hunks[r.hunkIndex].firstRow;
    return anchor;
}

int DiffRowModel::rowForAnchor(const RowAnchor& anchor) const
{
    if (!validHunk(anchor.hunkIndex))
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
        : std::int64_t(m_file->hunks[hunk].firstRow) + anchor.offset;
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
            const std::int32_t shown = r.leftRow < 0 ? r.rightRow
                : r.rightRow < 0                     ? r.leftRow
                                                     : std::min(r.leftRow, r.rightRow);
            if (shown > target)
                after = static_cast<int>(i);
        }
    }
    return after >= 0 ? after : last;
}

}  // namespace patch::ui
