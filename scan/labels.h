#pragma once
// The words shown for a file record: its status letter and name, and a
// one-line summary of what kind of change it holds; and a row's sign.

#include "scan/records.h"

#include <QString>

namespace patch {

QString statusLetter(FileStatus status);
QString statusName(FileStatus status);
QString fileDetailText(const DiffFile& file);
// The path a file is named by: its display path, else its new path, else its old path.
QString chosenPath(const DiffFile& file);
// The sign a row carries in a unified diff: "+", "-" or " " for context.
QChar rowSign(DiffRowKind kind);

}  // namespace patch
