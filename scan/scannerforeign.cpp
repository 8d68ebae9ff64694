// The scanner's transitions for the lines of Breezy, fossil and diff -q that
// name a file by themselves (scan/foreignlines.h).

#include "scan/scannermachine.h"

namespace patch {

// Breezy's and fossil's lines open a file whose header lines may follow; a
// "Files X and Y differ" line is a file of its own, complete at once.
Scanner::Next Scanner::foreignLine(const PatchLineView& line, QByteArrayView l, ForeignLine kind, bool closeFile)
{
    if (closeFile)
        finishFile(line.offset);
    openForeignLine(m_file, kind, l, line.offset);
    m_state = kind == ForeignLine::FilesDiffer ? State::BetweenHunks : State::FileHeader;
    return Next::Read;
}

}  // namespace patch
