#pragma once
// The lines the viewer hands the host for its information panel: a pure
// function of the scan's outcome, its totals and the shown file's encoding.

#include "contract/viewcommand.h"
#include "document/totals.h"
#include "scan/records.h"

#include <QString>

namespace patch {

// "Files changed" and "Diff stats" always; "Commit" (the first commit's
// subject, cleaned and cut for showing) and "Commits" (when more than one)
// for a series, its cover letter not counted; "Encoding" when `encoding` is
// not empty.
ViewerInfoList infoList(const ScanOutcome& scan, const FileTotals& totals, const QString& encoding);

}  // namespace patch
