// The section walk: the lines it takes, the walk between hunks and in them
// and on to the section's end, the rows that hunk lines become, the pairs
// for the inline diff and the checks of the scan's verdicts.

#include "materialize/sectionwalk.h"

#include "materialize/limits.h"
#include "scan/bytes.h"
#include "scan/displaytext.h"
#include "scan/encoding.h"
#include "scan/hunkheader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace patch {

namespace {

constexpr char kHeaderUnreadable[] = "A hunk header could not be read";
constexpr char kCountsMismatch[] = "A hunk did not match its declared line counts";
constexpr char kOverlap[] = "A hunk overlaps the previous hunk";
constexpr char kContinuesPastCounts[] = "A hunk body continues past its declared line counts";
constexpr char kIncomplete[] = "The file could not be read completely";
constexpr char kTooLarge[] = "This file is too large to render inline";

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

// A header line is one row of the view however long it is: past a length no
// real heading reaches only its start is decoded, and the text ends in "…".
// Four bytes per character is the most any of the encodings takes.
QString decodedHeading(const char* data, qsizetype size, const QString& encoding)
{
    const qsizetype prefix = std::min<qsizetype>(size, 4 * (kMaxLabelChars + 1));
    return cutText(decodeText(QByteArray::fromRawData(data, prefix), encoding));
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

}  // namespace

void clearMaterialized(FileRows& file)
{
    file.rows.clear();
    file.hunks.clear();
    file.spans.clear();
    file.invisibleChanges.clear();
    file.longestLine = 0;
    file.widestLine = 0;
}

const PatchLineView* SectionWalk::peek()
{
    const PatchLineView* line = m_reader.peekView();
    if (!line || !m_coloured)
        return line;
    m_peekedPlain = m_peekedStripper.strip(*line);
    return &m_peekedPlain;
}

// Every line of the section passes here once, in order.
const PatchLineView* SectionWalk::take()
{
    const PatchLineView* line = m_reader.nextView();
    if (!line)
        return nullptr;
    if (m_coloured) {
        m_takenPlain = m_takenStripper.strip(*line);
        line = &m_takenPlain;
    }
    if (m_test.see(*line))
        m_file.encoding = QString::fromLatin1(kEncodingUtf8Bom);
    return line;
}

MaterializeResult SectionWalk::run()
{
    const MaterializeResult result = walk();
    if (result.cancelled || !m_test.testing)
        return result;
    // The rows may stop before the section ends; the lines after them still
    // decide the encoding.
    while (take()) {
        if (cancelRequested())
            return cancelled();
        if (m_test.notUtf8)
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
        if (m_test.notUtf8)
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
    m_result.digested = m_result.ok;
    m_result.contentDigest = m_result.ok ? m_digest.value() : 0;
    if (m_result.ok) {
        squeezeSlack(m_file.rows);
        squeezeSlack(m_file.spans);
    }
    return m_result;
}

// A hunk: its header opens it, each line it declares passes through
// hunkLine and, when it is a row, appendRow; closeHunk checks what was read
// against the header and the previous hunk.
SectionWalk::HunkEnd SectionWalk::walkHunk(const char* data, qsizetype size)
{
    const HunkHeader header = parseHunkHeader(data, static_cast<std::size_t>(size));
    if (!header.ok || (header.oldCount == 0 && header.newCount == 0)) {
        fail(kHeaderUnreadable);
        return HunkEnd::Stop;
    }
    OpenHunk open = openHunk(header, data, size);
    HunkLine step = hunkLine(open);
    while (step == HunkLine::Read)
        step = hunkLine(open);
    if (step == HunkLine::Cancelled)
        return HunkEnd::Cancelled;
    if (step == HunkLine::NotUtf8)
        return HunkEnd::NotUtf8;
    flushPairs();
    return closeHunk(open);
}

// The hunk's record from its header, and room for the rows it declares.
SectionWalk::OpenHunk SectionWalk::openHunk(const HunkHeader& header, const char* data, qsizetype size)
{
    OpenHunk open;
    DiffHunk& hunk = open.hunk;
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

    open.oldRemaining = header.oldCount;
    open.newRemaining = header.newCount;
    open.nextOld = header.oldCount >= 1 ? header.oldStart : 0;
    open.nextNew = header.newCount >= 1 ? header.newStart : 0;
    m_pendingRemoved.clear();
    m_pendingAdded.clear();
    m_carriageReturns.clear();
    m_oldTexts.clear();
    m_newTexts.clear();
    return open;
}

// One line of the hunk: a no-newline marker, or a row within the counts
// and the limits. Anything else ends the hunk, which closeHunk judges.
SectionWalk::HunkLine SectionWalk::hunkLine(OpenHunk& open)
{
    if (cancelRequested())
        return HunkLine::Cancelled;
    if (m_test.notUtf8)
        return HunkLine::NotUtf8;
    const PatchLineView* next = peek();
    if (!next)
        return HunkLine::End;
    const qsizetype n = withoutCr(next->data, next->length);
    if (isNoNewlineMarker(next->data, static_cast<std::size_t>(n))) {
        if (open.lastRow < 0) {
            open.hunkOk = false;
            return HunkLine::End;
        }
        m_file.rows[open.lastRow].noNewlineAtEnd = true;
        m_digest.noNewline();
        take();
        return HunkLine::Read;
    }
    // The next hunk's header stays in the reader for the outer walk.
    if (looksLikeHunkHeader(next->data, static_cast<std::size_t>(n)))
        return HunkLine::End;
    const char sign = n == 0 ? ' ' : next->data[0];
    if (sign != ' ' && sign != '+' && sign != '-') {
        open.hunkOk = false;
        return HunkLine::End;
    }
    const bool takesOld = sign != '+';
    const bool takesNew = sign != '-';
    if ((takesOld && open.oldRemaining < 1) || (takesNew && open.newRemaining < 1)) {
        open.hunkOk = false;
        return HunkLine::End;
    }
    const PatchLineView* taken = take();
    if (m_test.notUtf8)
        return HunkLine::NotUtf8;
    const char* line = taken->data;
    const char* body = n == 0 ? line : line + 1;
    const qsizetype bodySize = n == 0 ? 0 : n - 1;
    const qsizetype textSize = withoutCr(body, bodySize);

    // Limits: a row over them is not stored and the file shows a note.
    const bool changed = sign != ' ';
    if (m_file.rows.size() >= kMaxRows || (changed && m_changedRows >= kMaxChangedRows)
        || m_textBytes + 2 * m_decoder.minimumUnits(textSize) > kMaxRowTextBytes) {
        open.tooLarge = true;
        return HunkLine::End;
    }
    // The sign and a carriage return are ASCII: the body is as ASCII as the line.
    const bool ascii = m_test.lineAscii;
    QString text = m_decoder.decode(body, textSize, ascii);
    if (m_textBytes + 2 * text.size() > kMaxRowTextBytes) {
        open.tooLarge = true;
        return HunkLine::End;
    }
    m_changedRows += changed ? 1 : 0;
    m_textBytes += 2 * text.size();

    if ((takesOld && open.nextOld > kMaxLineNumber) || (takesNew && open.nextNew > kMaxLineNumber)) {
        open.hunkOk = false;
        return HunkLine::End;
    }
    appendRow(open, sign, std::move(text), body, textSize, ascii);
    // The body exactly as the scan folded and compared it, carriage return kept.
    const qsizetype rawSize = n == 0 ? 0 : taken->length - 1;
    if (changed && rawSize > textSize)
        m_carriageReturns.push_back(open.lastRow);
    m_digest.line(sign, body, static_cast<std::size_t>(rawSize));
    if (m_collectTexts) {
        const QByteArray raw = QByteArray(body, rawSize);
        if (takesOld)
            m_oldTexts.append(raw);
        if (takesNew)
            m_newTexts.append(raw);
    }
    queuePair(sign, open.lastRow);

    if (open.oldRemaining == 0 && open.newRemaining == 0) {
        const PatchLineView* after = peek();
        if (after && isNoNewlineMarker(after->data, static_cast<std::size_t>(after->length))) {
            m_file.rows[open.lastRow].noNewlineAtEnd = true;
            m_digest.noNewline();
            take();
        }
        return HunkLine::End;
    }
    return HunkLine::Read;
}

// The row of one hunk line, numbered on the sides it takes, and the file's
// widths grown to it.
void SectionWalk::appendRow(OpenHunk& open, char sign, QString text, const char* body, qsizetype textSize,
                            bool ascii)
{
    DiffRowKind kind = DiffRowKind::Added;
    std::int32_t oldLine = 0;
    std::int32_t newLine = 0;
    if (sign == ' ') {
        kind = DiffRowKind::Context;
        oldLine = static_cast<std::int32_t>(open.nextOld++);
        newLine = static_cast<std::int32_t>(open.nextNew++);
        --open.oldRemaining;
        --open.newRemaining;
        flushPairs();
    } else if (sign == '-') {
        kind = DiffRowKind::Removed;
        if (!m_pendingAdded.empty())
            flushPairs();
        oldLine = static_cast<std::int32_t>(open.nextOld++);
        --open.oldRemaining;
    } else {
        newLine = static_cast<std::int32_t>(open.nextNew++);
        --open.newRemaining;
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
    open.lastRow = static_cast<std::int32_t>(m_file.rows.size() - 1);
}

// What was read of the hunk against its header and the previous hunk; a
// hunk that passes joins the file and its lines re-check the verdicts.
SectionWalk::HunkEnd SectionWalk::closeHunk(OpenHunk& open)
{
    if (open.tooLarge) {
        m_file.note = QString::fromLatin1(kTooLarge);
        clearMaterialized(m_file);
        m_file.parseFailed = false;
        return HunkEnd::TooLarge;
    }
    DiffHunk& hunk = open.hunk;
    hunk.endRow = static_cast<std::int32_t>(m_file.rows.size());
    if (!open.hunkOk || open.oldRemaining != 0 || open.newRemaining != 0) {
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
    m_digest.endHunk();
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

// A removed or added row waits for its partner on the other side; a run
// of removed rows pairs with the run of added rows right after it.
void SectionWalk::queuePair(char sign, std::int32_t row)
{
    if (sign == '-')
        m_pendingRemoved.push_back(row);
    else if (sign == '+')
        m_pendingAdded.push_back(row);
}

void SectionWalk::flushPairs()
{
    const std::size_t pairs = std::min(m_pendingRemoved.size(), m_pendingAdded.size());
    const qsizetype marked = m_file.invisibleChanges.size();
    for (std::size_t i = 0; i < pairs; ++i) {
        compareRowPair(m_file, m_pendingRemoved[i], m_pendingAdded[i], &m_budget);
        noteInvisibleChange(m_pendingRemoved[i], m_pendingAdded[i]);
    }
    // The block's removed rows come before its added ones, and after every
    // row of earlier blocks: sorting the block's entries keeps all in order.
    std::sort(m_file.invisibleChanges.begin() + marked, m_file.invisibleChanges.end(),
              [](const InvisibleChange& a, const InvisibleChange& b) { return a.row < b.row; });
    m_pendingRemoved.clear();
    m_pendingAdded.clear();
    m_carriageReturns.clear();
}

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// The texts are the same once their spaces and tabs are left out. What
// both share at their ends is passed over first, in blocks, so that a long
// line changed in one word is not walked unit by unit.
bool sameButBlanks(const QString& a, const QString& b)
{
    constexpr qsizetype kBlock = 64;
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    qsizetype start = 0;
    const qsizetype shorter = std::min(a.size(), b.size());
    while (start + kBlock <= shorter && std::memcmp(x + start, y + start, kBlock * sizeof(QChar)) == 0)
        start += kBlock;
    while (start < shorter && x[start] == y[start])
        ++start;
    // Where they first differ, one of them has a blank or has ended: most
    // changed pairs stop here.
    if (start < shorter && !isBlank(x[start]) && !isBlank(y[start]))
        return false;
    qsizetype endA = a.size();
    qsizetype endB = b.size();
    while (endA - start >= kBlock && endB - start >= kBlock
           && std::memcmp(x + endA - kBlock, y + endB - kBlock, kBlock * sizeof(QChar)) == 0) {
        endA -= kBlock;
        endB -= kBlock;
    }
    while (endA > start && endB > start && x[endA - 1] == y[endB - 1]) {
        --endA;
        --endB;
    }
    qsizetype i = start;
    qsizetype j = start;
    for (;;) {
        while (i < endA && isBlank(a.at(i)))
            ++i;
        while (j < endB && isBlank(b.at(j)))
            ++j;
        if (i == endA || j == endB)
            return i == endA && j == endB;
        if (a.at(i++) != b.at(j++))
            return false;
    }
}

}  // namespace

// A pair that differs only in whitespace or only in its line ending shows
// no difference as plain text: its rows are noted to be drawn with marks.
void SectionWalk::noteInvisibleChange(std::int32_t removed, std::int32_t added)
{
    const QString& a = m_file.rows.at(removed).text;
    const QString& b = m_file.rows.at(added).text;
    const auto endsInCr = [&](std::int32_t row) {
        return std::binary_search(m_carriageReturns.cbegin(), m_carriageReturns.cend(), row);
    };
    const bool crA = endsInCr(removed);
    const bool crB = endsInCr(added);
    const bool same = a == b;
    if (same ? crA == crB : !sameButBlanks(a, b))
        return;
    for (const auto& [row, cr] : {std::pair(removed, crA), std::pair(added, crB)}) {
        InvisibleChange change;
        change.row = row;
        change.whitespace = !same;
        change.carriageReturn = cr && crA != crB;
        if (change.whitespace || change.carriageReturn)
            m_file.invisibleChanges.append(change);
    }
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

}  // namespace patch
