#pragma once
// The words shown for a file record: its status letter and name, and a
// one-line summary of what kind of change it holds.

#include "scan/records.h"

#include <QString>

namespace patch {

QString statusLetter(FileStatus status);
QString statusName(FileStatus status);
QString fileDetailText(const DiffFile& file);

}  // namespace patch
