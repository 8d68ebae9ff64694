#pragma once
// Copying a file's path or its section of the patch to the clipboard. Each
// returns the message to show the user; empty: nothing to say.

#include "scan/records.h"

#include <QString>

namespace patch {

// The path the file is shown under; nothing is copied when it has none.
QString copyPathToClipboard(const DiffFile& file);
// The file's section of the patch at `patchPath`, read back in `encoding`.
QString copySectionToClipboard(const QString& patchPath, const ScanOutcome& outcome, const DiffFile& file,
                               const QString& encoding);

}  // namespace patch
