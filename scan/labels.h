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
// "mode 100644 → 100755" when the file's old and new modes are both known
// and differ, else empty.
QString modeChangeText(const DiffFile& file);
// The sizes a git binary patch gives the contents, in bytes: "3000 → 3100
// bytes"; an added file's new size alone, a deleted file's old size alone
// ("6 bytes"); a side whose block gives no size is left out ("3100 bytes
// after", "3000 bytes before"), and empty when neither side has one.
QString binarySizeText(const DiffFile& file);
// What the file's header line shows after its path: the mode change and
// the binary sizes, each where there is one, joined like the detail text.
QString headerDetailText(const DiffFile& file);
// The path a file is named by: its display path, else its new path, else its old path.
QString chosenPath(const DiffFile& file);

}  // namespace patch
