#include "materialize/sectiondigest.h"

#include "scan/bytes.h"
#include "scan/contentdigest.h"
#include "scan/hunkheader.h"

#include <limits>

namespace patch {

namespace {

// One line of the section: its bytes without the line feed, and the same
// without one trailing carriage return, which the rules look at.
struct SectionLine {
    QByteArrayView raw;
    QByteArrayView bare;
};

class LineSplitter {
public:
    explicit LineSplitter(QByteArrayView bytes) : m_bytes(bytes) {}
    bool next(SectionLine& line)
    {
        if (m_at >= m_bytes.size())
            return false;
        const qsizetype lf = m_bytes.indexOf('\n', m_at);
        const qsizetype end = lf < 0 ? m_bytes.size() : lf;
        line.raw = m_bytes.sliced(m_at, end - m_at);
        line.bare = withoutCr(line.raw);
        m_at = lf < 0 ? m_bytes.size() : lf + 1;
        return true;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

// The open hunk: the lines each side still declares, and the sides of the
// line read last (a no-newline marker belongs to them).
struct OpenHunk {
    std::int64_t oldLeft = 0;
    std::int64_t newLeft = 0;
    bool lastOld = false;
    bool lastNew = false;
};

bool opensHunk(QByteArrayView l, OpenHunk& open)
{
    if (!looksLikeHunkHeader(l.data(), static_cast<std::size_t>(l.size())))
        return false;
    const HunkHeader h = parseHunkHeader(l.data(), static_cast<std::size_t>(l.size()));
    constexpr std::int64_t kLastLine = std::numeric_limits<std::int32_t>::max();
    if (!h.ok || (h.oldCount < 1 && h.newCount < 1) || std::int64_t(h.oldStart) + h.oldCount - 1 > kLastLine
        || std::int64_t(h.newStart) + h.newCount - 1 > kLastLine)
        return false;
    open = OpenHunk{h.oldCount, h.newCount, false, false};
    return true;
}

}  // namespace

std::uint64_t sectionContentDigest(QByteArrayView section)
{
    ContentDigestBuilder digest;
    LineSplitter lines(section);
    SectionLine line;
    bool inHunk = false;
    OpenHunk open;
    bool pending = lines.next(line);
    while (pending) {
        const QByteArrayView l = line.bare;
        if (!inHunk) {
            inHunk = opensHunk(l, open);
            pending = lines.next(line);
            continue;
        }
        const char c = l.isEmpty() ? ' ' : l.front();
        if (c == '\\' && isNoNewlineMarker(l.data(), static_cast<std::size_t>(l.size()))) {
            if (open.lastOld || open.lastNew)
                digest.noNewline();
            pending = lines.next(line);
            continue;
        }
        const bool oldSide = c == ' ' || c == '-';
        const bool newSide = c == ' ' || c == '+';
        if (!(oldSide || newSide) || (oldSide && open.oldLeft < 1) || (newSide && open.newLeft < 1)) {
            // The hunk ended early: dropped, and the line read again outside it.
            digest.dropHunk();
            inHunk = false;
            continue;
        }
        open.oldLeft -= oldSide;
        open.newLeft -= newSide;
        open.lastOld = oldSide;
        open.lastNew = newSide;
        const QByteArrayView text = l.isEmpty() ? QByteArrayView() : line.raw.sliced(1);
        digest.line(c, text.data(), static_cast<std::size_t>(text.size()));
        pending = lines.next(line);
        if (open.oldLeft == 0 && open.newLeft == 0) {
            if (pending && isNoNewlineMarker(line.raw.data(), static_cast<std::size_t>(line.raw.size()))) {
                digest.noNewline();
                pending = lines.next(line);
            }
            digest.endHunk();
            inHunk = false;
        }
    }
    if (inHunk)
        digest.dropHunk();
    return digest.value();
}

}  // namespace patch
