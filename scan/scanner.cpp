// The patch scanner: one explicit state machine over the lines of the patch,
// with one line of lookahead. It keeps a fixed-size record per file and a
// digest per hunk, never the lines themselves. This file holds the main loop,
// the start checks and the entry points; scan/scannermachine.h lists where
// the states and their transitions are.

#include "scan/scanner.h"

#include "scan/bytes.h"
#include "scan/encoding.h"
#include "scan/nonpatch.h"
#include "scan/pathstrip.h"
#include "scan/readexactly.h"
#include "scan/scannermachine.h"
#include "scan/scanpiece.h"

#include <QIODevice>

namespace patch {

namespace {

constexpr char kEmpty[] = "This file is empty";
constexpr char kUtf16[] = "UTF-16 encoded patches are not supported";

constexpr std::int32_t kCheckEveryLines = 4096;
constexpr std::int64_t kCheckEveryBytes = 65536;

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

}  // namespace

ScanOutcome Scanner::run()
{
    // A later piece begins at a line of its own: the start checks belong
    // to the first.
    std::int64_t start = m_range.begin;
    m_coloured = m_range.coloured;
    if (start == 0 && !startChecks(start))
        return m_out;
    m_firstLine = start;
    m_afterBlankLine = start;
    m_out.coloured = m_coloured;
    PatchLineReader reader(m_device, m_size - start, start);
    m_reader = &reader;
    std::int32_t linesSeen = 0;
    std::int64_t bytesSinceCheck = 0;
    PatchLineView plain;
    while (const PatchLineView* taken = reader.nextView()) {
        if (Q_UNLIKELY(m_coloured)) {
            plain = m_lineStripper.strip(*taken);
            taken = &plain;
        }
        const PatchLineView& line = *taken;
        // A rule may consume the no-newline marker after this line, which
        // moves the reader's view on to the marker; this line's length is
        // all that is used after the rules (the stripped length of a
        // coloured line, which only paces the cancellation checks).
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
        // Most lines are hunk lines: they skip the dispatch.
        do {
            next = m_state == State::HunkBody ? hunkBody(line, l) : apply(line, l);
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
        fail(kScanIncomplete);
        return false;
    }
    QByteArray head;
    if (!peekExactly(m_device, qMin<std::int64_t>(m_size, 512), head)) {
        fail(kScanIncomplete);
        return false;
    }
    const bool bom16 = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
    if (bom16 || looksLikeUtf16(head)) {
        fail(kUtf16);
        return false;
    }
    // Decided on the patch's first bytes, mark included, as the planner of
    // a scan on several threads decides for all its pieces.
    m_coloured = m_piece ? m_range.coloured : isColouredPatch(m_device, m_size);
    if (startsWithUtf8Bom(head.constData(), head.size())) {
        char skipped[3];
        if (m_device->read(skipped, 3) != 3) {
            fail(kScanIncomplete);
            return false;
        }
        start = 3;
    }
    return true;
}

QByteArrayView Scanner::lookahead()
{
    const PatchLineView* next = peekLine();
    return next ? withoutCr(aheadBytes(*next)) : QByteArrayView();
}

Scanner::Next Scanner::apply(const PatchLineView& line, QByteArrayView l)
{
    if (l.isEmpty())
        noteBlankLine(line);
    // Inside a multipart, a delimiter line ends the part in every state.
    if (Q_UNLIKELY(!m_mime.delimiters.isEmpty()) && !m_partLines && firstByte(l) == '-') {
        qsizetype level = 0;
        bool closing = false;
        if (isDelimiter(l, level, closing))
            return delimiterLine(line, level, closing);
    }
    switch (m_state) {
    case State::Preamble: return preamble(line, l);
    case State::MailHeader: return mailHeader(line, l);
    case State::FileHeader: return fileHeader(line, l);
    case State::BetweenHunks: return betweenHunks(line, l);
    case State::HunkBody: return hunkBody(line, l);
    case State::SkipFile: return skipFile(line, l);
    case State::GitLogHeader: return gitLogHeader(line, l);
    case State::HgHeader: return hgHeader(line, l);
    case State::BrzHeader: return brzHeader(line, l);
    case State::IndentedMessage: return indentedMessage(line, l);
    case State::HgMessage: return hgMessage(line, l);
    case State::PartHeader: return partHeader(line, l);
    case State::PartSkip: return partSkip(line, l);
    case State::PartHunkBody: return hunkBody(line, l);
    }
    return Next::Read;
}

void Scanner::fail(const QString& message)
{
    m_out.failed = true;
    m_out.message = message;
}

ScanOutcome scanPatch(QIODevice* device, std::int64_t size, const std::atomic<bool>* cancelFlag,
                      ScanOptions options)
{
    Scanner scanner(device, size, cancelFlag, options);
    ScanOutcome outcome = scanner.run();
    stripPathPrefixes(outcome, scanner.tally().plainGitFiles);
    dropCoverLetterFiles(outcome);
    nameNonPatchForm(outcome, device, size);
    return outcome;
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

}  // namespace patch
