// The scanner in a mailed series: a mailbox separator begins a commit, the
// mail header names its subject, author and date, and the files that follow
// are linked to it until the next separator.

#include "scan/bytes.h"
#include "scan/commitmeta.h"
#include "scan/fileheader.h"
#include "scan/scannermachine.h"

#include <utility>

namespace patch {

namespace {

bool mayBeMailSeparator(QByteArrayView l) { return startsWithText(l, "From "); }

}  // namespace

bool Scanner::isMail(QByteArrayView l) const
{
    // The decoded lines of an encoded part never begin a mail.
    return !m_partLines && isSeparatorLine(l);
}

bool Scanner::isSeparatorLine(QByteArrayView l) const
{
    return mayBeMailSeparator(l) && isMailSeparator(l.toByteArray());
}

Scanner::Next Scanner::mailHeader(const PatchLineView& line, QByteArrayView l)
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
    if (isMail(l))
        return newMail(line, l);
    if (startsWithText(l, "Subject: ")) {
        m_commit.subject = QString::fromUtf8(l.sliced(9));
        m_continuation = &m_commit.subject;
    } else if (startsWithText(l, "From: ")) {
        m_commit.author = QString::fromUtf8(l.sliced(6));
        m_continuation = &m_commit.author;
    } else if (startsWithText(l, "Date: ")) {
        m_commit.date = QString::fromUtf8(l.sliced(6));
        m_continuation = &m_commit.date;
    } else if (isBinaryFilesLine(l)) {
        return binaryFilesLine(line, l, false);
    } else {
        openFirstFile(line, l);
    }
    return Next::Read;
}

Scanner::Next Scanner::newMail(const PatchLineView& line, QByteArrayView l)
{
    endMime();
    finishFile(line.offset);
    beginMailMime();
    flushCommit();
    beginCommit(l);
    m_commitLine = line.offset;
    if (m_piece)
        m_piece->beganCommit = true;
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
    QByteArray hash;
    isMailSeparator(l.toByteArray(), &hash);
    m_commit.sha = QString::fromUtf8(hash.left(40));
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
    m_commit = CommitInfo();
}

// A scan that stops early drops the open commit, unless files recorded
// before the stop already name it: they keep their commit.
void Scanner::keepLinkedCommit()
{
    if (m_haveCommit && !m_commit.fileIndices.isEmpty())
        m_out.commits.append(m_commit);
    m_haveCommit = false;
}

}  // namespace patch
