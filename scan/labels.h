#pragma once
// The words shown for a file record: its status letter and name, and a
// one-line summary of what kind of change it holds; and a row's sign.

#include "scan/records.h"

#include <QString>

namespace patch {

QString statusLetter(FileStatus status);
QString statusName(FileStatus status);
// `parseFailed`: building the file's rows failed, and its note says why.
QString fileDetailText(const DiffFile& file, bool parseFailed = false);
// The path a file is named by: its display path, else its new path, else its old path.
QString chosenPath(const DiffFile& file);

}  // namespace patch
