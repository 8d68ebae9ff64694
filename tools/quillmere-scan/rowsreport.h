#pragma once
// Printing one materialized file: its rows with line numbers and changed
// spans, or the visible rows of one layout. `file` is the scan's record,
// `built` the rows built for it.

#include "materialize/displayrows.h"
#include "scan/records.h"

#include <QByteArray>

namespace patch::tool {

QByteArray rowsJson(const DiffFile& file, const FileRows& built, int index);
QByteArray rowsText(const DiffFile& file, const FileRows& built, int index);
QByteArray displayJson(const DiffFile& file, const FileRows& built, int index, bool split, const QList<DisplayRow>& rows);
QByteArray displayText(const DiffFile& file, const FileRows& built, int index, bool split, const QList<DisplayRow>& rows);

}  // namespace patch::tool
