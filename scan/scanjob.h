#pragma once
// The scan job body: opens the patch, enforces the size limit, scans it and
// returns the outcome. Runs on a worker thread; the viewer and the
// command-line tool both run exactly this.

#include "scan/records.h"

#include <QString>

#include <atomic>
#include <memory>

namespace patch {

struct PieceOptions;
struct PieceReport;

// The failure sentence of a patch that cannot be opened as a regular file.
inline constexpr const char kCannotOpenMessage[] = "The file could not be opened";

// A large patch is scanned in pieces on several threads (scan/parallelscan.h),
// with the same outcome as on one; the first form plans the pieces with the
// default options, the second as `options` say, and fills `report` when it
// is not null.
std::shared_ptr<ScanOutcome> runScan(const QString& path, const std::atomic<bool>* cancelFlag);
std::shared_ptr<ScanOutcome> runScan(const QString& path, const std::atomic<bool>* cancelFlag,
                                     const PieceOptions& options, PieceReport* report = nullptr);

}  // namespace patch
