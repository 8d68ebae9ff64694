#pragma once
// What the stats bar, the filter box and quillmere-scan count over the files
// of one outcome.

#include "scan/records.h"

namespace patch {

// "Only in" entries are listed but not counted as changed files; an Unknown
// file with hunks is a section whose paths never became known and counts.
bool countsAsChanged(const DiffFile& f);

// The changed files and the added and removed lines of every entry (an
// entry that does not count as changed has no lines to add).
struct FileTotals {
    int changed = 0;
    qint64 added = 0;
    qint64 removed = 0;
};
FileTotals totalsOf(const ScanOutcome& outcome);

}  // namespace patch
