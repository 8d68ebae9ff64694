/*
 * Finds the byte offset of the chosen line, scans the patch on either side of it through separate
 * devices, and passes what each scan recorded at the cut to piecesMeet.
 */
#include "pieceedges.h"

#include "fixtures.h"

#include "scan/parallelscan.h"
#include "scan/scanpiece.h"

#include <QTest>

namespace patch::test {

bool piecesMeetAtLine(const QByteArray& patch, const QByteArray& cutAt)
{
    // indexOf gives -1 without a match, so the sum is 0; in "a\nb\n" the line "b" matches at 1 and
    // cut is 2.
    const std::int64_t cut = patch.indexOf("\n" + cutAt, 0) + 1;
    if (cut <= 0) {
        // qFail records the failure but does not leave the function, hence the explicit return.
        QTest::qFail("no such line", __FILE__, __LINE__);
        return false;
    }
    const PatchOpener open = bytesOpener(patch);
    const std::unique_ptr<QIODevice> first = open(0);
    const std::unique_ptr<QIODevice> second = open(cut);
    const ScanPiece ending = scanPiece(first.get(), patch.size(), {0, cut}, nullptr);
    const ScanPiece beginning = scanPiece(second.get(), patch.size(), {cut, -1}, nullptr);
    if (!ending.atCut.seen || !beginning.atStart.seen) {
        QTest::qFail("a piece did not reach the cut line", __FILE__, __LINE__);
        return false;
    }
    return piecesMeet(ending.atCut, beginning.atStart, cut);
}

}  // namespace patch::test
