#pragma once
// What every scan outcome must satisfy, whatever bytes it came from.

#include "scan/records.h"

#include <cstdint>

namespace patch::fuzz {

// The record invariants of an outcome that was not cancelled: section order
// and bounds, counts equal to their digests, verdict precedence, commit links
// both ways, and a failure sentence that is one of the scanner's own.
void checkScan(const ScanOutcome& outcome, std::int64_t size);

// Two scans of the same bytes (read in different pieces) agree in every field.
void checkSameOutcome(const ScanOutcome& a, const ScanOutcome& b);

}  // namespace patch::fuzz
