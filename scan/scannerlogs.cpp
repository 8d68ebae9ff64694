// The scanner in a commit log without mail headers. A line that opens a
// commit of `git log -p`/`git show`, `hg export` or `brz log -p` finishes the
// open file and the open commit, as a mailbox separator does, and begins a
// commit whose header lines name its hash, author and date. The message that
// follows is recorded by where it lies (CommitInfo::message), its first line
// kept as the subject; the files after it are linked to the commit until the
// next one begins.
//
// Hunk lines never reach these rules: inside a hunk its counts decide, and a
// log's opening line there cuts the hunk short (the file is truncated) only
// when it fits no hunk line. The states outside hunks ask isLogStart, behind
// a switch on the first byte, where they ask isMail; a mail's own header
// state does not, so a log quoted unindented in a mail stays its message.

#include "scan/bytes.h"
#include "scan/commitlog.h"
#include "scan/scannermachine.h"

namespace patch {

namespace {

QString text(QByteArrayView bytes) { return QString::fromUtf8(bytes); }

// A hash as a commit records it: at most 40 digits.
QString shaOf(QByteArrayView hash) { return text(hash.first(qMin<qsizetype>(hash.size(), 40))); }

}  // namespace

// The first bytes of the lines opensLogCommit knows: other lines never look
// at the next one.
bool Scanner::isLogStart(QByteArrayView l)
{
    const char c = firstByte(l);
    return (c == 'c' || c == '#' || c == '-') && !m_mailCommit && opensLogCommit(l, lookahead());
}

// Mercurial's export header in a mail's body, before the mail's first file,
// as `hg import` reads it: "# HG changeset patch" opens it, the "# " lines
// after it are its fields ("# Node ID" names the mail's changeset), and the
// first other line closes it for the rest of the mail. True when `l` is one
// of its lines. A "# Node ID" anywhere else in a mail is text: after a file
// `hg import` has found the diff and reads no header, and a piece that
// begins after the mail's separator knows of no mail, so it could not read
// one either.
bool Scanner::hgMailHeaderLine(QByteArrayView l)
{
    if (m_hgHeader == HgMailHeader::Open && startsWithText(l, "# ")) {
        if (!m_commit.coverLetter && m_commit.sha.isEmpty() && startsWithText(l, "# Node ID "))
            m_commit.sha = shaOf(headerValue(l, 10));
        return true;
    }
    if (m_hgHeader == HgMailHeader::None && isHgPatchStart(l)) {
        m_hgHeader = HgMailHeader::Open;
        return true;
    }
    if (m_hgHeader == HgMailHeader::Open)
        m_hgHeader = HgMailHeader::Closed;
    return false;
}

// A line that no header of a log holds: it belongs to the states outside
// the log, which take it again.
bool Scanner::endsLogHeader(const PatchLineView& line, QByteArrayView l)
{
    return isMail(line, l) || isLogStart(l) || isFileStart(l) || isFilePair(l);
}

Scanner::Next Scanner::newLogCommit(const PatchLineView& line, QByteArrayView l)
{
    finishFile(line.offset);
    flushCommit();
    m_haveCommit = true;
    m_commitLine = line.offset;
    // A piece cannot tell whether a mail is open across its start; the
    // merge checks that none was when the piece's first commit is a log's.
    if (m_piece && !m_piece->beganCommit) {
        m_piece->beganCommit = true;
        m_piece->firstCommitIsLog = true;
        m_piece->firstCommitLine = line.offset;
    }
    QByteArrayView hash;
    if (isGitCommitLine(l, &hash)) {
        m_commit.sha = shaOf(hash);
        m_state = State::GitLogHeader;
    } else if (isHgPatchStart(l)) {
        m_state = State::HgHeader;
    } else {
        m_state = State::BrzHeader;
    }
    return Next::Read;
}

Scanner::Next Scanner::leaveLog()
{
    m_state = State::Preamble;
    return Next::Reexamine;
}

// "Author:", "Date:" (medium), "AuthorDate:" (fuller) and raw's "author"
// line; the blank line after them opens the message.
Scanner::Next Scanner::gitLogHeader(const PatchLineView& line, QByteArrayView l)
{
    if (l.isEmpty()) {
        m_commit.message.indent = kGitMessageIndent;
        m_state = State::IndentedMessage;
        return Next::Read;
    }
    if (endsLogHeader(line, l))
        return leaveLog();
    if (startsWithText(l, "Author:")) {
        m_commit.author = text(headerValue(l, 7));
    } else if (startsWithText(l, "AuthorDate:")) {
        m_commit.date = text(headerValue(l, 11));
    } else if (startsWithText(l, "Date:")) {
        m_commit.date = text(headerValue(l, 5));
    } else if (startsWithText(l, "author ")) {
        QByteArrayView who;
        QByteArrayView when;
        splitRawIdent(l.sliced(7), who, when);
        m_commit.author = text(who);
        m_commit.date = text(when);
    }
    return Next::Read;
}

// "# " lines until the first other line that is not empty, as `hg import`
// reads them. "# Date" keeps its "<epoch> <offset>" as written.
Scanner::Next Scanner::hgHeader(const PatchLineView&, QByteArrayView l)
{
    if (l.isEmpty())
        return Next::Read;
    if (!startsWithText(l, "# ")) {
        m_state = State::HgMessage;
        return Next::Reexamine;
    }
    if (startsWithText(l, "# User "))
        m_commit.author = text(headerValue(l, 7));
    else if (startsWithText(l, "# Date "))
        m_commit.date = text(headerValue(l, 7));
    else if (startsWithText(l, "# Node ID "))
        m_commit.sha = shaOf(headerValue(l, 10));
    return Next::Read;
}

// "key: value" lines until "message:". The author is "author:" where Breezy
// writes one (before "committer:"), else the committer.
Scanner::Next Scanner::brzHeader(const PatchLineView& line, QByteArrayView l)
{
    if (l == QByteArrayView("message:")) {
        m_commit.message.indent = kBrzMessageIndent;
        m_state = State::IndentedMessage;
        return Next::Read;
    }
    if (endsLogHeader(line, l))
        return leaveLog();
    if (startsWithText(l, "author: ") || startsWithText(l, "committer: ")) {
        if (m_commit.author.isEmpty())
            m_commit.author = text(headerValue(l, static_cast<int>(l.indexOf(':')) + 1));
    } else if (startsWithText(l, "timestamp: ")) {
        m_commit.date = text(headerValue(l, 11));
    }
    return Next::Read;
}

// Lines that begin with the indent are the message; blank lines may lie
// inside it (an editor may have taken the indent off them) and after it.
// Any other line ends it: git's "diff", "---" or next "commit", Breezy's
// "diff:" or next separator.
Scanner::Next Scanner::indentedMessage(const PatchLineView& line, QByteArrayView l)
{
    if (isBlankLine(l))
        return Next::Read;
    const int indent = m_commit.message.indent;
    if (!hasIndent(l, indent))
        return leaveLog();
    extendMessage(line, l.sliced(indent));
    return Next::Read;
}

// Every line up to the first one that `hg import` takes for the start of
// the diff ("diff -", "Index: ", a "--- "/"+++ " pair), or the next commit.
Scanner::Next Scanner::hgMessage(const PatchLineView& line, QByteArrayView l)
{
    if (startsWithText(l, "diff -") || startsWithText(l, "Index: ") || endsLogHeader(line, l))
        return leaveLog();
    if (!isBlankLine(l))
        extendMessage(line, l);
    return Next::Read;
}

// The message runs from its first line to the end of its last line that is
// not blank, line feed included, and is kept up to kMaxCommitMessage bytes;
// its first line is the commit's subject.
void Scanner::extendMessage(const PatchLineView& line, QByteArrayView text)
{
    CommitMessage& m = m_commit.message;
    if (m.start < 0) {
        m.start = line.offset;
        m.withSubject = true;
        m_commit.subject = QString::fromUtf8(text);
    }
    const std::int64_t end = line.end();
    m.cut = end - m.start > kMaxCommitMessage;
    m.end = m.cut ? m.start + kMaxCommitMessage : end;
}

}  // namespace patch
