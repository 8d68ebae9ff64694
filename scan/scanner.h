#pragma once
// The patch scanner: one pass over the lines with one line of lookahead,
// splitting the patch into file records. The scan in pieces, for several
// threads, is private to scan/ (scan/scanpiece.h).

#include "scan/records.h"

#include <atomic>
#include <cstdint>

class QIODevice;

namespace patch {

struct ScanOptions {
    // Keep every file's hunk digests in its record (tests and fuzzing
    // compare them); otherwise only their count and verdicts stay.
    bool keepDigests = false;
};

// `device` is positioned at offset 0 and holds at least `size` bytes;
// `cancelFlag` may be null.
ScanOutcome scanPatch(QIODevice* device, std::int64_t size, const std::atomic<bool>* cancelFlag,
                      ScanOptions options = {});

}  // namespace patch
