// The edges of a piece for the scan on several threads: what the merge
// learns of the scanner's state where a piece begins and where it is cut.

#include "scan/scannermachine.h"

namespace patch {

// The edge of a piece: after its first line (a later piece) and after its
// cut line (every piece but the last), where the scan stops. True to stop.
bool Scanner::pieceEdge(std::int64_t offset, bool firstLine)
{
    if (!m_piece)
        return false;
    if (firstLine && m_range.begin > 0)
        m_piece->atStart = edge();
    if (offset < m_stopAt)
        return false;
    // A line that starts past the cut means the cut was no line start: the
    // edge stays unseen and the merge does not trust the piece.
    if (offset == m_stopAt) {
        m_piece->atCut = edge();
        m_piece->commitOpen = m_haveCommit;
        m_piece->openCommitIsMail = m_haveCommit && m_mailCommit;
        if (m_haveCommit)
            m_piece->openCommit = m_commit;
    }
    return true;
}

ScanEdge Scanner::edge() const
{
    ScanEdge e;
    e.seen = true;
    e.state = static_cast<int>(m_state);
    e.sectionStart = m_file.file.sectionStart;
    e.pathsKnown = m_file.pathsKnown;
    e.hunkCompleted = m_file.hunkCompleted;
    e.inPropertySection = m_file.inPropertySection;
    e.refused = m_file.refused;
    e.digests = m_digests.size();
    e.commitLine = m_haveCommit ? m_commitLine : -1;
    return e;
}

}  // namespace patch
