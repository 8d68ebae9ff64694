// The scanner's states outside hunks: before any file, in a file's header,
// between hunks and in a refused file; the line tests they share and the
// transitions that record a file of one line.

#include "scan/bytes.h"
#include "scan/commitlog.h"
#include "scan/encoding.h"
#include "scan/fileheader.h"
#include "scan/hunkheader.h"
#include "scan/pathform.h"
#include "scan/scannermachine.h"

namespace patch {

namespace {

constexpr char kCombined[] = "Combined diffs (@@@) are not supported";
constexpr char kContext[] = "Context diffs (diff -c) are not supported";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Advances over one or more digits; false when there is none.
bool skipDigits(QByteArrayView s, qsizetype& pos)
{
    const qsizetype start = pos;
    while (pos < s.size() && isDigit(s[pos]))
        ++pos;
    return pos > start;
}

// "*** " digits [ "," digits ] " ****": a range line of a context diff.
bool isContextRangeLine(QByteArrayView n)
{
    if (!startsWithText(n, "*** "))
        return false;
    qsizetype pos = 4;
    if (!skipDigits(n, pos))
        return false;
    if (pos < n.size() && n[pos] == ',') {
        ++pos;
        if (!skipDigits(n, pos))
            return false;
    }
    // The rest must match to its very end, so text after the stars fails the test. In "*** 1,5
    // ****" pos moves from 4 to 7 and leaves exactly " ****".
    return n.sliced(pos) == QByteArrayView(" ****");
}

// The first word after "diff ", trimmed, up to its first space.
QByteArrayView firstDiffOption(QByteArrayView l)
{
    const QByteArrayView r = l.sliced(5).trimmed();
    const qsizetype space = r.indexOf(' ');
    return space < 0 ? r : r.first(space);
}

// Three or more at signs and a space: a combined diff of two or more parents.
bool isCombinedHunkHeader(QByteArrayView l)
{
    qsizetype at = 0;
    while (at < l.size() && l[at] == '@')
        ++at;
    // An ordinary "@@ -1 +1 @@" stops at 2 and is left to the hunk header test, while "@@@ -1 -1
    // +1 @@@" counts 3.
    return at >= 3 && at < l.size() && l[at] == ' ';
}

bool isFilePairStart(QByteArrayView l) { return startsWithText(l, "--- "); }
bool isDiffOrIndex(QByteArrayView l) { return startsWithText(l, "diff ") || startsWithText(l, "Index: "); }
bool isOnlyIn(QByteArrayView l) { return startsWithText(l, "Only in "); }

}  // namespace

const char* Scanner::refusal(QByteArrayView l)
{
    switch (firstByte(l)) {
    case '@':
        return isCombinedHunkHeader(l) ? kCombined : nullptr;
    case '*':
        // A row of stars can be plain text, so it counts only with a range line right after it.
        return l == QByteArrayView("***************") && isContextRangeLine(lookahead()) ? kContext : nullptr;
    default:
        return nullptr;
    }
}

bool Scanner::isFilePair(QByteArrayView l)
{
    return isFilePairStart(l) && startsWithText(lookahead(), "+++ ");
}

bool Scanner::isFileStart(QByteArrayView l)
{
    if (startsWithText(l, "diff --git ") || startsWithText(l, "Index: "))
        return true;
    if (!startsWithText(l, "diff -"))
        return false;
    const QByteArrayView n = lookahead();
    if (startsWithText(n, "--- ") || startsWithText(n, "Binary file") || startsWithText(n, "Only in "))
        return true;
    const QByteArrayView option = firstDiffOption(l);
    if ((option.contains('c') || option.contains('C')) && startsWithText(n, "*** "))
        return true;
    return option == QByteArrayView("--cc") || option == QByteArrayView("--combined");
}

Scanner::Next Scanner::preamble(const PatchLineView& line, QByteArrayView l)
{
    if (const char* message = refusal(l))
        return refuse(message);
    if (isMail(line, l))
        return newMail(line, l);
    if (isLogStart(l))
        return newLogCommit(line, l);
    if (isOnlyIn(l))
        return onlyIn(line, l, false);
    if (isBinaryFilesLine(l))
        return binaryFilesLine(line, l, false);
    if (const ForeignLine kind = foreignLineKind(l); kind != ForeignLine::None)
        return foreignLine(line, l, kind, false);
    if (startsAsMail(line, l)) {
        // A saved mail without a separator: one commit, without a hash.
        beginMailMime();
        m_haveCommit = true;
        m_mailCommit = true;
        m_commitLine = line.offset;
        m_state = State::MailHeader;
        return Next::Reexamine;
    }
    openFirstFile(line, l);
    return Next::Read;
}

// Outside any file: a "--- "/"+++ " pair or a file start line opens one.
void Scanner::openFirstFile(const PatchLineView& line, QByteArrayView l)
{
    // When neither test holds, the state stays as it is and the line is passed over.
    if (isFilePair(l)) {
        startFile(m_file, line.offset);
        pathsFromPair(m_file, l, lookahead());
        m_state = State::FileHeader;
    } else if (isFileStart(l)) {
        openFileHeader(m_file, l, line.offset);
        m_state = State::FileHeader;
    }
}

Scanner::Next Scanner::fileHeader(const PatchLineView& line, QByteArrayView l)
{
    if (const char* message = refusal(l))
        return refuse(message);
    if (isFilePair(l)) {
        pathsFromPair(m_file, l, lookahead());
        return Next::Read;
    }
    if (applyExtendedHeader(m_file, l))
        return Next::Read;
    if (looksLikeHunkHeader(l.data(), l.size())) {
        hunkStart(l);
    } else if (isDiffOrIndex(l)) {
        if (!continueAnnouncedFile(m_file, l) && (!m_digests.empty() || !continueIndexSection(m_file, l))) {
            finishFile(line.offset);
            openFileHeader(m_file, l, line.offset);
        }
    } else if (isMail(line, l)) {
        return newMail(line, l);
    } else if (isLogStart(l)) {
        return newLogCommit(line, l);
    } else if (isOnlyIn(l)) {
        return onlyIn(line, l, true);
    } else if (const ForeignLine kind = foreignLineKind(l); kind != ForeignLine::None) {
        return foreignLine(line, l, kind, true);
    }
    return Next::Read;
}

Scanner::Next Scanner::betweenHunks(const PatchLineView& line, QByteArrayView l)
{
    if (const char* message = refusal(l))
        return refuse(message);
    if (looksLikeHunkHeader(l.data(), l.size())) {
        hunkStart(l);
    } else if (isDiffOrIndex(l)) {
        finishFile(line.offset);
        openFileHeader(m_file, l, line.offset);
        m_state = State::FileHeader;
    } else if (isFilePair(l)) {
        finishFile(line.offset);
        startFile(m_file, line.offset);
        pathsFromPair(m_file, l, lookahead());
        m_state = State::FileHeader;
    } else if (isMail(line, l)) {
        return newMail(line, l);
    } else if (isLogStart(l)) {
        return newLogCommit(line, l);
    } else if (isOnlyIn(l)) {
        return onlyIn(line, l, true);
    } else if (isBinaryFilesLine(l)) {
        return binaryFilesLine(line, l, true);
    } else if (const ForeignLine kind = foreignLineKind(l); kind != ForeignLine::None) {
        return foreignLine(line, l, kind, true);
    } else if (startsWithText(l, kPropertyChanges)) {
        m_file.inPropertySection = true;
    } else if (m_file.hunkCompleted && !m_file.inPropertySection && isStrayChangeLine(l.data(), l.size())
               && !isBrzSeparator(l)) {
        // A change line after the hunks: the file lost lines. Breezy's
        // dashes that no revision follows, which close its log, are none.
        m_file.file.truncated = true;
    } else if (l == QByteArrayView("-- ")) {
        signatureLine(line.offset);
    }
    return Next::Read;
}

Scanner::Next Scanner::skipFile(const PatchLineView& line, QByteArrayView l)
{
    if (isMail(line, l))
        return newMail(line, l);
    if (isLogStart(l))
        return newLogCommit(line, l);
    if (isDiffOrIndex(l)) {
        finishFile(line.offset);
        openFileHeader(m_file, l, line.offset);
        m_state = State::FileHeader;
    } else if (isOnlyIn(l)) {
        return onlyIn(line, l, true);
    } else if (isBinaryFilesLine(l)) {
        return binaryFilesLine(line, l, true);
    } else if (const ForeignLine kind = foreignLineKind(l); kind != ForeignLine::None) {
        return foreignLine(line, l, kind, true);
    }
    return Next::Read;
}

Scanner::Next Scanner::refuse(const char* message)
{
    const QString text = QString::fromLatin1(message);
    // Held digests mean that hunks of this file were already read, so the whole scan fails.
    // Without them just this file is marked, and the scan goes on to the next one.
    if (!m_digests.empty()) {
        // The format changes after hunks of the same file were read.
        m_out.failed = true;
        m_out.message = text;
        keepLinkedCommit();
        return Next::Stop;
    }
    m_file.refused = true;
    m_file.file.status = FileStatus::Unsupported;
    m_file.file.setNote(text);
    // Later refusals show only in their own files' notes; concludeScan() uses the first when no
    // file was accepted.
    if (m_firstRefusal.isEmpty())
        m_firstRefusal = text;
    m_state = State::SkipFile;
    return Next::Read;
}

Scanner::Next Scanner::onlyIn(const PatchLineView& line, QByteArrayView l, bool closeFile)
{
    if (closeFile)
        finishFile(line.offset);
    DiffFile entry;
    entry.status = FileStatus::Unknown;
    const QString sentence = decodeDetected(l.toByteArray());
    QString dir;
    QString name;
    if (onlyInParts(sentence, dir, name)) {
        // Listed under DIR's folder; which tree DIR is in, and what of it
        // the patch's prefixes take off, is decided for the whole patch.
        const QString path = dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
        entry.setPaths(path, path, path);
        entry.setNote(QStringLiteral("Only in ") + dir);
        entry.pathForm = pathform::kOnlyIn;
        entry.pathDepth = pathform::depthByte(pathform::kNoDepth, 0);
    } else {
        entry = sentenceEntry(sentence);
    }
    entry.sectionStart = line.offset;
    entry.sectionEnd = line.offset + line.length + line.stripped;
    recordMimePart(entry);
    addEntry(std::move(entry));
    m_state = State::Preamble;
    return Next::Read;
}

DiffFile Scanner::sentenceEntry(const QString& sentence)
{
    DiffFile entry;
    entry.status = FileStatus::Unknown;
    entry.setPaths(sentence, QString(), sentence);
    entry.setNote(sentence);
    entry.pathForm = pathform::kExact;
    entry.pathDepth = pathform::depthByte(pathform::kNoDepth, 0);
    return entry;
}

void Scanner::addEntry(DiffFile&& entry)
{
    linkToCommit(entry);
    m_out.files.append(std::move(entry));
    ++m_acceptedFiles;
}

// GNU diff reports a binary file by this line alone; it is a file of its
// own, complete at once.
Scanner::Next Scanner::binaryFilesLine(const PatchLineView& line, QByteArrayView l, bool closeFile)
{
    if (closeFile)
        finishFile(line.offset);
    // The file stays in m_file until a later line or the end of the patch finishes it. In
    // BetweenHunks a following pair starts a new file; in FileHeader it would overwrite these
    // paths.
    openBinaryFilesLine(m_file, l, line.offset);
    m_state = State::BetweenHunks;
    return Next::Read;
}

}  // namespace patch
