#pragma once
// What the tests read back of a commit recorded by the scan: its message as
// text, and a one-line account of a commit and of a file for tables.

#include "scan/records.h"

#include <QByteArray>
#include <QString>

namespace patch::test {

// The bytes of `m` in `patch` with the indent taken off each line, lines of
// blanks made empty, and without the line feeds at the end.
QString messageText(const QByteArray& patch, const CommitMessage& m);

// "sha|subject|author|date|files|message" of commit `c`, the files as their
// indexes joined by ',', line feeds of the message written as "\n".
QString commitSummary(const QByteArray& patch, const ScanOutcome& o, int c);
// "path letter +added -removed", and " truncated" when it is.
QString fileSummary(const DiffFile& f);

}  // namespace patch::test
