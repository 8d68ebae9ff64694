#pragma once
// quillmere-scan --rows N: materializes one file of the patch through the
// viewer's job body and prints its rows, or its visible rows with --display.

#include <QStringList>

namespace patch::tool {

// The arguments ask for the rows of one file.
bool wantsRows(const QStringList& arguments);
// Runs the rows mode; returns the exit code.
int runRowsMode(const QStringList& arguments);

}  // namespace patch::tool
