#include "scan/linereader.h"

#include <QIODevice>

#include "scan/widebytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace patch {

namespace {

// Replaces `out` with `size` bytes, reusing its storage when it owns it alone.
void assignBytes(QByteArray& out, const char* data, std::size_t size)
{
    out.resize(static_cast<qsizetype>(size));
    if (size)
        std::memcpy(out.data(), data, size);
}

void copyLine(const PatchLineView& view, PatchLine& out)
{
    out.offset = view.offset;
    out.length = view.length;
    out.missingNewline = view.missingNewline;
    assignBytes(out.bytes, view.data, static_cast<std::size_t>(view.length));
}

}  // namespace

PatchLineReader::PatchLineReader(QIODevice* device, std::int64_t length, std::int64_t start)
    : m_device(device), m_limit(start + std::max<std::int64_t>(0, length)), m_position(start),
      m_readPos(start)
{
}

PatchLineReader::~PatchLineReader() = default;

bool PatchLineReader::next(PatchLine& out)
{
    if (m_hasPending && m_pendingCopied) {
        m_hasPending = false;
        m_pendingCopied = false;
        std::swap(out, m_pendingLine);
        return true;
    }
    const PatchLineView* view = nextView();
    if (!view)
        return false;
    copyLine(*view, out);
    return true;
}

bool PatchLineReader::peek(PatchLine& out)
{
    const PatchLine* line = peekLine();
    if (!line)
        return false;
    out = *line;
    return true;
}

const PatchLine* PatchLineReader::peekLine()
{
    const PatchLineView* view = peekView();
    if (!view)
        return nullptr;
    if (!m_pendingCopied) {
        copyLine(*view, m_pendingLine);
        m_pendingCopied = true;
    }
    return &m_pendingLine;
}

const char* PatchLineReader::findLineFeed(const char* data, std::size_t size)
{
#ifdef QUILLMERE_SSE2
    // Most lines are short: look at the first 32 bytes in two loads, then at
    // the next 32, before calling out to the library's search.
    const __m128i lf = _mm_set1_epi8('\n');
    const auto feeds = [&](std::size_t at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 16));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, lf)))
            | static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, lf))) << 16;
    };
    for (std::size_t at = 0; at < 64; at += 32) {
        std::uint32_t bits = feeds(at);
        if (size < at + 32)
            bits &= (std::uint32_t(1) << (size - at)) - 1;
        if (bits)
            return data + at + lowestSetBit(bits);
        if (size <= at + 32)
            return nullptr;
    }
    return static_cast<const char*>(std::memchr(data + 64, '\n', size - 64));
#else
    return static_cast<const char*>(std::memchr(data, '\n', size));
#endif
}

void PatchLineReader::reserve(Buffer& b, std::size_t size, std::size_t keep)
{
    if (b.capacity >= size)
        return;
    // Not value-initialised: only the bytes read into it are ever touched,
    // and the slack after them, which is cleared once.
    std::unique_ptr<char[]> grown(new char[size + kSlack]);
    std::memset(grown.get() + size, 0, kSlack);
    if (keep)
        std::memcpy(grown.get(), b.data.get(), keep);
    b.data = std::move(grown);
    b.capacity = size;
}

// Reads more bytes from the device, never past the limit. False when nothing
// more can be had. The first refill while reading a line moves the line's
// start into the other buffer, so the line handed out before it stays valid;
// later refills of the same line grow that buffer, which holds nothing else.
bool PatchLineReader::fill(bool firstForLine)
{
    if (m_atEnd || !m_device || m_readPos >= m_limit)
        return false;
    const std::size_t remaining = static_cast<std::size_t>(m_limit - m_readPos);
    const std::size_t partial = m_end - m_begin;
    if (firstForLine) {
        Buffer& from = m_buffers[m_active];
        Buffer& to = m_buffers[1 - m_active];
        reserve(to, partial + std::min(kChunk, remaining), 0);
        if (partial)
            std::memcpy(to.data.get(), from.data.get() + m_begin, partial);
        m_active = 1 - m_active;
        m_begin = 0;
        m_end = partial;
    } else if (m_end == m_buffers[m_active].capacity) {
        reserve(m_buffers[m_active], m_end + std::min(std::max(m_end, kChunk), remaining), m_end);
    }
    Buffer& b = m_buffers[m_active];
    m_data = b.data.get();
    const std::size_t want = std::min(b.capacity - m_end, remaining);
    const qint64 got = m_device->read(b.data.get() + m_end, static_cast<qint64>(want));
    if (got <= 0) {
        m_atEnd = true;
        if (got < 0 || !m_device->atEnd())
            m_failed = true;
        return false;
    }
    m_end += static_cast<std::size_t>(got);
    m_readPos += got;
    return true;
}

bool PatchLineReader::readLineRefilling(PatchLineView& out)
{
    if (!m_device || m_position >= m_limit)
        return false;
    std::size_t searched = 0;  // bytes after m_begin known to hold no line feed
    const char* lf = nullptr;
    for (bool first = true;; first = false) {
        const std::size_t unread = m_end - m_begin;
        if (unread > searched) {
            const char* from = m_data + m_begin + searched;
            lf = static_cast<const char*>(std::memchr(from, '\n', unread - searched));
            if (lf)
                break;
            searched = unread;
        }
        if (!fill(first))
            break;
    }
    const char* start = m_data + m_begin;
    const std::size_t length = lf ? static_cast<std::size_t>(lf - start) : m_end - m_begin;
    if (!lf && length == 0)
        return false;
    take(out, start, length, lf != nullptr);
    return true;
}

}  // namespace patch
