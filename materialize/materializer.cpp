#include "materialize/materializer.h"

#include "materialize/inlinediff.h"
#include "materialize/limits.h"
#include "materialize/rowtext.h"
#include "scan/bytes.h"
#include "scan/displaytext.h"
#include "scan/encoding.h"
#include "scan/hunkheader.h"
#include "scan/linereader.h"

#include <QIODevice>

#include <algorithm>
#include <limits>
#include <vector>

namespace patch {

namespace {

constexpr char kNoFileRecord[] = "No file record";
constexpr char kCouldNotRead[] = "The file could not be read";
constexpr char kHeaderUnreadable[] = "A hunk header could not be read";
constexpr char kCountsMismatch[] = "A hunk did not match its declared line counts";
constexpr char kOverlap[] = "A hunk overlaps the previous hunk";
constexpr char kContinuesPastCounts[] = "A hunk body continues past its declared line counts";
constexpr char kIncomplete[] = "The file could not be read completely";
constexpr char kTooLarge[] = "This file is too large to render inline";

constexpr char kPropertyChanges[] = "Property changes on: ";
constexpr std::int64_t kMaxLineNumber = std::numeric_limits<std::int32_t>::max();

// The transforms the scan applied before comparing the two sides of a hunk:
// one carriage return removed, then optionally squeezed with empty lines dropped.
QList<QByteArray> comparable(const QList<QByteArray>& texts, bool squeezed)
{
    QList<QByteArray> out;
    out.reserve(texts.size());
    for (const QByteArray& t : texts) {
        const qsizetype n = withoutCr(t.constData(), t.size());
        if (!squeezed) {
            out.append(t.left(n));
            continue;
        }
        QByteArray s = squeeze(t.constData(), static_cast<std::size_t>(n));
        if (!s.isEmpty())
            out.append(s);
    }
    return out;
}

void clearMaterialized(FileRows& file)
{
    file.rows.clear();
    file.hunks.clear();
    file.longestLine = 0;
    file.widestLine = 0;
}

// One walk over a section: the outer walk between hunks, and a hunk walk for
// each "@@ " header. A failure stops it and leaves the file without rows.
class SectionWalk {
public:
    SectionWalk(QIODevice* device, std::int64_t start, std::int64_t length, FileRows& file,
                const std::atomic<bool>* cancelFlag)
        : m_reader(device, length, start), m_file(file), m_cancelFlag(cancelFlag),
          m_decoder(file.encoding),
          m_collectTexts(file.noTextChanges || file.lineEndingOnly || file.whitespaceOnly)
    {
    }

    MaterializeResult run();

private:
    enum class HunkEnd { Next, Stop, Cancelled, TooLarge };

    bool cancelRequested() const { return m_cancelFlag && m_cancelFlag->load(); }
    HunkEnd walkHunk(const char* data, qsizetype size);
    void reserveRows(std::int64_t declared);
    void flushPairs();
    void verifyVerdicts();
    void fail(const char* message);
    MaterializeResult cancelled();

    PatchLineReader m_reader;
    FileRows& m_file;
    const std::atomic<bool>* m_cancelFlag;
    RowTextDecoder m_decoder;
    InlineBudget m_budget;
    MaterializeResult m_result;
    PatchLine m_line;
    bool m_collectTexts;
    bool m_stopped = false;
    bool m_sawHunk = false;
    bool m_inProperties = false;
    std::int64_t m_changedRows = 0;
    std::int64_t m_textBytes = 0;
    // The current change block: removed rows, then the added rows after them.
    std::vector<std::int32_t> m_pendingRemoved;
    std::vector<std::int32_t> m_pendingAdded;
    QList<QByteArray> m_oldTexts;
    QList<QByteArray> m_newTexts;
};

MaterializeResult SectionWalk::run()
{
    bool haveLine = m_reader.next(m_line);
    while (haveLine && !m_stopped) {
        if (cancelRequested())
            return cancelled();
        const char* data = m_line.bytes.constData();
        const qsizetype size = withoutCr(data, m_line.bytes.size());
        if (!looksLikeHunkHeader(data, static_cast<std::size_t>(size))) {
            if (startsWithText(QByteArrayView(data, size), kPropertyChanges))
                m_inProperties = true;
            else if (m_sawHunk && !m_inProperties && isStrayChangeLine(data, static_cast<std::size_t>(size)))
                fail(kContinuesPastCounts);
        } else {
            switch (walkHunk(data, size)) {
            case HunkEnd::Next:
            case HunkEnd::Stop:
                break;
            case HunkEnd::Cancelled:
                return cancelled();
            case HunkEnd::TooLarge:
                m_result.ok = true;
                return m_result;
            }
        }
        // A header that ended the previous hunk is still pending in the
        // reader, so it comes back here as the next line.
        if (!m_stopped)
            haveLine = m_reader.next(m_line);
    }
    if (cancelRequested())
        return cancelled();
    // The walk has to reach the end of the section: a patch that shrank
    // after the check ends early without any read error, and a hunk it cut
    // short is a symptom of that, not a fault of the patch.
    if (m_reader.failed() || (m_reader.position() < m_reader.limit() && !m_reader.peekLine()))
        fail(kIncomplete);
    m_result.ok = !m_file.truncated && !m_file.parseFailed;
    if (m_result.ok && m_file.rows.capacity() > m_file.rows.size() + m_file.rows.size() / 8)
        m_file.rows.squeeze();
    return m_result;
}

// A header line is one row of the view however long it is: past a length no
// real heading reaches only its start is decoded, and the text ends in "…".
// Four bytes per character is the most any of the encodings takes.
QString decodedHeading(const char* data, qsizetype size, const QString& encoding)
{
    const qsizetype prefix = std::min<qsizetype>(size, 4 * (kMaxLabelChars + 1));
    return cutText(decodeText(QByteArray::fromRawData(data, prefix), encoding));
}

SectionWalk::HunkEnd SectionWalk::walkHunk(const char* data, qsizetype size)
{
    const HunkHeader header = parseHunkHeader(data, static_cast<std::size_t>(size));
    if (!header.ok || (header.oldCount == 0 && header.newCount == 0)) {
        fail(kHeaderUnreadable);
        return HunkEnd::Stop;
    }
    DiffHunk hunk;
    hunk.oldStart = header.oldStart;
    hunk.oldCount = header.oldCount;
    hunk.newStart = header.newStart;
    hunk.newCount = header.newCount;
    hunk.headerText = decodedHeading(data, size, m_file.encoding);
    const qsizetype headingStart = header.end + 3;
    if (headingStart <= size) {
        const QByteArray heading = QByteArray::fromRawData(data + headingStart, size - headingStart).trimmed();
        hunk.sectionHeading = decodedHeading(heading.constData(), heading.size(), m_file.encoding);
    }
    hunk.firstRow = static_cast<std::int32_t>(m_file.rows.size());
    reserveRows(std::int64_t(header.oldCount) + header.newCount);

    std::int64_t oldRemaining = header.oldCount;
    std::int64_t newRemaining = header.newCount;
    std::int64_t nextOld = header.oldCount >= 1 ? header.oldStart : 0;
    std::int64_t nextNew = header.newCount >= 1 ? header.newStart : 0;
    m_pendingRemoved.clear();
    m_pendingAdded.clear();
    m_oldTexts.clear();
    m_newTexts.clear();
    std::int32_t lastRow = -1;
    bool hunkOk = true;
    bool tooLarge = false;

    for (;;) {
        if (cancelRequested())
            return HunkEnd::Cancelled;
        const PatchLine* next = m_reader.peekLine();
        if (!next)
            break;
        const qsizetype n = withoutCr(next->bytes.constData(), next->bytes.size());
        if (isNoNewlineMarker(next->bytes.constData(), static_cast<std::size_t>(n))) {
            if (lastRow < 0) {
                hunkOk = false;
                break;
            }
            m_file.rows[lastRow].noNewlineAtEnd = true;
            m_reader.next(m_line);
            continue;
        }
        // The next hunk's header stays in the reader for the outer walk.
        if (looksLikeHunkHeader(next->bytes.constData(), static_cast<std::size_t>(n)))
            break;
        const char sign = n == 0 ? ' ' : next->bytes.at(0);
        if (sign != ' ' && sign != '+' && sign != '-') {
            hunkOk = false;
            break;
        }
        const bool takesOld = sign != '+';
        const bool takesNew = sign != '-';
        if ((takesOld && oldRemaining < 1) || (takesNew && newRemaining < 1)) {
            hunkOk = false;
            break;
        }
        m_reader.next(m_line);
        const char* line = m_line.bytes.constData();
        const char* body = n == 0 ? line : line + 1;
        const qsizetype bodySize = n == 0 ? 0 : n - 1;
        const qsizetype textSize = withoutCr(body, bodySize);

        // Limits: a row over them is not stored and the file shows a note.
        const bool changed = sign != ' ';
        if (m_file.rows.size() >= kMaxRows || (changed && m_changedRows >= kMaxChangedRows)
            || m_textBytes + 2 * m_decoder.minimumUnits(textSize) > kMaxRowTextBytes) {
            tooLarge = true;
            break;
        }
        const bool ascii = isAscii(body, textSize);
        QString text = m_decoder.decode(body, textSize, ascii);
        if (m_textBytes + 2 * text.size() > kMaxRowTextBytes) {
            tooLarge = true;
            break;
        }
        m_changedRows += changed ? 1 : 0;
        m_textBytes += 2 * text.size();

        if ((takesOld && nextOld > kMaxLineNumber) || (takesNew && nextNew > kMaxLineNumber)) {
            hunkOk = false;
            break;
        }
        DiffRow row;
        if (sign == ' ') {
            row.kind = DiffRowKind::Context;
            row.oldLine = static_cast<std::int32_t>(nextOld++);
            row.newLine = static_cast<std::int32_t>(nextNew++);
            --oldRemaining;
            --newRemaining;
            flushPairs();
        } else if (sign == '-') {
            row.kind = DiffRowKind::Removed;
            if (!m_pendingAdded.empty())
                flushPairs();
            row.oldLine = static_cast<std::int32_t>(nextOld++);
            --oldRemaining;
        } else {
            row.kind = DiffRowKind::Added;
            row.newLine = static_cast<std::int32_t>(nextNew++);
            --newRemaining;
        }
        row.text = std::move(text);
        const auto units = static_cast<std::int32_t>(row.text.size());
        m_file.longestLine = std::max(m_file.longestLine, units);
        // An ASCII text without a tab is as wide as it is long.
        const bool plainWidth = ascii && !std::memchr(body, '\t', static_cast<std::size_t>(textSize));
        m_file.widestLine = std::max(m_file.widestLine, plainWidth ? units : displayWidth(row.text));
        m_file.rows.append(std::move(row));

        if (m_collectTexts) {
            // The body exactly as the scan compared it, carriage return kept.
            const QByteArray raw = n == 0 ? QByteArray() : m_line.bytes.mid(1);
            if (takesOld)
                m_oldTexts.append(raw);
            if (takesNew)
                m_newTexts.append(raw);
        }
        lastRow = static_cast<std::int32_t>(m_file.rows.size() - 1);
        if (sign == '-')
            m_pendingRemoved.push_back(lastRow);
        else if (sign == '+')
            m_pendingAdded.push_back(lastRow);

        if (oldRemaining == 0 && newRemaining == 0) {
            const PatchLine* after = m_reader.peekLine();
            if (after && isNoNewlineMarker(after->bytes.constData(), after->bytes.size())) {
                m_file.rows[lastRow].noNewlineAtEnd = true;
                m_reader.next(m_line);
            }
            break;
        }
    }
    flushPairs();

    if (tooLarge) {
        m_file.note = QString::fromLatin1(kTooLarge);
        clearMaterialized(m_file);
        m_file.parseFailed = false;
        return HunkEnd::TooLarge;
    }
    hunk.endRow = static_cast<std::int32_t>(m_file.rows.size());
    if (!hunkOk || oldRemaining != 0 || newRemaining != 0) {
        fail(kCountsMismatch);
        return HunkEnd::Stop;
    }
    if (!m_file.hunks.isEmpty()) {
        const DiffHunk& previous = m_file.hunks.constLast();
        if (static_cast<std::int64_t>(hunk.oldStart) < std::int64_t(previous.oldStart) + previous.oldCount
            || static_cast<std::int64_t>(hunk.newStart) < std::int64_t(previous.newStart) + previous.newCount) {
            fail(kOverlap);
            return HunkEnd::Stop;
        }
    }
    m_file.hunks.append(std::move(hunk));
    m_sawHunk = true;
    verifyVerdicts();
    return HunkEnd::Next;
}

// Room for the rows a hunk declares, as far as the limits and the bytes
// left in the section allow (every row takes at least one byte), so that a
// large hunk is not copied as it grows.
void SectionWalk::reserveRows(std::int64_t declared)
{
    const std::int64_t have = m_file.rows.size();
    const std::int64_t bytesLeft = m_reader.limit() - m_reader.position();
    const std::int64_t rows = have + std::min({declared, bytesLeft, kMaxRows - have});
    if (rows <= m_file.rows.capacity())
        return;
    m_file.rows.reserve(
        static_cast<qsizetype>(std::max<std::int64_t>(rows, m_file.rows.capacity() + m_file.rows.capacity() / 2)));
}

void SectionWalk::flushPairs()
{
    const std::size_t pairs = std::min(m_pendingRemoved.size(), m_pendingAdded.size());
    for (std::size_t i = 0; i < pairs; ++i)
        compareRowPair(m_file.rows[m_pendingRemoved[i]], m_file.rows[m_pendingAdded[i]], &m_budget);
    m_pendingRemoved.clear();
    m_pendingAdded.clear();
}

void SectionWalk::verifyVerdicts()
{
    if (!m_collectTexts)
        return;
    if (m_file.noTextChanges && m_oldTexts != m_newTexts)
        m_file.noTextChanges = false;
    if (m_file.lineEndingOnly && comparable(m_oldTexts, false) != comparable(m_newTexts, false))
        m_file.lineEndingOnly = false;
    if (m_file.whitespaceOnly && comparable(m_oldTexts, true) != comparable(m_newTexts, true))
        m_file.whitespaceOnly = false;
    m_collectTexts = m_file.noTextChanges || m_file.lineEndingOnly || m_file.whitespaceOnly;
}

void SectionWalk::fail(const char* message)
{
    m_file.truncated = true;
    m_file.parseFailed = true;
    clearMaterialized(m_file);
    m_result.ok = false;
    m_result.message = QString::fromLatin1(message);
    m_stopped = true;
}

MaterializeResult SectionWalk::cancelled()
{
    clearMaterialized(m_file);
    MaterializeResult result;
    result.cancelled = true;
    return result;
}

}  // namespace

MaterializeResult materializeFile(QIODevice* device, std::int64_t length, FileRows* file,
                                  const std::atomic<bool>* cancelFlag)
{
    MaterializeResult result;
    if (!file) {
        result.message = QString::fromLatin1(kNoFileRecord);
        return result;
    }
    clearMaterialized(*file);
    file->parseFailed = false;
    if (!device) {
        file->truncated = true;
        file->parseFailed = true;
        result.message = QString::fromLatin1(kCouldNotRead);
        return result;
    }
    length = std::max<std::int64_t>(0, length);
    const std::int64_t start = device->pos();
    bool detectionCancelled = false;
    file->encoding = detectSectionEncoding(device, length, cancelFlag, &detectionCancelled);
    if (detectionCancelled) {
        result.cancelled = true;
        return result;
    }
    if (!device->seek(start)) {
        file->truncated = true;
        file->parseFailed = true;
        result.message = QString::fromLatin1(kCouldNotRead);
        return result;
    }
    return SectionWalk(device, start, length, *file, cancelFlag).run();
}

}  // namespace patch
