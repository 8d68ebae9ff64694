#include "scan/linereader.h"

#include <QIODevice>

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

const PatchLineView* PatchLineReader::nextView()
{
    if (m_hasPending) {
        m_hasPending = false;
        m_pendingCopied = false;
        m_current = m_pending;
        return &m_current;
    }
    return readLine(m_current) ? &m_current : nullptr;
}

const PatchLineView* PatchLineReader::peekView()
{
    if (!m_hasPending) {
        if (!readLine(m_pending))
            return nullptr;
        m_hasPending = true;
        m_pendingCopied = false;
    }
    return &m_pending;
}

void PatchLineReader::reserve(Buffer& b, std::size_t size, std::size_t keep)
{
    if (b.capacity >= size)
        return;
    // Not value-initialised: only the bytes read into it are ever touched.
    std::unique_ptr<char[]> grown(new char[size]);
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

bool PatchLineReader::readLine(PatchLineView& out)
{
    if (!m_device || m_position >= m_limit)
        return false;
    std::size_t searched = 0;  // bytes after m_begin known to hold no line feed
    const char* lf = nullptr;
    for (bool first = true;; first = false) {
        const std::size_t unread = m_end - m_begin;
        if (unread > searched) {
            const char* from = m_buffers[m_active].data.get() + m_begin + searched;
            lf = static_cast<const char*>(std::memchr(from, '\n', unread - searched));
            if (lf)
                break;
            searched = unread;
        }
        if (!fill(first))
            break;
    }
    const char* start = m_buffers[m_active].data.get() + m_begin;
    const std::size_t length = lf ? static_cast<std::size_t>(lf - start) : m_end - m_begin;
    const std::size_t taken = lf ? length + 1 : length;
    if (taken == 0)
        return false;
    m_begin += taken;
    out.offset = static_cast<std::int32_t>(m_position);
    out.length = static_cast<std::int32_t>(length);
    out.missingNewline = lf == nullptr;
    out.data = start;
    m_position += static_cast<std::int64_t>(taken);
    return true;
}

}  // namespace patch
