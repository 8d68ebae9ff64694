#pragma once
// Scan results built by hand for the file tree tests: the tree reads only
// paths, kinds, counts and commit lists, not patches.

#include "scan/records.h"

#include <QList>
#include <QString>

namespace patch::test {

DiffFile changedFile(const QString& path, FileStatus status = FileStatus::Modified, int added = 0,
                     int removed = 0, bool binary = false);
// The record of an "Only in dir: name" line of a recursive comparison.
DiffFile onlyInEntry(const QString& line);
ScanOutcome outcomeOf(const QStringList& paths);
CommitInfo commitOf(const QString& subject, const QList<int>& fileIndices,
                    const QString& sha = QStringLiteral("0123456789abcdef0123456789abcdef01234567"));

}  // namespace patch::test
