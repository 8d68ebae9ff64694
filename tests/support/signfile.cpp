/*
 * Builds FileRows from strings of signs, one string for each hunk and one row for each character.
 */
#include "support/signfile.h"

namespace patch::test {

FileRows fileFromSigns(const QStringList& hunks)
{
    FileRows file;
    std::int32_t oldLine = 1;
    std::int32_t newLine = 1;
    for (const QString& signs : hunks) {
        DiffHunk hunk;
        hunk.firstRow = static_cast<std::int32_t>(file.rows.size());
        hunk.headerText = QStringLiteral("@@ hunk %1 @@").arg(file.hunks.size());
        for (const QChar c : signs) {
            DiffRow row;
            row.kind = c == u'-' ? DiffRowKind::Removed : c == u'+' ? DiffRowKind::Added : DiffRowKind::Context;
            // Both counters run on across hunks, and 0 marks the side a row lacks: "-+ " gives
            // old/new 1/0, 0/1 and 2/2.
            row.oldLine = row.kind == DiffRowKind::Added ? 0 : oldLine++;
            row.newLine = row.kind == DiffRowKind::Removed ? 0 : newLine++;
            row.text = QString(c) + QString::number(file.rows.size());
            file.rows.append(row);
        }
        // The end is one past the last row, so an empty string gives a hunk whose firstRow equals
        // endRow.
        hunk.endRow = static_cast<std::int32_t>(file.rows.size());
        hunk.oldCount = static_cast<std::int32_t>(signs.count(u' ') + signs.count(u'-'));
        hunk.newCount = static_cast<std::int32_t>(signs.count(u' ') + signs.count(u'+'));
        file.hunks.append(hunk);
    }
    return file;
}

}  // namespace patch::test
