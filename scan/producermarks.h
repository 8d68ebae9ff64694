#pragma once
// The marks that producers other than git leave in a file's header lines:
// GNU diff's epoch time stamps and tree names of recursive comparisons, and
// the two names of its "Binary files" lines.

#include <QByteArrayView>
#include <QString>

namespace patch {

// Drops the differing first component of two paths that agree after it
// ("old/x/y" and "new/x/y" both become "x/y").
void dropTreeNames(QString& oldPath, QString& newPath);
// The time stamp after a "--- " or "+++ " path names the Unix epoch.
bool isEpochStamp(QByteArrayView stamp);
// Index of the " and " between the two names of a "Binary files" line
// (without its " differ"); -1 when there is none.
qsizetype binaryNamesSplit(QByteArrayView names);

}  // namespace patch
