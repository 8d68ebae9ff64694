#pragma once
// Printing a scan outcome: a line per file, or one JSON object.

#include "scan/records.h"

#include <QByteArray>

namespace patch::tool {

QByteArray textReport(const ScanOutcome& outcome);
QByteArray jsonReport(const ScanOutcome& outcome);

}  // namespace patch::tool
