#include "scan/ansistrip.h"

#include "scan/readexactly.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace patch {

namespace {

constexpr char kEscape = '\x1b';

}  // namespace

std::size_t colourSequenceLength(const char* data, std::size_t size)
{
    if (size < 3 || data[0] != kEscape || data[1] != '[')
        return 0;
    for (std::size_t i = 2; i < size; ++i) {
        const char c = data[i];
        if (c == 'm')
            return i + 1;
        if (!((c >= '0' && c <= '9') || c == ';' || c == ':'))
            return 0;
    }
    return 0;
}

namespace {

// What a coloured line of a diff begins with once its leading colour
// sequences are skipped: a header or hunk line of git or GNU diff, a commit
// line of git log, or the first column of a --graph drawing.
bool beginsColouredDiffLine(const char* data, std::size_t size)
{
    std::size_t at = 0;
    while (const std::size_t sequence = colourSequenceLength(data + at, size - at))
        at += sequence;
    if (at == 0)
        return false;
    const QByteArrayView rest(data + at, static_cast<qsizetype>(size - at));
    for (const char* start : {"diff ", "commit ", "--- ", "+++ ", "@@", "+", "-", "|", "*", "\\ "}) {
        if (rest.startsWith(start))
            return true;
    }
    return false;
}

}  // namespace

bool isColouredHead(QByteArrayView head)
{
    // A byte-order mark before the first line leaves it the first line.
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    const char* const begin = head.data();
    const char* const end = begin + head.size();
    for (const char* p = begin; p < end;) {
        const auto* escape = static_cast<const char*>(std::memchr(p, kEscape, static_cast<std::size_t>(end - p)));
        if (!escape)
            return false;
        if ((escape == begin || escape[-1] == '\n')
            && beginsColouredDiffLine(escape, static_cast<std::size_t>(end - escape)))
            return true;
        p = escape + 1;
    }
    return false;
}

bool isColouredPatch(QIODevice* device, std::int64_t size)
{
    if (!device || size <= 0)
        return false;
    QByteArray head;
    return peekExactly(device, std::min(size, kColourHeadBytes), head) && isColouredHead(head);
}

QByteArrayView ColourStripper::strip(QByteArrayView line)
{
    const char* data = line.data();
    const auto size = static_cast<std::size_t>(line.size());
    if (size == 0)
        return line;
    const auto* first = static_cast<const char*>(std::memchr(data, kEscape, size));
    if (!first)
        return line;
    if (m_capacity < size) {
        m_capacity = std::max(size, 2 * m_capacity);
        // As the reader's buffers: the wide loads of the hunk digests read
        // past a line's end.
        m_bytes = std::make_unique<char[]>(m_capacity + PatchLineReader::kSlack);
    }
    std::size_t kept = static_cast<std::size_t>(first - data);
    std::memcpy(m_bytes.get(), data, kept);
    for (std::size_t i = kept; i < size;) {
        const std::size_t sequence = data[i] == kEscape ? colourSequenceLength(data + i, size - i) : 0;
        if (sequence > 0) {
            i += sequence;
        } else {
            m_bytes[kept++] = data[i++];
        }
    }
    return QByteArrayView(m_bytes.get(), static_cast<qsizetype>(kept));
}

PatchLineView ColourStripper::strip(const PatchLineView& line)
{
    PatchLineView plain = line;
    const QByteArrayView bytes = strip(line.bytes());
    plain.data = bytes.data();
    plain.length = static_cast<std::int32_t>(bytes.size());
    plain.stripped += line.length - plain.length;
    return plain;
}

QByteArray withoutColourSequences(QByteArrayView text)
{
    // The stripper reads no line structure: a whole section strips as one.
    ColourStripper stripper;
    return stripper.strip(text).toByteArray();
}

}  // namespace patch
