#pragma once
// What the stats bar, the filter box and quillmere-scan count over the files
// of one outcome.

#include "scan/records.h"

namespace patch {

class PathTree;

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

// The files among those `tree`'s filter keeps that count as changed, for the
// filter box's counter beside `totals.changed` (`totals` are the totals of
// the tree's outcome). Without a filter every file is kept and none is
// visited; 0 when the tree has no outcome.
int changedShown(const PathTree& tree, const FileTotals& totals);

}  // namespace patch
