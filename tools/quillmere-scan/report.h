#pragma once
// Printing a scan outcome: a line per file, or one JSON object.

#include "scan/records.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace patch::tool {

// Both write as they go, so a large patch needs no big buffer.
void writeTextReport(std::FILE* stream, const ScanOutcome& outcome);
// Commit messages are read from `patchPath`, the patch the outcome was made of.
void writeJsonReport(std::FILE* stream, const ScanOutcome& outcome, const QString& patchPath);

}  // namespace patch::tool
