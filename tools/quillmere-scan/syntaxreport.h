#pragma once
// quillmere-scan --rows N --syntax: one file's rows with the syntax colours
// the viewer's colouring pass gives them, as style names, so colouring can
// be checked without a screen.

#include "materialize/filerows.h"
#include "scan/records.h"
#include "syntax/colouring.h"

#include <QByteArray>

namespace patch::tool {

// Each row as --rows prints it, then a line for each side that has spans:
// "  old: Keyword 0+3, Comment 8+12" (start and length in UTF-16 units),
// "  both:" when a context row's two sides agree.
QByteArray syntaxText(const DiffFile& file, const FileRows& built, int index, const Colouring& colouring);
// The same as one JSON object: the definition, how the pass ended, and for
// each row its sides' spans as [start, length, style].
QByteArray syntaxJson(const DiffFile& file, const FileRows& built, int index, const Colouring& colouring);

}  // namespace patch::tool
