// The scanner in hunks: a hunk header opens a hunk, whose lines are counted
// against its ranges and folded into its digests until both sides are
// complete.

#include "scan/bytes.h"
#include "scan/hunkfold.h"
#include "scan/hunkheader.h"
#include "scan/scannermachine.h"

#include <limits>

namespace patch {

namespace {

// The last line of each range has a 32-bit line number, as the rows built
// from the hunk will.
bool lastLinesFit(const HunkHeader& h)
{
    constexpr std::int64_t kLastLine = std::numeric_limits<std::int32_t>::max();
    return std::int64_t(h.oldStart) + h.oldCount - 1 <= kLastLine
        && std::int64_t(h.newStart) + h.newCount - 1 <= kLastLine;
}

}  // namespace

void Scanner::hunkStart(QByteArrayView l)
{
    ++m_headerLines;
    const HunkHeader h = parseHunkHeader(l.data(), l.size());
    if (!h.ok || (h.oldCount < 1 && h.newCount < 1) || !lastLinesFit(h)) {
        m_file.file.truncated = true;
        m_state = State::BetweenHunks;
        return;
    }
    m_hunk = digestOpenedBy(h);
    m_lastOld = m_lastNew = false;
    // In a multipart each hunk line is first tested for a delimiter.
    m_state = m_mime.delimiters.isEmpty() || m_partLines ? State::HunkBody : State::PartHunkBody;
}

// Every line of a hunk passes here: the common case stays in this one
// function, the rare subproject line goes out of it.
Scanner::Next Scanner::hunkBody(const PatchLineView& line, QByteArrayView l)
{
    const char c = l.isEmpty() ? ' ' : l.front();
    if (Q_UNLIKELY(c == '\\') && isNoNewlineMarker(l.data(), l.size())) {
        foldNoNewline(m_hunk, m_lastOld, m_lastNew);
        return Next::Read;
    }
    const bool oldSide = c == ' ' || c == '-';
    const bool newSide = c == ' ' || c == '+';
    const bool fits = (oldSide || newSide) && (!oldSide || m_hunk.oldLeft >= 1) && (!newSide || m_hunk.newLeft >= 1);
    if (!fits) {
        // The hunk ended early; what was read of it is dropped.
        m_file.file.truncated = true;
        m_state = State::BetweenHunks;
        return Next::Reexamine;
    }
    m_hunk.oldLeft -= oldSide;
    m_hunk.newLeft -= newSide;
    m_lastOld = oldSide;
    m_lastNew = newSide;
    if (!l.isEmpty()) {
        m_hunk.removed += c == '-';
        m_hunk.added += c == '+';
        if (Q_UNLIKELY(c != ' ' && l.size() >= 19 && l[1] == 'S'))
            subprojectLine(l);
        // The text after the sign, its carriage return kept.
        foldHunkLine(m_hunk, line.data + 1, static_cast<std::size_t>(line.length - 1), oldSide, newSide);
    } else {
        noteBlankLine(line);
        foldHunkLine(m_hunk, line.data, 0, oldSide, newSide);
    }
    if (m_hunk.oldLeft == 0 && m_hunk.newLeft == 0)
        completeHunk();
    return Next::Read;
}

// A gitlink's commit, as a removed or added line of its hunk names it.
void Scanner::subprojectLine(QByteArrayView l)
{
    if (startsWithText(l, "-Subproject commit "))
        m_file.file.setOldSubmoduleCommit(QString::fromUtf8(l.sliced(19).trimmed()));
    else if (startsWithText(l, "+Subproject commit "))
        m_file.file.setNewSubmoduleCommit(QString::fromUtf8(l.sliced(19).trimmed()));
}

void Scanner::completeHunk()
{
    // A no-newline marker right after belongs to the last line.
    const PatchLineView* next = peekLine();
    const QByteArrayView n = next ? aheadBytes(*next) : QByteArrayView();
    if (next && isNoNewlineMarker(n.data(), static_cast<std::size_t>(n.size()))) {
        takeLine();
        foldNoNewline(m_hunk, m_lastOld, m_lastNew);
    }
    m_digests.push_back(m_hunk);
    m_file.hunkCompleted = true;
    ++m_completedHunks;
    m_file.addedSum += m_hunk.added;
    m_file.removedSum += m_hunk.removed;
    m_state = State::BetweenHunks;
}

}  // namespace patch
