#pragma once
// Field-by-field comparison of two scan outcomes, naming the first field
// that differs. Shared by the tests and the fuzz targets.

#include "scan/records.h"

#include <QString>

namespace patch::test {

// Empty when every field of the two outcomes, their files, digests and
// commits is equal; otherwise which field differs and how.
QString outcomeDifference(const ScanOutcome& a, const ScanOutcome& b);

}  // namespace patch::test
