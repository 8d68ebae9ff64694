#pragma once
// The patch scanner: one pass over the lines with one line of lookahead,
// splitting the patch into file records.

#include "scan/records.h"

#include <atomic>
#include <cstdint>

class QIODevice;

namespace patch {

// `device` is positioned at offset 0 and holds at least `size` bytes;
// `cancelFlag` may be null.
ScanOutcome scanPatch(QIODevice* device, std::int64_t size, const std::atomic<bool>* cancelFlag);

}  // namespace patch
