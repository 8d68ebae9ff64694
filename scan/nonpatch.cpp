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

// A line in a hunk of --color-words: colours where a hunk line has its sign.
bool isColouredWordLine(QByteArrayView l, std::int64_t colourBytes)
{
    if (colourBytes == 0 || l.isEmpty())
        return false;
    const char c = l.front();
    return c != ' ' && c != '+' && c != '-' && c != '\\';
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

NonPatchProbe::Form NonPatchProbe::take(QByteArrayView line, std::int64_t colourBytes)
{
    if (m_form != Form::None)
        return m_form;
    const QByteArrayView l = withoutCr(line);
    if (isGraphLine(l)) {
        m_form = Form::Graph;
    } else if (looksLikeHunkHeader(l.data(), static_cast<std::size_t>(l.size()))) {
        m_inHunk = true;
    } else if (startsWithText(l, "diff ")) {
        m_inHunk = false;
    } else if (m_inHunk && (l == QByteArrayView("~") || hasWordMarks(l) || isColouredWordLine(l, colourBytes))) {
        m_form = Form::WordDiff;
    }
    return m_form;
}

void nameNonPatchForm(ScanOutcome& outcome, QIODevice* device, std::int64_t size)
{
    if (!device || device->isSequential() || !readsAsNoDiff(outcome) || !device->seek(0))
        return;
    const bool coloured = isColouredPatch(device, size);
    PatchLineReader reader(device, std::min(size, kNonPatchProbeBytes), 0);
    ColourStripper stripper;
    NonPatchProbe probe;
    NonPatchProbe::Form form = NonPatchProbe::Form::None;
    while (form == NonPatchProbe::Form::None) {
        const PatchLineView* line = reader.nextView();
        if (!line)
            break;
        const QByteArrayView plain = coloured ? stripper.strip(line->bytes()) : line->bytes();
        form = probe.take(plain, line->length - plain.size());
    }
    if (form == NonPatchProbe::Form::None)
        return;
    outcome.failed = true;
    outcome.message = QString::fromLatin1(form == NonPatchProbe::Form::Graph ? kGraphMessage : kWordDiffMessage);
}

}  // namespace patch
