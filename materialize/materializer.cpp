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

// Room for `size` items, or half as much again as the list had.
template <typename List>
void reserveGrowing(List& list, std::int64_t size)
{
    if (size <= list.capacity())
        return;
    list.reserve(static_cast<qsizetype>(std::max<std::int64_t>(size, list.capacity() + list.capacity() / 2)));
}

// A list built is kept as long as it is shown: much more room than it uses
// is given back.
template <typename List>
void squeezeSlack(List& list)
{
    if (list.capacity() > list.size() + list.size() / 8)
        list.squeeze();
}

void clearMaterialized(FileRows& file)
{
    file.rows.clear();
    file.hunks.clear();
    file.spans.clear();
    file.longestLine = 0;
    file.widestLine = 0;
}

// What the walk may change of the record it is given, kept so that a walk
// that has to start again starts from the same record.
struct WalkSeed {
    explicit WalkSeed(const FileRows& file)
        : note(file.note), truncated(file.truncated), noTextChanges(file.noTextChanges),
          lineEndingOnly(file.lineEndingOnly), whitespaceOnly(file.whitespaceOnly)
    {
    }
    void restore(FileRows& file) const
    {
        clearMaterialized(file);
        file.parseFailed = false;
        file.note = note;
        file.truncated = truncated;
        file.noTextChanges = noTextChanges;
        file.lineEndingOnly = lineEndingOnly;
        file.whitespaceOnly = whitespaceOnly;
    }

    QString note;
    bool truncated;
    bool noTextChanges;
    bool lineEndingOnly;
    bool whitespaceOnly;
};

// One walk over a section: the outer walk between hunks, and a hunk walk for
// each "@@ " header. A failure stops it and leaves the file without rows.
//
// A walk in a known encoding decodes with it. A walk that assumes UTF-8
// tests every line it takes as it goes, through to the section's end even
// when the rows stop earlier, so that one pass both detects and decodes: it
// settles the file's encoding as "UTF-8", or as "UTF-8 BOM" when the first
// line opens with the mark, and stops at the first line that is not UTF-8,
// which leaves the section to be detected and walked again.
class SectionWalk {
public:
    enum class Decoding { AssumeUtf8, Known };

    SectionWalk(QIODevice* device, std::int64_t start, std::int64_t length, FileRows& file,
                const std::atomic<bool>* cancelFlag, Decoding decoding)
        : m_reader(device, length, start), m_file(file), m_cancelFlag(cancelFlag),
          m_decoder(file.encoding), m_testing(decoding == Decoding::AssumeUtf8),
          m_checkMark(decoding == Decoding::AssumeUtf8),
          m_collectTexts(file.noTextChanges || file.lineEndingOnly || file.whitespaceOnly)
    {
    }

    MaterializeResult run();
    // A line was not UTF-8: the walk's result is void and the section's
    // encoding must be detected, from the first line that is not ASCII.
    bool needsDetection() const { return m_notUtf8; }
    std::int64_t firstNonAscii() const { return m_firstNonAscii; }

private:
    enum class HunkEnd { Next, Stop, Cancelled, TooLarge, NotUtf8 };

    bool cancelRequested() const { return m_cancelFlag && m_cancelFlag->load(); }
    MaterializeResult walk();
    const PatchLineView* take();
    HunkEnd walkHunk(const char* data, qsizetype size);
    void reserveRows(std::int64_t oldCount, std::int64_t newCount);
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
    bool m_testing;            // lines are tested for UTF-8 as they are taken
    bool m_checkMark;          // the next line taken is the section's first
    bool m_notUtf8 = false;
    bool m_lineAscii = false;  // the line taken last holds only ASCII
    std::int64_t m_firstNonAscii = -1;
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

// Every line of the section passes here once, in order.
const PatchLineView* SectionWalk::take()
{
    const PatchLineView* line = m_reader.nextView();
    if (!line)
        return nullptr;
    m_lineAscii = isAscii(line->data, line->length);
    if (m_checkMark) {
        m_checkMark = false;
        if (startsWithUtf8Bom(line->data, line->length)) {
            m_file.encoding = QString::fromLatin1(kEncodingUtf8Bom);
            m_testing = false;
        }
    }
    if (m_testing && !m_lineAscii) {
        if (m_firstNonAscii < 0)
            m_firstNonAscii = line->offset;
        if (!line->bytes().isValidUtf8()) {
            m_notUtf8 = true;
            m_testing = false;
        }
    }
    return line;
}

MaterializeResult SectionWalk::run()
{
    const MaterializeResult result = walk();
    if (result.cancelled || !m_testing)
        return result;
    // The rows may stop before the section ends; the lines after them still
    // decide the encoding.
    while (take()) {
        if (cancelRequested())
            return cancelled();
        if (m_notUtf8)
            break;
    }
    return result;
}

MaterializeResult SectionWalk::walk()
{
    const PatchLineView* line = take();
    while (line && !m_stopped) {
        if (cancelRequested())
            return cancelled();
        if (m_notUtf8)
            return m_result;
        const char* data = line->data;
        const qsizetype size = withoutCr(data, line->length);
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
            case HunkEnd::NotUtf8:
                return m_result;
            case HunkEnd::TooLarge:
                m_result.ok = true;
                return m_result;
            }
        }
        // A header that ended the previous hunk is still pending in the
        // reader, so it comes back here as the next line.
        if (!m_stopped)
            line = take();
    }
    if (cancelRequested())
        return cancelled();
    // The walk has to reach the end of the section: a patch that shrank
    // after the check ends early without any read error, and a hunk it cut
    // short is a symptom of that, not a fault of the patch.
    if (m_reader.failed() || (m_reader.position() < m_reader.limit() && !m_reader.peekView()))
        fail(kIncomplete);
    m_result.ok = !m_file.truncated && !m_file.parseFailed;
    if (m_result.ok) {
        squeezeSlack(m_file.rows);
        squeezeSlack(m_file.spans);
    }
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
    reserveRows(header.oldCount, header.newCount);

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
        if (m_notUtf8)
            return HunkEnd::NotUtf8;
        const PatchLineView* next = m_reader.peekView();
        if (!next)
            break;
        const qsizetype n = withoutCr(next->data, next->length);
        if (isNoNewlineMarker(next->data, static_cast<std::size_t>(n))) {
            if (lastRow < 0) {
                hunkOk = false;
                break;
            }
            m_file.rows[lastRow].noNewlineAtEnd = true;
            take();
            continue;
        }
        // The next hunk's header stays in the reader for the outer walk.
        if (looksLikeHunkHeader(next->data, static_cast<std::size_t>(n)))
            break;
        const char sign = n == 0 ? ' ' : next->data[0];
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
        const PatchLineView* taken = take();
        if (m_notUtf8)
            return HunkEnd::NotUtf8;
        const char* line = taken->data;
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
        // The sign and a carriage return are ASCII: the body is as ASCII as the line.
        const bool ascii = m_lineAscii;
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
        DiffRowKind kind = DiffRowKind::Added;
        std::int32_t oldLine = 0;
        std::int32_t newLine = 0;
        if (sign == ' ') {
            kind = DiffRowKind::Context;
            oldLine = static_cast<std::int32_t>(nextOld++);
            newLine = static_cast<std::int32_t>(nextNew++);
            --oldRemaining;
            --newRemaining;
            flushPairs();
        } else if (sign == '-') {
            kind = DiffRowKind::Removed;
            if (!m_pendingAdded.empty())
                flushPairs();
            oldLine = static_cast<std::int32_t>(nextOld++);
            --oldRemaining;
        } else {
            newLine = static_cast<std::int32_t>(nextNew++);
            --newRemaining;
        }
        // Built where it is kept: the pairs are flushed, nothing else holds a row.
        DiffRow& row = m_file.rows.emplaceBack();
        row.kind = kind;
        row.oldLine = oldLine;
        row.newLine = newLine;
        row.text = std::move(text);
        const auto units = static_cast<std::int32_t>(row.text.size());
        m_file.longestLine = std::max(m_file.longestLine, units);
        // An ASCII text without a tab is as wide as it is long.
        const bool plainWidth = ascii && !std::memchr(body, '\t', static_cast<std::size_t>(textSize));
        m_file.widestLine = std::max(m_file.widestLine, plainWidth ? units : displayWidth(row.text));

        if (m_collectTexts) {
            // The body exactly as the scan compared it, carriage return kept.
            const QByteArray raw = n == 0 ? QByteArray() : QByteArray(line + 1, taken->length - 1);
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
            const PatchLineView* after = m_reader.peekView();
            if (after && isNoNewlineMarker(after->data, static_cast<std::size_t>(after->length))) {
                m_file.rows[lastRow].noNewlineAtEnd = true;
                take();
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

// Room for the rows a hunk declares, and for a span on each row that can
// be paired, as far as the limits and the bytes left in the section allow
// (every row takes at least one byte), so that a large hunk is not copied
// as it grows.
void SectionWalk::reserveRows(std::int64_t oldCount, std::int64_t newCount)
{
    const std::int64_t bytesLeft = m_reader.limit() - m_reader.position();
    const std::int64_t have = m_file.rows.size();
    reserveGrowing(m_file.rows, have + std::min({oldCount + newCount, bytesLeft, kMaxRows - have}));
    const std::int64_t paired = 2 * std::min(oldCount, newCount);
    reserveGrowing(m_file.spans, m_file.spans.size() + std::min({paired, bytesLeft, kMaxChangedRows}));
}

void SectionWalk::flushPairs()
{
    const std::size_t pairs = std::min(m_pendingRemoved.size(), m_pendingAdded.size());
    for (std::size_t i = 0; i < pairs; ++i)
        compareRowPair(m_file, m_pendingRemoved[i], m_pendingAdded[i], &m_budget);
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
    const WalkSeed seed(*file);
    // Most sections are UTF-8 (ASCII is): one pass detects and decodes.
    file->encoding = QString::fromLatin1(kEncodingUtf8);
    SectionWalk assumed(device, start, length, *file, cancelFlag, SectionWalk::Decoding::AssumeUtf8);
    result = assumed.run();
    if (result.cancelled || !assumed.needsDetection())
        return result;

    // Another encoding: the lines before the first that is not ASCII read
    // the same in every candidate, so detection starts there, and the walk
    // starts again from the section's first byte.
    seed.restore(*file);
    const auto couldNotRead = [&] {
        file->truncated = true;
        file->parseFailed = true;
        MaterializeResult failed;
        failed.message = QString::fromLatin1(kCouldNotRead);
        return failed;
    };
    const std::int64_t from = assumed.firstNonAscii();
    if (!device->seek(from))
        return couldNotRead();
    bool detectionCancelled = false;
    file->encoding = detectLinesEncoding(device, start + length - from, cancelFlag, &detectionCancelled);
    if (detectionCancelled) {
        MaterializeResult cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    if (!device->seek(start))
        return couldNotRead();
    return SectionWalk(device, start, length, *file, cancelFlag, SectionWalk::Decoding::Known).run();
}

}  // namespace patch
