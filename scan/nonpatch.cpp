#include "scan/nonpatch.h"

#include "scan/ansistrip.h"
#include "scan/bytes.h"
#include "scan/hunkheader.h"
#include "scan/linereader.h"

#include <QIODevice>

#include <algorithm>

namespace patch {

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// "commit " and a hash of 7 or more hex digits, as git log prints it.
bool isCommitLine(QByteArrayView l)
{
    if (!startsWithText(l, "commit "))
        return false;
    qsizetype digits = 0;
    while (7 + digits < l.size() && isHex(l[7 + digits]))
        ++digits;
    return digits >= 7;
}

// A line of git log --graph: the columns of the drawing ("*", "|", "/",
// "\", with "_", "-", "." in merges, and blanks), at least one of them a
// mark, ending in a blank, then a commit line or a "diff --git" line.
bool isGraphLine(QByteArrayView l)
{
    qsizetype i = 0;
    bool mark = false;
    for (; i < l.size(); ++i) {
        const char c = l[i];
        if (c == '*' || c == '|' || c == '/' || c == '\\')
            mark = true;
        else if (c != ' ' && c != '_' && c != '-' && c != '.')
            break;
    }
    if (!mark || i == 0 || l[i - 1] != ' ')
        return false;
    const QByteArrayView rest = l.sliced(i);
    return isCommitLine(rest) || startsWithText(rest, "diff --git ");
}

// Both markers of one change of git --word-diff: "[-" before "-]", or
// "{+" before "+}".
bool hasWordMarks(QByteArrayView l)
{
    const qsizetype removed = l.indexOf("[-");
    if (removed >= 0 && l.indexOf("-]", removed + 2) >= 0)
        return true;
    const qsizetype added = l.indexOf("{+");
    return added >= 0 && l.indexOf("+}", added + 2) >= 0;
}

// A line of a word diff where a hunk line would be. Its first byte is no
// sign of a removed or added line: those are a damaged patch's.
bool isWordDiffLine(QByteArrayView l, std::int64_t colourBytes)
{
    const char c = l.isEmpty() ? ' ' : l.front();
    if (c == '+' || c == '-')
        return false;
    if (l == QByteArrayView("~") || hasWordMarks(l))
        return true;
    // --color-words: colours where a hunk line has its sign.
    return colourBytes > 0 && !l.isEmpty() && c != ' ' && c != '\\';
}

bool endsBrokenHunk(QByteArrayView l)
{
    return startsWithText(l, "diff ") || startsWithText(l, "From ") || isCommitLine(l);
}

}  // namespace

bool readsAsNoDiff(const ScanOutcome& outcome)
{
    if (outcome.cancelled)
        return false;
    if (outcome.failed)
        return outcome.message == QLatin1String(kNoDiffMessage) || outcome.message == QLatin1String(kNoHunkMessage);
    bool hunks = false;
    for (const DiffFile& f : outcome.files) {
        if (f.added != 0 || f.removed != 0)
            return false;
        hunks = hunks || f.hunkCount > 0;
    }
    return hunks;
}

void NonPatchProbe::startHunk(QByteArrayView l)
{
    const HunkHeader h = parseHunkHeader(l.data(), static_cast<std::size_t>(l.size()));
    m_seen = h.ok && (h.oldCount > 0 || h.newCount > 0) ? Seen::InHunk : Seen::Broken;
    m_oldLeft = h.oldCount;
    m_newLeft = h.newCount;
}

void NonPatchProbe::take(QByteArrayView line, std::int64_t colourBytes)
{
    const QByteArrayView l = withoutCr(line);
    if (isGraphLine(l))
        m_graph = true;
    if (m_seen == Seen::InHunk) {
        if (isNoNewlineMarker(l.data(), static_cast<std::size_t>(l.size())))
            return;
        const char c = l.isEmpty() ? ' ' : l.front();
        const bool oldSide = c == ' ' || c == '-';
        const bool newSide = c == ' ' || c == '+';
        if ((oldSide || newSide) && (!oldSide || m_oldLeft >= 1) && (!newSide || m_newLeft >= 1)) {
            m_oldLeft -= oldSide ? 1 : 0;
            m_newLeft -= newSide ? 1 : 0;
            if (m_oldLeft == 0 && m_newLeft == 0)
                m_seen = Seen::Outside;
            return;
        }
        m_seen = Seen::Broken;
    }
    if (looksLikeHunkHeader(l.data(), static_cast<std::size_t>(l.size())))
        startHunk(l);
    else if (m_seen == Seen::Broken && endsBrokenHunk(l))
        m_seen = Seen::Outside;
    else if (m_seen == Seen::Broken && isWordDiffLine(l, colourBytes))
        m_wordDiff = true;
}

void nameNonPatchForm(ScanOutcome& outcome, QIODevice* device, std::int64_t size)
{
    if (!device || outcome.cancelled)
        return;
    const bool noDiff = readsAsNoDiff(outcome);
    bool cutShort = false;
    for (const DiffFile& f : outcome.files)
        cutShort = cutShort || (!outcome.failed && f.truncated);
    if ((!noDiff && !cutShort) || device->isSequential() || !device->seek(0))
        return;
    const bool coloured = isColouredPatch(device, size);
    PatchLineReader reader(device, std::min(size, kNonPatchProbeBytes), 0);
    ColourStripper stripper;
    NonPatchProbe probe;
    const char* form = nullptr;
    while (!form) {
        const PatchLineView* line = reader.nextView();
        if (!line)
            break;
        const QByteArrayView plain = coloured ? stripper.strip(line->bytes()) : line->bytes();
        probe.take(plain, line->length - plain.size());
        if (noDiff && probe.sawGraph())
            form = kGraphMessage;
        else if (probe.sawWordDiff())
            form = kWordDiffMessage;
    }
    if (!form)
        return;
    outcome.failed = true;
    outcome.message = QString::fromLatin1(form);
}

}  // namespace patch
