#include "document/totals.h"

namespace patch {

bool countsAsChanged(const DiffFile& f)
{
    return f.status != FileStatus::Unknown || f.hunkCount > 0;
}

FileTotals totalsOf(const ScanOutcome& outcome)
{
    FileTotals totals;
    for (const DiffFile& f : outcome.files) {
        totals.changed += countsAsChanged(f);
        totals.added += f.added;
        totals.removed += f.removed;
    }
    return totals;
}

}  // namespace patch
