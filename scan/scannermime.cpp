// The scanner in MIME mails: the Content-Type and Content-Transfer-Encoding
// of a mail and of its parts, the delimiter lines of multiparts, and the
// encoded parts, whose decoded lines go through the same states as the
// lines of the patch.
//
// Invariant: no file section spans the edge of a part. A delimiter line
// finishes the open file before the part's header is read, and an encoded
// part begins only where no file is open (after a mail's or a part's
// header) and finishes its open file at its end. So a file's offsets are
// all raw or all decoded, and its record names the part in the second case.

#include "scan/bytes.h"
#include "scan/encoding.h"
#include "scan/scannermachine.h"

namespace patch {

namespace {

constexpr std::int32_t kCheckEveryLines = 4096;

bool startsWithNoCase(QByteArrayView l, const char* prefix)
{
    const QByteArrayView p(prefix);
    return l.size() >= p.size() && l.first(p.size()).compare(p, Qt::CaseInsensitive) == 0;
}

bool equalsNoCase(QByteArrayView a, const char* b) { return a.compare(QByteArrayView(b), Qt::CaseInsensitive) == 0; }

// A parameter value, its quotes taken off.
QByteArrayView unquoted(QByteArrayView v)
{
    v = v.trimmed();
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        return v.sliced(1, v.size() - 2);
    return v;
}

// The charset names whose rows can be decoded, as the encoding line shows
// them; empty for the rest, which are detected as in a plain patch.
QString canonicalCharset(QByteArrayView name)
{
    if (equalsNoCase(name, "utf-8") || equalsNoCase(name, "utf8"))
        return QString::fromLatin1(kCharsetUtf8);
    if (equalsNoCase(name, "iso-8859-1") || equalsNoCase(name, "iso8859-1") || equalsNoCase(name, "iso_8859-1")
        || equalsNoCase(name, "latin1") || equalsNoCase(name, "latin-1") || equalsNoCase(name, "l1"))
        return QString::fromLatin1(kCharsetLatin1);
    if (equalsNoCase(name, "windows-1252") || equalsNoCase(name, "cp1252") || equalsNoCase(name, "x-cp1252"))
        return QString::fromLatin1(kCharsetWindows1252);
    return QString();
}

bool isSkippedType(QByteArrayView type)
{
    return type.startsWith("image/") || type.startsWith("audio/") || type.startsWith("video/");
}

}  // namespace

void Scanner::beginMailMime()
{
    m_mime = MimeScan();
    m_mime.inMailHeader = true;
}

bool Scanner::markOneThread()
{
    if (!m_piece)
        return false;
    m_piece->needsOneThread = true;
    return true;
}

const PatchLineView* Scanner::peekLine() { return m_partLines ? m_partLines->peek() : m_reader->peekView(); }

const PatchLineView* Scanner::takeLine() { return m_partLines ? m_partLines->next() : m_reader->nextView(); }

bool Scanner::takeMimeField(QByteArrayView l)
{
    if (m_mime.field != MimeScan::Field::None && (firstByte(l) == ' ' || firstByte(l) == '\t')) {
        m_mime.value += ' ';
        m_mime.value += l.trimmed();
        return true;
    }
    flushMimeField();
    if (startsWithNoCase(l, "content-type:")) {
        m_mime.field = MimeScan::Field::ContentType;
        m_mime.value = l.sliced(13).trimmed().toByteArray();
        return true;
    }
    if (startsWithNoCase(l, "content-transfer-encoding:")) {
        m_mime.field = MimeScan::Field::TransferEncoding;
        m_mime.value = l.sliced(26).trimmed().toByteArray();
        return true;
    }
    return false;
}

void Scanner::flushMimeField()
{
    const QByteArrayView v(m_mime.value);
    if (m_mime.field == MimeScan::Field::TransferEncoding) {
        m_mime.encoding = transferEncodingNamed(v);
    } else if (m_mime.field == MimeScan::Field::ContentType) {
        qsizetype semi = v.indexOf(';');
        m_mime.type = (semi < 0 ? v : v.first(semi)).trimmed().toByteArray().toLower();
        while (semi >= 0) {
            const QByteArrayView rest = v.sliced(semi + 1);
            const qsizetype nextSemi = rest.indexOf(';');
            const QByteArrayView param = nextSemi < 0 ? rest : rest.first(nextSemi);
            const qsizetype eq = param.indexOf('=');
            if (eq > 0) {
                const QByteArrayView name = param.first(eq).trimmed();
                const QByteArrayView value = unquoted(param.sliced(eq + 1));
                if (equalsNoCase(name, "boundary"))
                    m_mime.boundary = value.toByteArray();
                else if (equalsNoCase(name, "charset"))
                    m_mime.charset = canonicalCharset(value);
            }
            semi = nextSemi < 0 ? -1 : semi + 1 + nextSemi;
        }
    }
    m_mime.field = MimeScan::Field::None;
    m_mime.value.clear();
}

bool Scanner::mimeMailHeaderLine(const PatchLineView& line, QByteArrayView l, Next& next)
{
    if (!m_mime.inMailHeader)
        return false;
    if (!l.isEmpty()) {
        if (!takeMimeField(l))
            return false;
        m_continuation = nullptr;
        next = Next::Read;
        return true;
    }
    // The blank line after the header: the body begins.
    m_mime.inMailHeader = false;
    flushMimeField();
    if (m_mime.type.startsWith("multipart/") && !m_mime.boundary.isEmpty()) {
        m_mime.delimiters = {QByteArray("--") + m_mime.boundary};
        m_mime.clearDeclared();
        // The preamble before the first delimiter is read as plain text:
        // a boundary that is never opened loses nothing.
        if (markOneThread()) {
            next = Next::Stop;
            return true;
        }
        return false;
    }
    // A single part. UTF-8 is what a plain mail is read as anyway.
    MimePart part;
    part.encoding = m_mime.encoding;
    if (part.isEncoded() || m_mime.charset != QLatin1String(kCharsetUtf8))
        part.charset = m_mime.charset;
    m_mime.clearDeclared();
    if (part.isEmpty())
        return false;
    if (markOneThread()) {
        next = Next::Stop;
        return true;
    }
    m_mime.part = part;
    if (!part.isEncoded())
        return false;
    next = readEncodedPart(line, true);
    return true;
}

bool Scanner::isDelimiter(QByteArrayView l, qsizetype& level, bool& closing) const
{
    for (qsizetype i = m_mime.delimiters.size() - 1; i >= 0; --i) {
        const QByteArray& d = m_mime.delimiters.at(i);
        if (!l.startsWith(d))
            continue;
        QByteArrayView rest = l.sliced(d.size());
        const bool close = rest.startsWith("--");
        if (close)
            rest = rest.sliced(2);
        // Blanks the transport added may follow.
        if (!rest.trimmed().isEmpty())
            continue;
        level = i;
        closing = close;
        return true;
    }
    return false;
}

bool Scanner::endsEncodedPart(QByteArrayView raw, bool afterBlank) const
{
    const QByteArrayView l = withoutCr(raw);
    qsizetype level = 0;
    bool closing = false;
    if (firstByte(l) == '-' && isDelimiter(l, level, closing))
        return true;
    return isSeparatorLine(l, afterBlank);
}

// A delimiter line ends the part before it: the open file is finished
// there, a hunk it cuts short leaves its file truncated, and the line is
// no line of any file.
// A message lies before its commit's files: once one of them has begun, a
// part of text after it holds no message.
bool Scanner::messageMayMove() const
{
    return m_commit.fileIndices.isEmpty() && !m_file.pathsKnown && m_digests.empty();
}

// A multipart mail's message is its first part of text, not the preamble
// before the first delimiter: it begins again there, read as a mail body is
// (up to the diffstat's "---", a file, or the part's end).
void Scanner::beginPartMessage()
{
    if (!m_haveCommit || !m_mailCommit || m_commit.coverLetter || !messageMayMove())
        return;
    const bool fromQuoted = m_commit.message.fromQuoted;
    m_commit.message = CommitMessage();
    m_commit.message.fromQuoted = fromQuoted;
    m_inMailBody = true;
    m_messagePending = true;
    m_state = State::MailHeader;
}

Scanner::Next Scanner::delimiterLine(const PatchLineView& line, qsizetype level, bool closing)
{
    // A cover letter's message runs on to its signature.
    if (!m_commit.coverLetter)
        endMessage(line.offset);
    if (m_state == State::HunkBody || m_state == State::PartHunkBody)
        m_file.file.truncated = true;
    finishFile(line.offset);
    m_mime.part = MimePart();
    m_mime.clearDeclared();
    m_mime.delimiters.resize(closing ? level : level + 1);
    m_state = closing ? State::Preamble : State::PartHeader;
    return Next::Read;
}

Scanner::Next Scanner::partHeader(const PatchLineView& line, QByteArrayView l)
{
    if (isMail(line, l))
        return newMail(line, l);
    if (!l.isEmpty()) {
        takeMimeField(l);
        return Next::Read;
    }
    flushMimeField();
    if (m_mime.type.startsWith("multipart/") && !m_mime.boundary.isEmpty()) {
        m_mime.delimiters.append(QByteArray("--") + m_mime.boundary);
        m_mime.clearDeclared();
        m_state = State::Preamble;
        return Next::Read;
    }
    if (isSkippedType(m_mime.type)) {
        m_mime.clearDeclared();
        m_state = State::PartSkip;
        return Next::Read;
    }
    MimePart part;
    part.encoding = m_mime.encoding;
    part.charset = m_mime.charset;
    // The commit message lies in the mail's first part of text.
    const bool firstText = !m_mime.textSeen && (m_mime.type.isEmpty() || m_mime.type == "text/plain");
    m_mime.textSeen = true;
    m_mime.clearDeclared();
    m_mime.part = part;
    m_state = State::Preamble;
    if (firstText)
        beginPartMessage();
    if (!part.isEncoded())
        return Next::Read;
    return readEncodedPart(line, firstText);
}

Scanner::Next Scanner::partSkip(const PatchLineView& line, QByteArrayView l)
{
    if (isMail(line, l))
        return newMail(line, l);
    return Next::Read;
}

// The end of a mail, or of the patch, inside a multipart that was never
// closed: a file whose hunk the end cut short says why.
void Scanner::endMime()
{
    if (!m_mime.delimiters.isEmpty() && (m_file.pathsKnown || !m_digests.empty())
        && (m_file.file.truncated || m_state == State::HunkBody || m_state == State::PartHunkBody)) {
        m_file.file.truncated = true;
        if (m_file.file.note().isEmpty())
            m_file.file.setNote(QString::fromLatin1(kPartUnclosed));
    }
    m_mime = MimeScan();
}

void Scanner::recordMimePart(DiffFile& file) const
{
    if (Q_UNLIKELY(!m_mime.part.isEmpty()))
        file.setMimePart(m_mime.part);
}

// Reads an encoded part whose header ends at `line`: its raw lines are
// decoded, and the decoded lines go through the states until a raw line
// ends the part (a delimiter, a mailbox separator) or the patch ends. When
// it `holdsMessage` (a mail's whole body, or its first part of text), the
// open commit's message records the part, for the message reader to decode
// (scan/partdevice.h).
Scanner::Next Scanner::readEncodedPart(const PatchLineView& line, bool holdsMessage)
{
    const std::int64_t rawStart = line.end();
    // The invariant above: nothing is open here.
    if (m_file.pathsKnown || !m_digests.empty())
        finishFile(line.offset);
    m_mime.part.rawStart = static_cast<std::int32_t>(rawStart);
    // Until the part's end is known, the patch's end bounds it.
    m_mime.part.rawEnd = static_cast<std::int32_t>(m_size);
    m_mime.partFirstFile = m_out.files.size();
    if (holdsMessage && m_haveCommit && messageMayMove()) {
        // The message lies in the part's decoded bytes: one begun in the raw
        // lines before it (a header block that a stray line ended early)
        // begins again inside it.
        if (m_commit.message.start >= 0) {
            const bool fromQuoted = m_commit.message.fromQuoted;
            m_commit.message = CommitMessage();
            m_commit.message.fromQuoted = fromQuoted;
            m_messagePending = m_inMailBody;
        }
        m_commit.message.part = m_mime.part;
    }
    // The part's header ends at a blank line; each raw line is offered to
    // the test once, in order.
    bool blankBefore = true;
    PartLines part(*m_reader, rawStart, m_mime.part.encoding, [this, &blankBefore](QByteArrayView raw) {
        if (endsEncodedPart(raw, blankBefore))
            return true;
        blankBefore = withoutCr(raw).isEmpty();
        return false;
    });
    m_partLines = &part;
    std::int32_t linesSeen = 0;
    Next next = Next::Read;
    // The decoded lines of a coloured patch are stripped as its raw lines
    // are (and as the rows read them back, and as the lookahead sees them).
    ColourStripper stripper;
    PatchLineView plain;
    while (const PatchLineView* taken = part.next()) {
        if (m_cancelFlag && ++linesSeen % kCheckEveryLines == 0 && m_cancelFlag->load(std::memory_order_seq_cst)) {
            m_out.cancelled = true;
            next = Next::Stop;
            break;
        }
        if (Q_UNLIKELY(m_coloured)) {
            plain = stripper.strip(*taken);
            taken = &plain;
        }
        const PatchLineView& decoded = *taken;
        const QByteArrayView l = withoutCr(decoded.bytes());
        do {
            next = m_state == State::HunkBody ? hunkBody(decoded, l) : apply(decoded, l);
        } while (next == Next::Reexamine);
        if (next == Next::Stop)
            break;
    }
    m_partLines = nullptr;
    // The decoded lines' blanks said nothing of the raw line that ends the part.
    m_afterBlankLine = blankBefore ? part.rawEnd() : -1;
    if (next == Next::Stop) {
        // The files recorded before the stop still read back from the part.
        setPartEnd(part.rawEnd(), holdsMessage);
        return next;
    }
    if (m_state == State::HunkBody)
        m_file.file.truncated = true;
    const bool damageInFile = part.damaged() && (m_file.pathsKnown || !m_digests.empty());
    if (damageInFile) {
        m_file.file.truncated = true;
        if (m_file.file.note().isEmpty())
            m_file.file.setNote(QString::fromLatin1(kBase64Damaged));
    }
    finishFile(part.decodedSize());
    setPartEnd(part.rawEnd(), holdsMessage);
    if (part.damaged() && !damageInFile)
        damagedPartEntry(rawStart, part.rawEnd());
    m_mime.part = MimePart();
    m_mime.partFirstFile = -1;
    m_state = State::Preamble;
    return Next::Read;
}

// Damage that no open file can carry (in the message, between files) still
// lost what came after it in the part: an entry of its own says so, its
// section the part's raw text.
void Scanner::damagedPartEntry(std::int64_t rawStart, std::int64_t rawEnd)
{
    DiffFile entry = sentenceEntry(QString::fromLatin1(kBase64Damaged));
    entry.sectionStart = static_cast<std::int32_t>(rawStart);
    entry.sectionEnd = static_cast<std::int32_t>(rawEnd);
    addEntry(std::move(entry));
}

// The part's end is known only once it is read: the files recorded in it,
// and the message when the part is a mail's body, learn it.
void Scanner::setPartEnd(std::int64_t end, bool holdsMessage)
{
    const std::int32_t rawEnd = static_cast<std::int32_t>(end);
    for (qsizetype i = m_mime.partFirstFile; i < m_out.files.size(); ++i) {
        MimePart recorded = m_out.files.at(i).mimePart();
        if (recorded.isEncoded()) {
            recorded.rawEnd = rawEnd;
            m_out.files[i].setMimePart(recorded);
        }
    }
    if (holdsMessage && m_haveCommit && m_commit.message.part.isEncoded())
        m_commit.message.part.rawEnd = rawEnd;
}

}  // namespace patch
