// Cut lines. A piece of the patch can be scanned on its own from a line at
// which the one-pass scan is bound to close whatever is open and to begin
// afresh, exactly as a scan that begins at that line does; the piece before
// ends by applying the scanner's rules to that same line (scan/scanner.h).
//
// Three kinds of line qualify:
//
// A mailbox separator in the scanner's own sense: git's form wherever it
// stands, another mbox form ("From mboxrd@z Thu Jan  1 00:00:00 1970") only
// right after a blank line the probe itself saw, so the scanner saw it too
// (a piece's scan takes its first line as following a blank one, which for
// a cut line is then what the whole scan knew). In every state of the
// scanner such a line finishes the open file (one cut in its hunk body is
// first marked truncated, because the separator fits no hunk line) and
// begins a new commit: no refusal, hunk, header or file-pair rule takes a
// line that begins with "From ", a mail header continuation begins with a
// blank, and only the patch's first line can open a mail without one.
//
// A "diff --git " line that follows a complete hunk of the section opened by
// the "diff --git " line before it. Such a line does not always begin a new
// section: right after an "Index: " line with nothing known yet about the
// file (Subversion's `svn diff --git` writes "Index: f", "====", then the
// "diff --git" line) it goes on with the open section. Whether that is the
// case depends on lines arbitrarily far back, so the line alone decides
// nothing; what the probe sees before it does:
//   1. The earlier "diff --git " line leaves the scanner inside a file
//      section, whatever state it was in: it opens a section or goes on
//      with an open one.
//   2. The lines after it until a hunk header are none that could take the
//      scanner out of the file's header: no "diff ", "Index: ", "Only in "
//      or mailbox separator line, and nothing that begins with "@@" or "*"
//      other than a hunk header (refusals of combined and context diffs).
//   3. The hunk header is valid, with both ranges inside 32 bits, and the
//      lines after it fill its declared counts exactly (an empty line is
//      context, "\ " markers are skipped), so the scanner completes the
//      hunk; one marker may follow. Further hunks may follow the same way.
// The open section then holds a complete hunk, so the "diff --git " line
// cannot go on with it: the scanner finishes that file and opens a fresh
// one at the line, in the header state a scan starting there reaches. The
// commit open across the cut is carried by the merge.
//
// A line that opens a commit of a log (scan/commitlog.h: "commit <hash>",
// "# HG changeset patch", Breezy's dashes) after a complete hunk of such a
// section, with only empty lines between. The hunk leaves the scanner
// between hunks, where empty lines change nothing. There, as in every state
// but a mail's header, the line finishes the file and begins a new commit
// in a log's header state, exactly as a scan that begins at the line does,
// when the line after it is one a log's header begins with; the probe reads
// that line as the scanner does, as far as it lies in the bytes searched.
// The log states are entered only where a commit begins and keep what they
// gather in the open commit, so equal edges leave nothing of a log behind.
// For rule 2 above, the same lines count as leaving a file's header,
// whatever follows them.
//
// The merge does not take the rule on trust: the piece before a cut and the
// piece after it both report the scanner's edge after the cut line, and
// unequal edges send the whole patch to the one-thread scan.

#include "scan/piececut.h"

#include "scan/ansistrip.h"
#include "scan/bytes.h"
#include "scan/commitlog.h"
#include "scan/commitmeta.h"
#include "scan/hunkheader.h"
#include "scan/linereader.h"

#include <QIODevice>

#include <algorithm>
#include <limits>

namespace patch {

namespace {

bool isSeparator(QByteArrayView l, bool afterBlank)
{
    return startsWithText(l, "From ") && isMailSeparator(l, afterBlank);
}

// A line that could take the scanner out of a file's header, or whose
// meaning depends on a neighbour.
bool mayLeaveHeader(QByteArrayView l)
{
    if (l.isEmpty())
        return false;
    if (mayOpenLogCommit(l))
        return true;
    switch (l.front()) {
    case '@':
    case '*':
        return true;
    case 'd':
        return startsWithText(l, "diff ");
    case 'I':
        return startsWithText(l, "Index: ");
    case 'O':
        return startsWithText(l, "Only in ");
    default:
        return false;
    }
}

bool fitsIn32Bits(std::int64_t start, std::int64_t count)
{
    return start + count <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

bool CutProbe::startHunk(QByteArrayView l)
{
    const HunkHeader h = parseHunkHeader(l.data(), static_cast<std::size_t>(l.size()));
    if (!h.ok || (h.oldCount < 1 && h.newCount < 1) || !fitsIn32Bits(h.oldStart, h.oldCount)
        || !fitsIn32Bits(h.newStart, h.newCount))
        return false;
    m_oldLeft = h.oldCount;
    m_newLeft = h.newCount;
    m_seen = Seen::HunkBody;
    return true;
}

bool CutProbe::take(QByteArrayView line, QByteArrayView next)
{
    const QByteArrayView l = withoutCr(line);
    const bool afterBlank = m_afterBlank;
    m_afterBlank = l.isEmpty();
    if (isSeparator(l, afterBlank)) {
        m_seen = Seen::Nothing;
        return true;
    }
    if (startsWithText(l, "diff --git ")) {
        const bool cut = m_seen == Seen::HunkDone;
        m_seen = Seen::Header;
        return cut;
    }
    switch (m_seen) {
    case Seen::Nothing:
        break;
    case Seen::Header:
        if (looksLikeHunkHeader(l.data(), static_cast<std::size_t>(l.size()))) {
            if (!startHunk(l))
                m_seen = Seen::Nothing;
        } else if (mayLeaveHeader(l)) {
            m_seen = Seen::Nothing;
        }
        break;
    case Seen::HunkBody: {
        if (isNoNewlineMarker(l.data(), static_cast<std::size_t>(l.size())))
            break;
        const char c = l.isEmpty() ? ' ' : l.front();
        const bool oldSide = c == ' ' || c == '-';
        const bool newSide = c == ' ' || c == '+';
        if (!(oldSide || newSide) || (oldSide && m_oldLeft < 1) || (newSide && m_newLeft < 1)) {
            m_seen = Seen::Nothing;
            break;
        }
        m_oldLeft -= oldSide ? 1 : 0;
        m_newLeft -= newSide ? 1 : 0;
        if (m_oldLeft == 0 && m_newLeft == 0) {
            m_seen = Seen::HunkDone;
            m_markerTaken = false;
        }
        break;
    }
    case Seen::HunkDone:
        if (opensLogCommit(l, withoutCr(next))) {
            m_seen = Seen::Nothing;
            return true;
        }
        if (l.isEmpty())
            m_seen = Seen::EmptyAfterHunk;
        else if (!m_markerTaken && isNoNewlineMarker(l.data(), static_cast<std::size_t>(l.size())))
            m_markerTaken = true;
        else if (!looksLikeHunkHeader(l.data(), static_cast<std::size_t>(l.size())) || !startHunk(l))
            m_seen = Seen::Nothing;
        break;
    case Seen::EmptyAfterHunk:
        if (opensLogCommit(l, withoutCr(next))) {
            m_seen = Seen::Nothing;
            return true;
        }
        if (!l.isEmpty())
            m_seen = Seen::Nothing;
        break;
    }
    return false;
}

std::int64_t findCut(QIODevice* device, std::int64_t from, std::int64_t limit, std::int64_t size, bool coloured)
{
    if (!device || from < 1 || from >= limit || limit > size)
        return -1;
    // The line that holds byte from - 1 is only skipped: the probe starts
    // from nothing at the line after it. A line cut short by the range ends
    // the search: its end is not known.
    constexpr std::int64_t kSlack = 4096;
    const std::int64_t end = std::min(size, limit + kSlack);
    PatchLineReader reader(device, end - (from - 1), from - 1);
    if (!reader.nextView())
        return -1;
    CutProbe probe;
    ColourStripper stripper;
    ColourStripper aheadStripper;  // the line after, which the probe also reads
    while (const PatchLineView* line = reader.nextView()) {
        if (line->offset >= limit || (line->missingNewline && line->offset + line->length < size))
            return -1;
        const PatchLineView* after = reader.peekView();
        if (probe.take(coloured ? stripper.strip(line->bytes()) : line->bytes(),
                       after ? (coloured ? aheadStripper.strip(after->bytes()) : after->bytes()) : QByteArrayView()))
            return line->offset;
    }
    return -1;
}

}  // namespace patch
