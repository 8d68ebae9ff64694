#include "materialize/sectiondigest.h"

#include "scan/bytes.h"
#include "scan/contentdigest.h"
#include "scan/hunkheader.h"

#include <limits>

namespace patch {

namespace {

// The section's lines: each one's bytes without the line feed.
class LineSplitter {
public:
    explicit LineSplitter(QByteArrayView bytes) : m_bytes(bytes) {}
    // The next line, or false at the end.
    bool next(QByteArrayView& line)
    {
        if (m_at >= m_bytes.size())
            return false;
        const qsizetype lf = m_bytes.indexOf('\n', m_at);
        const qsizetype end = lf < 0 ? m_bytes.size() : lf;
        line = m_bytes.sliced(m_at, end - m_at);
        m_at = lf < 0 ? m_bytes.size() : lf + 1;
        return true;
    }
    // The next line without taking it.
    bool peek(QByteArrayView& line) const
    {
        LineSplitter ahead = *this;
        return ahead.next(line);
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

// The hunk a header opens: its declared counts, or none when the rows walk
// refuses the header (it does not read, it declares no line, a last line
// number does not fit 32 bits).
std::optional<HunkHeader> openedHunk(QByteArrayView l)
{
    const HunkHeader h = parseHunkHeader(l.data(), static_cast<std::size_t>(l.size()));
    constexpr std::int64_t kLastLine = std::numeric_limits<std::int32_t>::max();
    if (!h.ok || (h.oldCount == 0 && h.newCount == 0) || std::int64_t(h.oldStart) + h.oldCount - 1 > kLastLine
        || std::int64_t(h.newStart) + h.newCount - 1 > kLastLine)
        return std::nullopt;
    return h;
}

// One hunk's lines after its header, folded into `digest`; false when they
// do not fill its counts as the rows walk requires.
bool foldHunk(LineSplitter& lines, const HunkHeader& header, ContentDigestBuilder& digest)
{
    std::int64_t oldLeft = header.oldCount;
    std::int64_t newLeft = header.newCount;
    bool anyLine = false;
    QByteArrayView raw;
    while (oldLeft > 0 || newLeft > 0) {
        if (!lines.next(raw))
            return false;
        const QByteArrayView l = withoutCr(raw);
        if (isNoNewlineMarker(l.data(), static_cast<std::size_t>(l.size()))) {
            if (!anyLine)
                return false;
            digest.noNewline();
            continue;
        }
        const char sign = l.isEmpty() ? ' ' : l.front();
        const bool oldSide = sign == ' ' || sign == '-';
        const bool newSide = sign == ' ' || sign == '+';
        if (!(oldSide || newSide) || (oldSide && oldLeft < 1) || (newSide && newLeft < 1))
            return false;  // a header too ("@@" is no sign)
        oldLeft -= oldSide;
        newLeft -= newSide;
        anyLine = true;
        // The text after the sign, its carriage return kept; nothing for an empty line.
        const QByteArrayView text = l.isEmpty() ? QByteArrayView() : raw.sliced(1);
        digest.line(sign, text.data(), static_cast<std::size_t>(text.size()));
    }
    QByteArrayView after;
    if (lines.peek(after) && isNoNewlineMarker(after.data(), static_cast<std::size_t>(after.size()))) {
        lines.next(after);
        digest.noNewline();
    }
    digest.endHunk();
    return true;
}

}  // namespace

std::optional<std::uint64_t> sectionContentDigest(QByteArrayView section)
{
    ContentDigestBuilder digest;
    LineSplitter lines(section);
    bool sawHunk = false;
    bool inProperties = false;
    // Where the previous hunk ends on each side: the next may not begin before.
    std::int64_t oldEnd = 0;
    std::int64_t newEnd = 0;
    QByteArrayView raw;
    while (lines.next(raw)) {
        const QByteArrayView l = withoutCr(raw);
        if (looksLikeHunkHeader(l.data(), static_cast<std::size_t>(l.size()))) {
            const std::optional<HunkHeader> header = openedHunk(l);
            if (!header || !foldHunk(lines, *header, digest))
                return std::nullopt;
            if (sawHunk && (header->oldStart < oldEnd || header->newStart < newEnd))
                return std::nullopt;
            oldEnd = std::int64_t(header->oldStart) + header->oldCount;
            newEnd = std::int64_t(header->newStart) + header->newCount;
            sawHunk = true;
        } else if (startsWithText(l, kPropertyChanges)) {
            inProperties = true;
        } else if (sawHunk && !inProperties && isStrayChangeLine(l.data(), static_cast<std::size_t>(l.size()))) {
            return std::nullopt;
        }
    }
    return digest.value();
}

}  // namespace patch
