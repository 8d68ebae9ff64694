// One section's hunk lines searched: the walk mirrors SectionWalk's outer
// and hunk walks without building rows.

#include "search/sectionsearch.h"

#include "materialize/rowtext.h"
#include "materialize/sectionfile.h"
#include "materialize/utf8linetest.h"
#include "scan/ansistrip.h"
#include "scan/bytes.h"
#include "scan/contentdigest.h"
#include "scan/encoding.h"
#include "scan/hunkheader.h"
#include "scan/linereader.h"
#include "search/windowlines.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace patch {

namespace {

// `Lines` is PatchLineReader (a section read from its device) or
// WindowLines (a section in the bytes its thread read last).
template <class Lines>
class HunkLineSearch {
public:
    HunkLineSearch(Lines& lines, const FindJob& job, int fileIndex, const QString& encoding, bool testing,
                   const std::atomic<bool>* cancelFlag, std::atomic<std::int64_t>& budget)
        : m_reader(lines), m_job(job), m_fileIndex(fileIndex), m_decoder(encoding),
          m_test(testing), m_cancelFlag(cancelFlag), m_budget(budget)
    {
    }

    void run(SectionFound& out);
    bool notUtf8() const { return m_test.notUtf8; }
    std::int64_t firstNonAscii() const { return m_test.firstNonAscii; }
    std::uint64_t digest() const { return m_digest.value(); }

private:
    bool cancelled() const { return m_cancelFlag && m_cancelFlag->load(std::memory_order_relaxed); }
    const PatchLineView* take();
    const PatchLineView* peek();
    bool walkHunk(const char* data, qsizetype size);  // false: the section is refused
    void searchLine(const char* body, qsizetype size, bool ascii);

    Lines& m_reader;
    const FindJob& m_job;
    int m_fileIndex;
    RowTextDecoder m_decoder;
    ColourStripper m_takenStripper;
    ColourStripper m_peekedStripper;
    PatchLineView m_takenPlain;
    PatchLineView m_peekedPlain;
    Utf8LineTest m_test;
    const std::atomic<bool>* m_cancelFlag;
    std::atomic<std::int64_t>& m_budget;
    ContentDigestBuilder m_digest;
    SectionFound* m_out = nullptr;
    std::int32_t m_row = 0;
    std::int32_t m_hunk = 0;
    std::int64_t m_prevOldEnd = -1;
    std::int64_t m_prevNewEnd = -1;
    bool m_sawHunk = false;
    bool m_inProperties = false;
};

template <class Lines>
const PatchLineView* HunkLineSearch<Lines>::peek()
{
    const PatchLineView* line = m_reader.peekView();
    if (!line || !m_job.coloured)
        return line;
    m_peekedPlain = m_peekedStripper.strip(*line);
    return &m_peekedPlain;
}

template <class Lines>
const PatchLineView* HunkLineSearch<Lines>::take()
{
    const PatchLineView* line = m_reader.nextView();
    if (!line)
        return nullptr;
    if (m_job.coloured) {
        m_takenPlain = m_takenStripper.strip(*line);
        line = &m_takenPlain;
    }
    m_test.see(*line);
    return line;
}

template <class Lines>
void HunkLineSearch<Lines>::searchLine(const char* body, qsizetype size, bool ascii)
{
    SectionFound& out = *m_out;
    const auto keep = [&](qsizetype start, qsizetype length) {
        if (!takeFromBudget(m_budget))
            return;
        out.matches.push_back({m_fileIndex, -1, m_hunk, m_row, static_cast<std::int32_t>(start),
                               static_cast<std::int32_t>(length)});
    };
    if (ascii)
        out.count += m_job.query.findInAscii(body, size, keep);
    else
        out.count += m_job.query.findIn(m_decoder.decode(body, size, false), keep);
}

template <class Lines>
bool HunkLineSearch<Lines>::walkHunk(const char* data, qsizetype size)
{
    const HunkHeader header = parseHunkHeader(data, static_cast<std::size_t>(size));
    if (!header.ok || (header.oldCount == 0 && header.newCount == 0))
        return false;
    std::int64_t oldRemaining = header.oldCount;
    std::int64_t newRemaining = header.newCount;
    bool anyRow = false;
    for (;;) {
        if (cancelled() || m_test.notUtf8)
            return true;
        const PatchLineView* next = peek();
        if (!next)
            break;
        const qsizetype n = withoutCr(next->data, next->length);
        if (isNoNewlineMarker(next->data, static_cast<std::size_t>(n))) {
            if (!anyRow)
                return false;
            m_digest.noNewline();
            take();
            continue;
        }
        if (looksLikeHunkHeader(next->data, static_cast<std::size_t>(n)))
            break;
        const char sign = n == 0 ? ' ' : next->data[0];
        if (sign != ' ' && sign != '+' && sign != '-')
            break;
        const bool takesOld = sign != '+';
        const bool takesNew = sign != '-';
        if ((takesOld && oldRemaining < 1) || (takesNew && newRemaining < 1))
            break;
        const PatchLineView* taken = take();
        if (m_test.notUtf8)
            return true;
        const char* body = n == 0 ? taken->data : taken->data + 1;
        const qsizetype bodySize = n == 0 ? 0 : n - 1;
        searchLine(body, withoutCr(body, bodySize), m_test.lineAscii);
        const qsizetype rawSize = n == 0 ? 0 : taken->length - 1;
        m_digest.line(sign, body, static_cast<std::size_t>(rawSize));
        ++m_row;
        anyRow = true;
        oldRemaining -= takesOld ? 1 : 0;
        newRemaining -= takesNew ? 1 : 0;
        if (oldRemaining == 0 && newRemaining == 0) {
            const PatchLineView* after = peek();
            if (after && isNoNewlineMarker(after->data, static_cast<std::size_t>(after->length))) {
                m_digest.noNewline();
                take();
            }
            break;
        }
    }
    if (oldRemaining != 0 || newRemaining != 0)
        return false;
    if (header.oldStart < m_prevOldEnd || header.newStart < m_prevNewEnd)
        return false;
    m_prevOldEnd = std::int64_t(header.oldStart) + header.oldCount;
    m_prevNewEnd = std::int64_t(header.newStart) + header.newCount;
    m_digest.endHunk();
    ++m_hunk;
    m_sawHunk = true;
    return true;
}

template <class Lines>
void HunkLineSearch<Lines>::run(SectionFound& out)
{
    m_out = &out;
    const PatchLineView* line = take();
    while (line) {
        if (cancelled()) {
            out.cancelled = true;
            return;
        }
        if (m_test.notUtf8)
            return;
        const qsizetype size = withoutCr(line->data, line->length);
        if (!looksLikeHunkHeader(line->data, static_cast<std::size_t>(size))) {
            if (startsWithText(QByteArrayView(line->data, size), kPropertyChanges))
                m_inProperties = true;
            else if (m_sawHunk && !m_inProperties && isStrayChangeLine(line->data, static_cast<std::size_t>(size)))
                out.refused = true;
        } else if (!walkHunk(line->data, size)) {
            out.refused = true;
        }
        if (out.refused || m_test.notUtf8)
            break;
        line = take();
    }
    if (cancelled()) {
        out.cancelled = true;
        return;
    }
    // As the rows job: the lines after a refusal still settle the encoding.
    while (m_test.testing && !m_test.notUtf8 && take()) {
    }
    if (m_test.notUtf8)
        return;
    if (m_reader.failed() || (m_reader.position() < m_reader.limit() && !m_reader.peekView()))
        out.changed = true;
}

constexpr qsizetype kPrefilterChunk = 1024 * 1024;

// Whether the section's bytes may hold a match: read in chunks that
// overlap by the key's length less one, so a match across a chunk's end is
// seen. Not asked of a coloured patch, whose sequences may split a word.
// The device is left at `start`; false when it cannot be read (the walk
// then reads it and tells what went wrong).
bool sectionMayMatch(QIODevice* device, std::int64_t start, std::int64_t length, const FindQuery& query)
{
    const qsizetype overlap = query.keyBytes() - 1;
    thread_local QByteArray buffer;
    if (buffer.size() < kPrefilterChunk + overlap)
        buffer = QByteArray(kPrefilterChunk + overlap, Qt::Uninitialized);
    qsizetype held = 0;
    std::int64_t remaining = length;
    bool may = false;
    while (remaining > 0 && !may) {
        const qsizetype want = static_cast<qsizetype>(std::min<std::int64_t>(remaining, kPrefilterChunk));
        const qint64 got = device->read(buffer.data() + held, want);
        if (got <= 0) {
            may = true;
            break;
        }
        remaining -= got;
        held += static_cast<qsizetype>(got);
        may = query.mayMatchBytes(buffer.constData(), held);
        const qsizetype keep = std::min(held, overlap);
        std::memmove(buffer.data(), buffer.constData() + held - keep, static_cast<std::size_t>(keep));
        held = keep;
    }
    if (!device->seek(start))
        return true;
    return may;
}

// What is left of a section's search once its lines are walked: matches
// are kept only when the lines fold to the scan's digest and the patch is
// still the one scanned.
void settle(SectionFound& found, std::uint64_t digest, const FindSection& section, const OpenedSection& patch,
            std::atomic<std::int64_t>& budget)
{
    if (!found.refused && digest != section.contentDigest)
        found.changed = true;
    if (!patch.unchangedSinceOpened())
        found.changed = true;
    if (found.changed || found.refused) {
        budget.fetch_add(static_cast<std::int64_t>(found.matches.size()), std::memory_order_relaxed);
        found.matches.clear();
        found.count = 0;
    }
}

// The section read from its device, positioned at its first byte, with
// the prefilter unless `filtered` (its bytes were already looked at).
SectionFound searchFromDevice(const FindJob& job, int fileIndex, const std::atomic<bool>* cancelFlag,
                              std::atomic<std::int64_t>& budget, OpenedSection& patch, bool filtered)
{
    SectionFound found;
    const FindSection& section = job.sections.at(static_cast<std::size_t>(fileIndex));
    QIODevice* device = patch.device();
    const std::int64_t start = device->pos();
    const std::int64_t length = std::max<std::int64_t>(0, section.end - section.start);
    const bool declared = !section.part.charset.isEmpty();
    const QString assumed = declared ? section.part.charset : QString::fromLatin1(kEncodingUtf8);
    // A section that cannot hold a match is not walked: what the walk would
    // read is what the prefilter read, so only the stamp is left to check.
    if (!filtered && !job.coloured && job.query.hasAsciiKey() && !sectionMayMatch(device, start, length, job.query)) {
        found.changed = !patch.unchangedSinceOpened();
        return found;
    }
    std::uint64_t digest = 0;
    {
        PatchLineReader lines(device, length, start);
        HunkLineSearch<PatchLineReader> walk(lines, job, fileIndex, assumed, !declared, cancelFlag, budget);
        walk.run(found);
        digest = walk.digest();
        if (walk.notUtf8()) {
            // Kept matches are given back to the budget and searched again.
            budget.fetch_add(static_cast<std::int64_t>(found.matches.size()), std::memory_order_relaxed);
            found = SectionFound();
            bool detectionCancelled = false;
            QString encoding;
            if (device->seek(walk.firstNonAscii()))
                encoding = detectLinesEncoding(device, start + length - walk.firstNonAscii(), cancelFlag,
                                               &detectionCancelled);
            if (detectionCancelled || !device->seek(start)) {
                found.cancelled = detectionCancelled;
                found.changed = !detectionCancelled;
                return found;
            }
            PatchLineReader again(device, length, start);
            HunkLineSearch<PatchLineReader> decoded(again, job, fileIndex, encoding, false, cancelFlag, budget);
            decoded.run(found);
            digest = decoded.digest();
        }
    }
    if (found.cancelled)
        return found;
    settle(found, digest, section, patch, budget);
    return found;
}

}  // namespace

SectionFound searchSection(const FindJob& job, int fileIndex, const std::atomic<bool>* cancelFlag,
                           std::atomic<std::int64_t>& budget, OpenedSection& plain)
{
    SectionFound found;
    const FindSection& section = job.sections.at(static_cast<std::size_t>(fileIndex));
    OpenedSection encoded;
    const bool inPart = section.part.isEncoded();
    OpenedSection& patch = inPart ? encoded : plain;
    const bool reused = !inPart && plain.file.isOpen();
    const SectionOpen opened = reused
        ? (plain.file.seek(section.start) ? SectionOpen::Opened : SectionOpen::Unseekable)
        : openSection(job.patchPath, job.scanned, {section.start, section.part}, patch);
    if (opened != SectionOpen::Opened) {
        found.changed = true;
        return found;
    }
    return searchFromDevice(job, fileIndex, cancelFlag, budget, patch, false);
}

SectionFound searchSectionInWindow(const FindJob& job, int fileIndex, const std::atomic<bool>* cancelFlag,
                                   std::atomic<std::int64_t>& budget, OpenedSection& plain, const PatchWindow& window)
{
    const FindSection& section = job.sections.at(static_cast<std::size_t>(fileIndex));
    const std::int64_t length = std::max<std::int64_t>(0, section.end - section.start);
    const char* bytes = window.bytes.constData() + (section.start - window.start);
    SectionFound found;
    // The window was read while the patch was the one scanned: a section
    // that cannot hold a match has nothing more to check.
    if (!job.coloured && job.query.hasAsciiKey() && !job.query.mayMatchBytes(bytes, static_cast<qsizetype>(length)))
        return found;
    const bool declared = !section.part.charset.isEmpty();
    const QString assumed = declared ? section.part.charset : QString::fromLatin1(kEncodingUtf8);
    WindowLines lines(bytes, length, section.start);
    HunkLineSearch<WindowLines> walk(lines, job, fileIndex, assumed, !declared, cancelFlag, budget);
    walk.run(found);
    if (found.cancelled)
        return found;
    if (walk.notUtf8()) {
        // Detection reads from the device, as the rows job's does; the
        // section is then walked from there in the encoding it settles on.
        budget.fetch_add(static_cast<std::int64_t>(found.matches.size()), std::memory_order_relaxed);
        if (!plain.file.seek(section.start)) {
            SectionFound unread;
            unread.changed = true;
            return unread;
        }
        return searchFromDevice(job, fileIndex, cancelFlag, budget, plain, true);
    }
    settle(found, walk.digest(), section, plain, budget);
    return found;
}

}  // namespace patch
