#pragma once
// The texts a copy puts on the clipboard, built from the rows a model
// shows: pure functions of the model's answers, so the copies can be
// checked without a list or a clipboard.

#include <QList>
#include <QString>

#include <cstdint>

namespace patch::ui {

class DiffRowModel;

// Line `index` of the file shown, with its "+", "-" or " " in front when
// `withPrefix`; empty when the model holds no such line.
QString copiedLine(const DiffRowModel& model, std::int32_t index, bool withPrefix);
// The display rows `rows` (any order, repeats allowed) one a line in row
// order: headers and folds by their label, a pair of the split layout as
// its two sides joined by a tab, a side without a line as nothing.
QString copiedRows(const DiffRowModel& model, QList<int> rows, bool split, bool withPrefixes);
// Hunk `hunk` as a patch writes it: its header line, then every line with
// its prefix, a line without newline followed by the patch's marker for it;
// empty when the model holds no such hunk.
QString copiedHunk(const DiffRowModel& model, int hunk);

}  // namespace patch::ui
