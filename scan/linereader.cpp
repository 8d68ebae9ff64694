#include "scan/linereader.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <utility>

namespace patch {

namespace {
constexpr std::size_t kChunk = 256 * 1024;

// Replaces `out` with `size` bytes, reusing its storage when it owns it alone.
void assignBytes(QByteArray& out, const char* data, std::size_t size)
{
    out.resize(static_cast<qsizetype>(size));
    if (size)
        std::memcpy(out.data(), data, size);
}

void appendBytes(QByteArray& out, const char* data, std::size_t size)
{
    if (size)
        out.append(data, static_cast<qsizetype>(size));
}
}  // namespace

PatchLineReader::PatchLineReader(QIODevice* device, std::int64_t length, std::int64_t start)
    : m_device(device), m_limit(start + std::max<std::int64_t>(0, length)), m_position(start),
      m_readPos(start)
{
}

bool PatchLineReader::next(PatchLine& out)
{
    if (m_hasPending) {
        m_hasPending = false;
        std::swap(out, m_pending);
        return true;
    }
    return readLine(out);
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
    if (!m_hasPending) {
        if (!readLine(m_pending))
            return nullptr;
        m_hasPending = true;
    }
    return &m_pending;
}

// Reads more bytes from the device, never past the limit. False when nothing
// more can be had.
bool PatchLineReader::fill()
{
    if (m_atEnd || !m_device || m_readPos >= m_limit)
        return false;
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_buffer.size() < m_end + kChunk)
        m_buffer.resize(m_end + kChunk);
    const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(kChunk), m_limit - m_readPos);
    const qint64 got = m_device->read(m_buffer.data() + m_end, want);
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

bool PatchLineReader::readLine(PatchLine& out)
{
    if (!m_device || m_position >= m_limit)
        return false;
    if (m_begin == m_end && !fill())
        return false;
    // Fast path: the whole line is already buffered.
    const char* start = m_buffer.data() + m_begin;
    const void* lf = std::memchr(start, '\n', m_end - m_begin);
    std::size_t taken = 0;
    bool newline = false;
    if (lf) {
        const std::size_t n = static_cast<const char*>(lf) - start;
        assignBytes(out.bytes, start, n);
        taken = n + 1;
        newline = true;
        m_begin += taken;
    } else {
        // A line longer than the buffered bytes: collect it piecewise.
        assignBytes(out.bytes, start, m_end - m_begin);
        taken = m_end - m_begin;
        m_begin = m_end;
        while (!newline && fill()) {
            const char* s = m_buffer.data() + m_begin;
            const void* f = std::memchr(s, '\n', m_end - m_begin);
            const std::size_t n = f ? static_cast<std::size_t>(static_cast<const char*>(f) - s) : m_end - m_begin;
            appendBytes(out.bytes, s, n);
            taken += n;
            m_begin += n;
            if (f) {
                ++taken;
                ++m_begin;
                newline = true;
            }
        }
    }
    out.offset = static_cast<std::int32_t>(m_position);
    out.length = static_cast<std::int32_t>(out.bytes.size());
    out.missingNewline = !newline;
    m_position += static_cast<std::int64_t>(taken);
    return true;
}

}  // namespace patch
