#pragma once
// The scan job body: opens the patch, enforces the size limit, scans it and
// returns the outcome. Runs on a worker thread; the viewer and the
// command-line tool both run exactly this.

#include "scan/records.h"

#include <QString>

#include <atomic>
#include <memory>

namespace patch {

std::shared_ptr<ScanOutcome> runScan(const QString& path, const std::atomic<bool>* cancelFlag);

}  // namespace patch
