#pragma once
// The merge's check of the scan in pieces at one line picked by hand.

#include <QByteArray>

namespace patch::test {

// Scans `patch` as two pieces cut at the line that begins with `cutAt` (the
// first one after a line feed) and tells whether the merge lets them meet
// there. Fails the running test, and returns false, when there is no such
// line or a piece did not reach it.
bool piecesMeetAtLine(const QByteArray& patch, const QByteArray& cutAt);

}  // namespace patch::test
