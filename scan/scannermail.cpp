// The scanner in a mailed series: a mailbox separator begins a commit, the
// mail header names its subject, author and date, the body up to the
// diffstat's "---" or the first file is its message, and the files that
// follow are linked to it until the next separator.

#include "scan/bytes.h"
#include "scan/commitlog.h"
#include "scan/commitmessage.h"
#include "scan/commitmeta.h"
#include "scan/fileheader.h"
#include "scan/scannermachine.h"

#include <algorithm>
#include <utility>

namespace patch {

namespace {

bool mayBeMailSeparator(QByteArrayView l) { return startsWithText(l, "From "); }

bool isLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// "Name: value" with a name of letters, digits and '-': a header line.
bool isHeaderField(QByteArrayView l)
{
    qsizetype i = 0;
    while (i < l.size() && (isLetterOrDigit(l[i]) || l[i] == '-'))
        ++i;
    return i > 0 && i + 1 < l.size() && l[i] == ':' && l[i + 1] == ' ';
}

// The headers a saved mail begins with; any of them as the first line of
// the patch makes the patch one mail.
bool isMailStartHeader(QByteArrayView l)
{
    static const char* const names[] = {"From: ",        "Subject: ",      "Date: ",       "Message-ID: ",
                                        "Message-Id: ",  "Return-Path: ",  "Received: ",   "To: ",
                                        "Delivered-To: ", "MIME-Version: ", "Reply-To: ",   "X-"};
    for (const char* name : names) {
        if (l.startsWith(QByteArrayView(name)))
            return true;
    }
    return false;
}

// git's patch break: "---" alone (trailing blanks allowed) before the diffstat.
bool isPatchBreak(QByteArrayView l)
{
    return startsWithText(l, "---") && l.sliced(3).trimmed().isEmpty();
}

}  // namespace

bool Scanner::isMail(const PatchLineView& line, QByteArrayView l) const
{
    // The decoded lines of an encoded part never begin a mail.
    return !m_partLines && isSeparatorLine(l, line.offset == m_afterBlankLine);
}

bool Scanner::isSeparatorLine(QByteArrayView l, bool afterBlank) const
{
    return mayBeMailSeparator(l) && isMailSeparator(l, afterBlank);
}

// Only the patch's first line can make it a mail without a separator; a
// decoded line, whose offset counts in its part, never is that line.
bool Scanner::startsAsMail(const PatchLineView& line, QByteArrayView l) const
{
    return m_range.begin == 0 && !m_partLines && line.offset == m_firstLine && isMailStartHeader(l)
        && isHeaderField(l);
}

// Whatever takes the scanner out of a mail's header and body (a file, a
// refusal) ends its message, except a cover letter's.
Scanner::Next Scanner::mailHeader(const PatchLineView& line, QByteArrayView l)
{
    const Next next = mailLine(line, l);
    if (m_state != State::MailHeader && !m_commit.coverLetter)
        endMessage(line.offset);
    return next;
}

Scanner::Next Scanner::mailLine(const PatchLineView& line, QByteArrayView l)
{
    if (const char* message = refusal(l))
        return refuse(message);
    Next mime = Next::Read;
    if (mimeMailHeaderLine(line, l, mime))
        return mime;
    if (m_continuation && (firstByte(l) == ' ' || firstByte(l) == '\t')) {
        *m_continuation += QLatin1Char(' ');
        *m_continuation += QString::fromUtf8(l.trimmed());
        return Next::Read;
    }
    m_continuation = nullptr;
    if (isMail(line, l))
        return newMail(line, l);
    if (!m_inMailBody) {
        // The header block ends at a blank line, or at a line that is no
        // header (a mail written without its blank line).
        if (l.isEmpty()) {
            beginMailBody();
            return Next::Read;
        }
        if (mailHeaderLine(l))
            return Next::Read;
        const bool fieldOrFolded = isHeaderField(l) || firstByte(l) == ' ' || firstByte(l) == '\t';
        if (fieldOrFolded && !isFileStart(l) && !isFilePair(l))
            return Next::Read;
        beginMailBody();
    }
    return mailBody(line, l);
}

// From:, Subject: and Date:; true when `l` is one of them.
bool Scanner::mailHeaderLine(QByteArrayView l)
{
    if (startsWithText(l, "Subject: ")) {
        m_commit.subject = QString::fromUtf8(l.sliced(9));
        m_continuation = &m_commit.subject;
    } else if (startsWithText(l, "From: ")) {
        m_commit.author = QString::fromUtf8(l.sliced(6));
        m_continuation = &m_commit.author;
    } else if (startsWithText(l, "Date: ")) {
        m_commit.date = QString::fromUtf8(l.sliced(6));
        m_continuation = &m_commit.date;
    } else {
        return false;
    }
    return true;
}

void Scanner::beginMailBody()
{
    m_inMailBody = true;
    m_messagePending = true;
    m_hgHeader = HgMailHeader::None;
    m_continuation = nullptr;
    m_commit.coverLetter = isCoverLetterSubject(m_commit.subject);
    // git names the series' tip in a cover letter's separator: that hash is
    // another mail's commit.
    if (m_commit.coverLetter)
        m_commit.sha.clear();
}

// A line of a mail's body. A cover letter's body is all message, whatever
// it holds: the files an interdiff shows in it are dropped when the scan is
// concluded (concludeScan).
Scanner::Next Scanner::mailBody(const PatchLineView& line, QByteArrayView l)
{
    // `hg email` opens the body with its export's "# " header lines: they
    // name the changeset, the message follows them.
    const bool hgHeader = hgMailHeaderLine(l);
    if (m_messagePending) {
        if (hgHeader || l.isEmpty() || mailHeaderLine(l))
            return Next::Read;
        m_messagePending = false;
        m_commit.message.start = line.offset;
    }
    m_continuation = nullptr;
    if (m_commit.coverLetter ? l == QByteArrayView("-- ") : isPatchBreak(l)) {
        endMessage(line.offset);
        return Next::Read;
    }
    if (isBinaryFilesLine(l))
        return binaryFilesLine(line, l, false);
    // After the message, a folder comparison's "Only in" line is an entry;
    // in the message it is text.
    if (m_commit.message.end >= 0 && startsWithText(l, "Only in "))
        return onlyIn(line, l, false);
    if (hgHeader)
        return Next::Read;
    openFirstFile(line, l);
    return Next::Read;
}

// A mail signature's "-- " line after a file of a cover letter (its
// interdiff) ends the cover letter's message. A piece that has not met a
// separator yet cannot tell whether the commit open across its start is a
// cover letter: it reports the line, and the merge ends the message there.
void Scanner::signatureLine(std::int64_t offset)
{
    if (m_haveCommit && m_commit.coverLetter)
        endMessage(offset);
    else if (!m_haveCommit && m_piece && !m_piece->beganCommit && m_piece->firstSignature < 0)
        m_piece->firstSignature = offset;
}

void Scanner::endMessage(std::int64_t at)
{
    if (m_haveCommit)
        endCommitMessage(m_commit.message, at);
}

Scanner::Next Scanner::newMail(const PatchLineView& line, QByteArrayView l)
{
    endMime();
    finishFile(line.offset);
    beginMailMime();
    endMessage(line.offset);
    flushCommit();
    beginCommit(l);
    m_mailCommit = true;
    m_commitLine = line.offset;
    if (m_piece && !m_piece->beganCommit) {
        m_piece->beganCommit = true;
        m_piece->firstCommitLine = line.offset;
    }
    m_state = State::MailHeader;
    return Next::Read;
}

void Scanner::linkToCommit(DiffFile& file)
{
    if (!m_haveCommit)
        return;
    file.commitIndex = static_cast<std::int32_t>(m_out.commits.size());
    m_commit.fileIndices.append(static_cast<int>(m_out.files.size()));
    m_commit.added += file.added;
    m_commit.removed += file.removed;
}

void Scanner::beginCommit(QByteArrayView l)
{
    QByteArrayView hash;
    const SeparatorForm form = separatorForm(l, &hash);
    m_commit.sha = QString::fromUtf8(hash.first(std::min<qsizetype>(hash.size(), 40)));
    // Mail programs quote a body's "From " lines; git's own form is not
    // a mailbox a mail program wrote.
    m_commit.message.fromQuoted = form == SeparatorForm::Mbox;
    m_haveCommit = true;
}

void Scanner::flushCommit()
{
    if (m_haveCommit) {
        // Folded subjects and file lists grew piece by piece.
        m_commit.subject.squeeze();
        m_commit.fileIndices.squeeze();
        m_out.commits.append(std::move(m_commit));
    }
    m_haveCommit = false;
    m_continuation = nullptr;
    m_inMailBody = false;
    m_messagePending = false;
    m_mailCommit = false;
    m_commit = CommitInfo();
}

// A scan that stops early drops the open commit, unless files recorded
// before the stop already name it: they keep their commit. Its message has
// ended at its first file, unless it is a cover letter's, kept empty.
void Scanner::keepLinkedCommit()
{
    if (m_haveCommit && !m_commit.fileIndices.isEmpty()) {
        endCommitMessage(m_commit.message, m_commit.message.start);
        m_out.commits.append(m_commit);
    }
    m_haveCommit = false;
}

}  // namespace patch
