/*
 * Decides whether a file's rows must be built, words the status line shown without them, and ties
 * rows to their highlights. Spans of all rows share one list, where a row holds only a start and a
 * count; invisible changes are looked up by row number instead.
 */
#include "materialize/filerows.h"

#include "scan/labels.h"

#include <algorithm>

namespace patch {

bool needsRows(const DiffFile& file, const FileRows* held)
{
    if (!file.needsMaterializing())
        return false;
    return !held || (held->rows.isEmpty() && held->note.isEmpty() && !held->parseFailed);
}

QString fileDetailText(const DiffFile& file, const FileRows* rows)
{
    if (!rows)
        return fileDetailText(file);
    // A copy takes the checked verdicts, so the scan's record stays as it was.
    DiffFile shown = file;
    // What the scan found cutting a file short (a damaged mail part) says
    // more than the rows' own failure to read the cut hunk.
    if (!rows->note.isEmpty() && (file.note().isEmpty() || !file.truncated))
        shown.setNote(rows->note);
    shown.truncated = file.truncated || rows->truncated;
    shown.noTextChanges = rows->noTextChanges;
    shown.lineEndingOnly = rows->lineEndingOnly;
    shown.whitespaceOnly = rows->whitespaceOnly;
    return fileDetailText(shown, rows->parseFailed);
}

void FileRows::setSpans(qsizetype row, SpanView list)
{
    DiffRow& r = rows[row];
    // Taken before appending, while the list's size is still the index of the row's first span.
    r.firstSpan = static_cast<std::int32_t>(spans.size());
    r.spanCount = static_cast<std::uint16_t>(std::min<qsizetype>(list.size(), UINT16_MAX));
    for (qsizetype i = 0; i < r.spanCount; ++i)
        spans.append(list[i]);
}

const InvisibleChange* FileRows::invisibleChangeOf(qsizetype row) const
{
    // The binary search relies on the list being ascending by row.
    const auto it = std::lower_bound(invisibleChanges.cbegin(), invisibleChanges.cend(), row,
                                     [](const InvisibleChange& c, qsizetype r) { return c.row < r; });
    return it != invisibleChanges.cend() && it->row == row ? &*it : nullptr;
}

QChar rowSign(DiffRowKind kind)
{
    switch (kind) {
    case DiffRowKind::Added: return QLatin1Char('+');
    case DiffRowKind::Removed: return QLatin1Char('-');
    case DiffRowKind::Context: break;
    }
    return QLatin1Char(' ');
}

}  // namespace patch
