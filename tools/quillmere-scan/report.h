#pragma once
// Printing a scan outcome: a line per file, or one JSON object.

#include "scan/records.h"

#include <QByteArray>

#include <cstdio>

namespace patch::tool {

// Both write as they go, so a large patch needs no big buffer.
void writeTextReport(std::FILE* stream, const ScanOutcome& outcome);
void writeJsonReport(std::FILE* stream, const ScanOutcome& outcome);

}  // namespace patch::tool
