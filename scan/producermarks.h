#pragma once
// The marks that producers other than git leave in a file's header lines:
// GNU diff's epoch time stamps and tree names of recursive comparisons, and
// the two names of its "Binary files" lines.

#include <QByteArrayView>
#include <QString>

namespace patch {

// Drops the differing first component of two paths that agree after it
// ("old/x/y" and "new/x/y" both become "x/y"); true when it did.
bool dropTreeNames(QString& oldPath, QString& newPath);
// The fewest leading components, at most `most`, whose removal from both
// paths leaves the same text with at least one component: 0 for equal
// paths, 1 for "proj.orig/x" and "proj/x"; -1 when there is none or a path
// is empty.
int agreeingDepth(QStringView oldPath, QStringView newPath, int most);
// The time stamp after a "--- " or "+++ " path names the Unix epoch.
bool isEpochStamp(QByteArrayView stamp);
// Index of the " and " between the two names of a "Binary files" line
// (without its " differ"); -1 when there is none.
qsizetype binaryNamesSplit(QByteArrayView names);

}  // namespace patch
