/*
 * Counts an outcome's changed files and line totals, and the changed files among those a tree's
 * filter keeps.
 */
#include "document/totals.h"

#include "document/pathtree.h"

namespace patch {

bool countsAsChanged(const DiffFile& f)
{
    return f.status != FileStatus::Unknown || f.hunkCount > 0;
}

FileTotals totalsOf(const ScanOutcome& outcome)
{
    FileTotals totals;
    for (const DiffFile& f : outcome.files) {
        // The bool adds 1 or 0; the line counts below are added either way.
        totals.changed += countsAsChanged(f);
        totals.added += f.added;
        totals.removed += f.removed;
    }
    return totals;
}

int changedShown(const PathTree& tree, const FileTotals& totals)
{
    const ScanOutcome* outcome = tree.outcome();
    if (!outcome)
        return 0;
    if (tree.filterKey().isEmpty())
        return totals.changed;
    // With five files kept, one of them Unknown without hunks, this ends at 4.
    int shown = 0;
    for (const int i : tree.visibleFileIndices())
        shown += countsAsChanged(outcome->files.at(i));
    return shown;
}

}  // namespace patch
