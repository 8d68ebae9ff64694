// The patch scanner: one explicit state machine over the lines of the patch,
// with one line of lookahead. It keeps a fixed-size record per file and a
// digest per hunk, never the lines themselves.

#include "scan/scanner.h"

#include "scan/bytes.h"
#include "scan/commitmeta.h"
#include "scan/fileheader.h"
#include "scan/hunkfold.h"
#include "scan/hunkheader.h"
#include "scan/encoding.h"
#include "scan/linereader.h"

#include <QByteArrayView>
#include <QIODevice>

#include <limits>
#include <utility>
#include <vector>

namespace patch {

namespace {

constexpr char kEmpty[] = "This file is empty";
constexpr char kUtf16[] = "UTF-16 encoded patches are not supported";
constexpr char kIncomplete[] = "The patch could not be read completely";
constexpr char kNoDiff[] = "This file does not contain a unified diff";
constexpr char kNoHunk[] = "No hunk in this patch could be read";
constexpr char kCombined[] = "Combined diffs (@@@) are not supported";
constexpr char kContext[] = "Context diffs (diff -c) are not supported";

constexpr std::int32_t kCheckEveryLines = 4096;
constexpr std::int64_t kCheckEveryBytes = 65536;

// The first byte, or 0 for an empty line.
char firstByte(QByteArrayView l) { return l.isEmpty() ? '\0' : l.front(); }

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
    return at >= 3 && at < l.size() && l[at] == ' ';
}

// The last line of each range has a 32-bit line number, as the rows built
// from the hunk will.
bool lastLinesFit(const HunkHeader& h)
{
    constexpr std::int64_t kLastLine = std::numeric_limits<std::int32_t>::max();
    return std::int64_t(h.oldStart) + h.oldCount - 1 <= kLastLine
        && std::int64_t(h.newStart) + h.newCount - 1 <= kLastLine;
}

bool isFilePairStart(QByteArrayView l) { return startsWithText(l, "--- "); }
bool isDiffOrIndex(QByteArrayView l) { return startsWithText(l, "diff ") || startsWithText(l, "Index: "); }
bool isOnlyIn(QByteArrayView l) { return startsWithText(l, "Only in "); }
bool mayBeMailSeparator(QByteArrayView l) { return startsWithText(l, "From "); }

// The zero-byte test for UTF-16 text without a byte-order mark.
bool looksLikeUtf16(const QByteArray& head)
{
    const qsizetype n = head.size();
    if (n < 16)
        return false;
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (head[i] == '\0')
            ++((i % 2 == 0) ? evenZeros : oddZeros);
    }
    const qsizetype pairs = n / 2;
    const qsizetype many = pairs * 2 / 5;
    const qsizetype few = pairs / 10;
    return (evenZeros > many && oddZeros <= few) || (oddZeros > many && evenZeros <= few);
}

class Scanner {
public:
    // With `piece`, scans only that piece of the patch and reports to it
    // what the merge needs (scan/parallelscan.cpp); without, the whole patch.
    Scanner(QIODevice* device, std::int64_t size, const std::atomic<bool>* cancelFlag, ScanOptions options,
            PieceRange range = {}, ScanPiece* piece = nullptr)
        : m_device(device), m_size(size), m_cancelFlag(cancelFlag), m_options(options), m_range(range),
          m_stopAt(range.cut >= 0 ? range.cut : INT64_MAX), m_piece(piece)
    {
    }

    ScanOutcome run();
    ScanTally tally() const { return {m_headerLines, m_completedHunks, m_acceptedFiles, m_firstRefusal}; }

private:
    enum class State { Preamble, MailHeader, FileHeader, BetweenHunks, HunkBody, SkipFile };
    // What a rule asks the main loop to do next.
    enum class Next { Read, Reexamine, Stop };

    bool startChecks(std::int64_t& start);
    Next apply(const PatchLineView& line, QByteArrayView l);
    Next preamble(const PatchLineView& line, QByteArrayView l);
    Next mailHeader(const PatchLineView& line, QByteArrayView l);
    Next fileHeader(const PatchLineView& line, QByteArrayView l);
    Next betweenHunks(const PatchLineView& line, QByteArrayView l);
    Next hunkBody(const PatchLineView& line, QByteArrayView l);
    Next skipFile(const PatchLineView& line, QByteArrayView l);

    // The next line without its carriage return; empty at the end.
    QByteArrayView lookahead();
    const char* refusal(QByteArrayView l);
    bool isFilePair(QByteArrayView l);
    bool isFileStart(QByteArrayView l);
    bool isMail(QByteArrayView l) const;

    // Shared transitions; each returns the rule's verdict.
    void openFirstFile(const PatchLineView& line, QByteArrayView l);
    Next refuse(const char* message);
    Next newMail(const PatchLineView& line, QByteArrayView l);
    Next onlyIn(const PatchLineView& line, QByteArrayView l, bool closeFile);
    Next binaryFilesLine(const PatchLineView& line, QByteArrayView l, bool closeFile);
    void hunkStart(QByteArrayView l);
    void takeHunkLine(const PatchLineView& line, QByteArrayView l, bool oldSide, bool newSide);
    void completeHunk();

    void finishFile(std::int64_t end);
    void linkToCommit(DiffFile& file);
    void beginCommit(QByteArrayView l);
    void flushCommit();
    void keepLinkedCommit();
    void endOfPatch();
    bool pieceEdge(std::int64_t offset, bool firstLine);
    ScanEdge edge() const;
    void fail(const QString& message);
    void fail(const char* message) { fail(QString::fromLatin1(message)); }

    QIODevice* m_device;
    const std::int64_t m_size;
    const std::atomic<bool>* m_cancelFlag;
    const ScanOptions m_options;
    const PieceRange m_range;
    const std::int64_t m_stopAt;  // the cut line of a piece; no line starts this far in a whole scan
    ScanPiece* m_piece;
    PatchLineReader* m_reader = nullptr;
    ScanOutcome m_out;

    State m_state = State::Preamble;
    FileBuilder m_file;
    HunkDigest m_hunk;
    // The complete hunks of the open file; they go into its record with
    // exact capacity when the file is recorded.
    std::vector<HunkDigest> m_digests;

    // The sides of the hunk line read last; a no-newline marker after it
    // belongs to them.
    bool m_lastOld = false;
    bool m_lastNew = false;

    bool m_haveCommit = false;
    CommitInfo m_commit;
    // The mail header that an indented line continues, if any.
    QString* m_continuation = nullptr;
    std::int64_t m_commitLine = -1;  // offset of the separator that began the open commit

    std::int32_t m_headerLines = 0;
    std::int32_t m_completedHunks = 0;
    std::int32_t m_acceptedFiles = 0;
    QString m_firstRefusal;
};

ScanOutcome Scanner::run()
{
    // A later piece begins at a line of its own: the start checks belong
    // to the first.
    std::int64_t start = m_range.begin;
    if (start == 0 && !startChecks(start))
        return m_out;
    PatchLineReader reader(m_device, m_size - start, start);
    m_reader = &reader;
    std::int32_t linesSeen = 0;
    std::int64_t bytesSinceCheck = 0;
    while (const PatchLineView* taken = reader.nextView()) {
        const PatchLineView& line = *taken;
        // A rule may consume the no-newline marker after this line, which
        // moves the reader's view on to the marker; this line's length is
        // all that is used after the rules.
        const std::int32_t length = line.length;
        const std::int32_t offset = line.offset;
        if (m_cancelFlag && (linesSeen % kCheckEveryLines == 0 || bytesSinceCheck >= kCheckEveryBytes)) {
            if (m_cancelFlag->load(std::memory_order_seq_cst)) {
                m_out.cancelled = true;
                return m_out;
            }
            bytesSinceCheck = 0;
        }
        const QByteArrayView l = withoutCr(line.bytes());
        Next next;
        do {
            next = apply(line, l);
        } while (next == Next::Reexamine);
        if (next == Next::Stop)
            return m_out;
        if (Q_UNLIKELY(offset >= m_stopAt || (m_piece && linesSeen == 0)) && pieceEdge(offset, linesSeen == 0))
            return m_out;
        bytesSinceCheck += length;
        ++linesSeen;
    }
    endOfPatch();
    return m_out;
}

bool Scanner::startChecks(std::int64_t& start)
{
    if (m_size <= 0) {
        fail(kEmpty);
        return false;
    }
    if (!m_device) {
        fail(kIncomplete);
        return false;
    }
    const QByteArray head = m_device->peek(qMin<std::int64_t>(m_size, 512));
    const bool bom16 = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
    if (bom16 || looksLikeUtf16(head)) {
        fail(kUtf16);
        return false;
    }
    if (head.startsWith("\xEF\xBB\xBF")) {
        char skipped[3];
        if (m_device->read(skipped, 3) != 3) {
            fail(kIncomplete);
            return false;
        }
        start = 3;
    }
    return true;
}

QByteArrayView Scanner::lookahead()
{
    const PatchLineView* next = m_reader->peekView();
    return next ? withoutCr(next->bytes()) : QByteArrayView();
}

const char* Scanner::refusal(QByteArrayView l)
{
    switch (firstByte(l)) {
    case '@':
        return isCombinedHunkHeader(l) ? kCombined : nullptr;
    case '*':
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
    if (startsWithText(n, "--- ") || startsWithText(n, "Binary files ") || startsWithText(n, "Only in "))
        return true;
    const QByteArrayView option = firstDiffOption(l);
    if ((option.contains('c') || option.contains('C')) && startsWithText(n, "*** "))
        return true;
    return option == QByteArrayView("--cc") || option == QByteArrayView("--combined");
}

bool Scanner::isMail(QByteArrayView l) const
{
    return mayBeMailSeparator(l) && isMailSeparator(l.toByteArray());
}

Scanner::Next Scanner::apply(const PatchLineView& line, QByteArrayView l)
{
    switch (m_state) {
    case State::Preamble: return preamble(line, l);
    case State::MailHeader: return mailHeader(line, l);
    case State::FileHeader: return fileHeader(line, l);
    case State::BetweenHunks: return betweenHunks(line, l);
    case State::HunkBody: return hunkBody(line, l);
    case State::SkipFile: return skipFile(line, l);
    }
    return Next::Read;
}

Scanner::Next Scanner::preamble(const PatchLineView& line, QByteArrayView l)
{
    if (const char* message = refusal(l))
        return refuse(message);
    if (isMail(l))
        return newMail(line, l);
    if (isOnlyIn(l))
        return onlyIn(line, l, false);
    if (isBinaryFilesLine(l))
        return binaryFilesLine(line, l, false);
    openFirstFile(line, l);
    return Next::Read;
}

// Outside any file: a "--- "/"+++ " pair or a file start line opens one.
void Scanner::openFirstFile(const PatchLineView& line, QByteArrayView l)
{
    if (isFilePair(l)) {
        startFile(m_file, line.offset);
        pathsFromPair(m_file, l, lookahead());
        m_state = State::FileHeader;
    } else if (isFileStart(l)) {
        openFileHeader(m_file, l, line.offset);
        m_state = State::FileHeader;
    }
}

Scanner::Next Scanner::mailHeader(const PatchLineView& line, QByteArrayView l)
{
    if (const char* message = refusal(l))
        return refuse(message);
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
        if (!m_digests.empty() || !continueIndexSection(m_file, l)) {
            finishFile(line.offset);
            openFileHeader(m_file, l, line.offset);
        }
    } else if (isMail(l)) {
        return newMail(line, l);
    } else if (isOnlyIn(l)) {
        return onlyIn(line, l, true);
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
    } else if (isMail(l)) {
        return newMail(line, l);
    } else if (isOnlyIn(l)) {
        return onlyIn(line, l, true);
    } else if (isBinaryFilesLine(l)) {
        return binaryFilesLine(line, l, true);
    } else if (startsWithText(l, "Property changes on: ")) {
        m_file.inPropertySection = true;
    } else if (m_file.hunkCompleted && !m_file.inPropertySection && isStrayChangeLine(l.data(), l.size())) {
        m_file.file.truncated = true;
    }
    return Next::Read;
}

Scanner::Next Scanner::hunkBody(const PatchLineView& line, QByteArrayView l)
{
    if (isNoNewlineMarker(l.data(), l.size())) {
        foldNoNewline(m_hunk, m_lastOld, m_lastNew);
        return Next::Read;
    }
    const char c = l.isEmpty() ? ' ' : l.front();
    const bool oldSide = c == ' ' || c == '-';
    const bool newSide = c == ' ' || c == '+';
    const bool fits = (oldSide || newSide) && (!oldSide || m_hunk.oldLeft >= 1) && (!newSide || m_hunk.newLeft >= 1);
    if (!fits) {
        // The hunk ended early; what was read of it is dropped.
        m_file.file.truncated = true;
        m_state = State::BetweenHunks;
        return Next::Reexamine;
    }
    takeHunkLine(line, l, oldSide, newSide);
    return Next::Read;
}

Scanner::Next Scanner::skipFile(const PatchLineView& line, QByteArrayView l)
{
    if (isMail(l))
        return newMail(line, l);
    if (isDiffOrIndex(l)) {
        finishFile(line.offset);
        openFileHeader(m_file, l, line.offset);
        m_state = State::FileHeader;
    } else if (isOnlyIn(l)) {
        return onlyIn(line, l, true);
    } else if (isBinaryFilesLine(l)) {
        return binaryFilesLine(line, l, true);
    }
    return Next::Read;
}

Scanner::Next Scanner::refuse(const char* message)
{
    const QString text = QString::fromLatin1(message);
    if (!m_digests.empty()) {
        // The format changes after hunks of the same file were read.
        m_out.failed = true;
        m_out.message = text;
        keepLinkedCommit();
        return Next::Stop;
    }
    m_file.refused = true;
    m_file.file.status = FileStatus::Unsupported;
    m_file.file.note = text;
    if (m_firstRefusal.isEmpty())
        m_firstRefusal = text;
    m_state = State::SkipFile;
    return Next::Read;
}

Scanner::Next Scanner::newMail(const PatchLineView& line, QByteArrayView l)
{
    finishFile(line.offset);
    flushCommit();
    beginCommit(l);
    m_commitLine = line.offset;
    if (m_piece)
        m_piece->beganCommit = true;
    m_state = State::MailHeader;
    return Next::Read;
}

Scanner::Next Scanner::onlyIn(const PatchLineView& line, QByteArrayView l, bool closeFile)
{
    if (closeFile)
        finishFile(line.offset);
    DiffFile entry;
    entry.status = FileStatus::Unknown;
    entry.oldPath = decodeDetected(l.toByteArray());
    entry.displayPath = entry.oldPath;
    entry.note = entry.oldPath;
    entry.sectionStart = line.offset;
    entry.sectionEnd = static_cast<std::int64_t>(line.offset) + line.length;
    entry.patchSize = m_size;
    linkToCommit(entry);
    m_out.files.append(std::move(entry));
    ++m_acceptedFiles;
    m_state = State::Preamble;
    return Next::Read;
}

// GNU diff reports a binary file by this line alone; it is a file of its
// own, complete at once.
Scanner::Next Scanner::binaryFilesLine(const PatchLineView& line, QByteArrayView l, bool closeFile)
{
    if (closeFile)
        finishFile(line.offset);
    openBinaryFilesLine(m_file, l, line.offset);
    m_state = State::BetweenHunks;
    return Next::Read;
}

void Scanner::hunkStart(QByteArrayView l)
{
    ++m_headerLines;
    const HunkHeader h = parseHunkHeader(l.data(), l.size());
    if (!h.ok || (h.oldCount < 1 && h.newCount < 1) || !lastLinesFit(h)) {
        m_file.file.truncated = true;
        m_state = State::BetweenHunks;
        return;
    }
    m_hunk = HunkDigest();
    m_hunk.oldStart = h.oldStart;
    m_hunk.oldCount = h.oldCount;
    m_hunk.newStart = h.newStart;
    m_hunk.newCount = h.newCount;
    m_hunk.oldLeft = h.oldCount;
    m_hunk.newLeft = h.newCount;
    m_lastOld = m_lastNew = false;
    m_state = State::HunkBody;
}

void Scanner::takeHunkLine(const PatchLineView& line, QByteArrayView l, bool oldSide, bool newSide)
{
    if (oldSide)
        --m_hunk.oldLeft;
    if (newSide)
        --m_hunk.newLeft;
    m_lastOld = oldSide;
    m_lastNew = newSide;
    if (!l.isEmpty()) {
        const char sign = l.front();
        const bool maybeSubproject = l.size() >= 19 && l[1] == 'S';
        if (sign == '-') {
            ++m_hunk.removed;
            if (maybeSubproject && startsWithText(l, "-Subproject commit "))
                m_file.file.oldSubmoduleCommit = QString::fromUtf8(l.sliced(19).trimmed());
        } else if (sign == '+') {
            ++m_hunk.added;
            if (maybeSubproject && startsWithText(l, "+Subproject commit "))
                m_file.file.newSubmoduleCommit = QString::fromUtf8(l.sliced(19).trimmed());
        }
        // The text after the sign, its carriage return kept.
        foldHunkLine(m_hunk, line.data + 1, static_cast<std::size_t>(line.length - 1), oldSide, newSide);
    } else {
        foldHunkLine(m_hunk, line.data, 0, oldSide, newSide);
    }
    if (m_hunk.oldLeft == 0 && m_hunk.newLeft == 0)
        completeHunk();
}

void Scanner::completeHunk()
{
    // A no-newline marker right after belongs to the last line.
    const PatchLineView* next = m_reader->peekView();
    if (next && isNoNewlineMarker(next->data, static_cast<std::size_t>(next->length))) {
        m_reader->nextView();
        foldNoNewline(m_hunk, m_lastOld, m_lastNew);
    }
    m_digests.push_back(m_hunk);
    m_file.hunkCompleted = true;
    ++m_completedHunks;
    m_file.addedSum += m_hunk.added;
    m_file.removedSum += m_hunk.removed;
    m_state = State::BetweenHunks;
}

void Scanner::finishFile(std::int64_t end)
{
    FileBuilder& b = m_file;
    DiffFile& f = b.file;
    if (!b.pathsKnown && m_digests.empty()) {
        startFile(b, 0);
        return;
    }
    applyMissingSide(b, m_digests);
    applyKindRules(f);
    // A truncated file may have lost real changes with its dropped hunk, so
    // it gets no verdict about the kind of its changes.
    if (!f.binary && !f.truncated && !m_digests.empty()) {
        bool sameRaw = true;
        bool sameCr = true;
        bool sameSqueezed = true;
        for (const HunkDigest& d : m_digests) {
            sameRaw = sameRaw && d.rawOld == d.rawNew;
            sameCr = sameCr && d.crOld == d.crNew;
            sameSqueezed = sameSqueezed && d.squeezedOld == d.squeezedNew;
        }
        if (sameRaw)
            f.noTextChanges = true;
        else if (sameCr)
            f.lineEndingOnly = true;
        else if (sameSqueezed)
            f.whitespaceOnly = true;
    }
    f.hunkCount = static_cast<std::int32_t>(m_digests.size());
    if (m_options.keepDigests)
        f.hunkDigests = QList<HunkDigest>(m_digests.cbegin(), m_digests.cend());
    m_digests.clear();
    f.added = b.addedSum;
    f.removed = b.removedSum;
    f.sectionEnd = end;
    f.patchSize = m_size;
    linkToCommit(f);
    const bool refused = b.refused;
    m_out.files.append(std::move(f));
    if (!refused)
        ++m_acceptedFiles;
    startFile(b, 0);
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

void Scanner::endOfPatch()
{
    // A piece that ends before its cut line was cut short as well.
    if (m_reader->failed() || m_reader->position() != m_size || m_range.cut >= 0) {
        fail(kIncomplete);
        keepLinkedCommit();
        return;
    }
    if (m_state == State::HunkBody)
        m_file.file.truncated = true;
    finishFile(m_size);
    flushCommit();
    // The last piece of several leaves the verdict to the merge, which has
    // the counts of all of them.
    if (!m_piece)
        concludeScan(m_out, m_size, tally());
}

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

void Scanner::fail(const QString& message)
{
    m_out.failed = true;
    m_out.message = message;
}

}  // namespace

ScanOutcome scanPatch(QIODevice* device, std::int64_t size, const std::atomic<bool>* cancelFlag,
                      ScanOptions options)
{
    return Scanner(device, size, cancelFlag, options).run();
}

ScanPiece scanPiece(QIODevice* device, std::int64_t size, PieceRange range, const std::atomic<bool>* cancelFlag,
                    ScanOptions options)
{
    ScanPiece piece;
    Scanner scanner(device, size, cancelFlag, options, range, &piece);
    piece.outcome = scanner.run();
    piece.tally = scanner.tally();
    return piece;
}

void concludeScan(ScanOutcome& outcome, std::int64_t size, const ScanTally& tally)
{
    if (outcome.files.isEmpty()) {
        outcome.failed = true;
        outcome.message = QString::fromLatin1(kNoDiff);
        return;
    }
    outcome.patchSize = size;
    if (tally.headerLines > 0 && tally.completedHunks == 0) {
        outcome.failed = true;
        outcome.message = QString::fromLatin1(kNoHunk);
    } else if (tally.acceptedFiles == 0 && !tally.firstRefusal.isEmpty()) {
        outcome.failed = true;
        outcome.message = tally.firstRefusal;
    }
}

}  // namespace patch
