#include "materialize/filerows.h"

#include "scan/labels.h"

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
    DiffFile shown = file;
    if (!rows->note.isEmpty())
        shown.setNote(rows->note);
    shown.truncated = file.truncated || rows->truncated;
    shown.noTextChanges = rows->noTextChanges;
    shown.lineEndingOnly = rows->lineEndingOnly;
    shown.whitespaceOnly = rows->whitespaceOnly;
    return fileDetailText(shown, rows->parseFailed);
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
