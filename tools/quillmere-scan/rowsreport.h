#pragma once
// Printing one materialized file: its rows with line numbers and changed
// spans, or the visible rows of one layout.

#include "materialize/displayrows.h"
#include "scan/records.h"

#include <QByteArray>

namespace patch::tool {

QByteArray rowsJson(const DiffFile& file, int index);
QByteArray rowsText(const DiffFile& file, int index);
QByteArray displayJson(const DiffFile& file, int index, bool split, const QList<DisplayRow>& rows);
QByteArray displayText(const DiffFile& file, int index, bool split, const QList<DisplayRow>& rows);

}  // namespace patch::tool
