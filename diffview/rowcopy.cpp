/*
 * Builds clipboard text at three scales: one line, a set of display rows, a whole hunk. The two
 * larger ones take each line's text from copiedLine, collect the pieces in a list and join them,
 * so no newline follows the last.
 */
#include "diffview/rowcopy.h"

#include "diffview/diffrowmodel.h"

#include <QStringList>

#include <algorithm>

namespace patch::ui {

QString copiedLine(const DiffRowModel& model, std::int32_t index, bool withPrefix)
{
    const DiffRow* row = model.diffRow(index);
    if (!row)
        return {};
    if (!withPrefix)
        return row->text;
    return rowSign(row->kind) + row->text;
}

QString copiedRows(const DiffRowModel& model, QList<int> rows, bool split, bool withPrefixes)
{
    // std::unique drops only neighbouring repeats, so the sort comes first: 5, 2, 5 becomes 2, 5,
    // 5, then 2, 5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList parts;
    for (int r : rows) {
        const DisplayRow* shown = model.rowAt(r);
        if (!shown)
            continue;
        const DisplayRow& d = *shown;
        if (d.kind == DisplayRowKind::HunkHeader || d.kind == DisplayRowKind::Fold) {
            parts.append(d.label);
        } else if (split) {
            // A row with neither side still keeps its place as an empty line; the tab appears only
            // when both indices are set.
            if (d.leftRow < 0 && d.rightRow < 0)
                parts.append(QString());
            else if (d.leftRow < 0)
                parts.append(copiedLine(model, d.rightRow, withPrefixes));
            else if (d.rightRow < 0)
                parts.append(copiedLine(model, d.leftRow, withPrefixes));
            else
                parts.append(copiedLine(model, d.leftRow, withPrefixes) + QLatin1Char('\t')
                             + copiedLine(model, d.rightRow, withPrefixes));
        } else {
            // The left index wins when both are set; the right one is the fallback.
            const int i = d.leftRow >= 0 ? d.leftRow : d.rightRow;
            parts.append(i >= 0 ? copiedLine(model, i, withPrefixes) : QString());
        }
    }
    return parts.join(QLatin1Char('\n'));
}

QString copiedHunk(const DiffRowModel& model, int hunk)
{
    const DiffHunk* h = model.hunk(hunk);
    if (!h)
        return {};
    QStringList lines{h->headerText};
    // Ends early at the first row the model lacks, which keeps the dereference below valid.
    for (int i = h->firstRow; i < h->endRow && model.diffRow(i); ++i) {
        QString line = copiedLine(model, i, true);
        if (model.diffRow(i)->noNewlineAtEnd)
            line += QStringLiteral("\n\\ No newline at end of file");
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace patch::ui
