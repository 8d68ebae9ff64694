#include "scan/partdevice.h"

#include "scan/linereader.h"

#include <algorithm>
#include <cstring>

namespace patch {

DecodedPartDevice::DecodedPartDevice(QIODevice* raw, const MimePart& part) : m_raw(raw), m_part(part)
{
    restart();
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

DecodedPartDevice::~DecodedPartDevice() = default;

bool DecodedPartDevice::restart()
{
    m_reader.reset();
    m_decoder = std::make_unique<TransferDecoder>(m_part.encoding);
    m_pending.clear();
    m_pendingStart = 0;
    m_next = 0;
    m_ended = false;
    if (!m_raw || m_part.rawStart < 0 || m_part.rawEnd < m_part.rawStart || !m_raw->seek(m_part.rawStart)) {
        m_failed = true;
        m_ended = true;
        return false;
    }
    m_reader = std::make_unique<PatchLineReader>(m_raw, m_part.rawEnd - m_part.rawStart, m_part.rawStart);
    return true;
}

bool DecodedPartDevice::decodeMore()
{
    if (m_ended)
        return false;
    // Skipping on: every byte held lies before the next one handed out.
    if (m_next >= m_pendingStart + m_pending.size()) {
        m_pendingStart += m_pending.size();
        m_pending.clear();
    }
    const PatchLineView* line = m_reader->nextView();
    if (!line) {
        m_decoder->finish(m_pending);
        m_failed = m_failed || m_reader->failed();
        m_ended = true;
        return false;
    }
    m_decoder->line(line->bytes(), m_pending);
    return true;
}

bool DecodedPartDevice::seek(qint64 pos)
{
    if (pos < 0)
        return false;
    if (pos < m_pendingStart && !restart())
        return false;
    m_next = pos;
    return QIODevice::seek(pos);
}

qint64 DecodedPartDevice::size() const
{
    if (m_ended)
        return m_pendingStart + m_pending.size();
    // No decoded part is longer than its raw text and a last line feed.
    return std::max<qint64>(m_part.rawEnd - m_part.rawStart + 1, m_pendingStart + m_pending.size());
}

bool DecodedPartDevice::atEnd() const
{
    return m_ended && m_next >= m_pendingStart + m_pending.size();
}

qint64 DecodedPartDevice::readData(char* data, qint64 maxSize)
{
    if (m_next < m_pendingStart)
        return -1;  // bytes already dropped: only seek() moves back, and it decodes again
    // Bytes before the next one handed out are never read again.
    const qint64 used = std::min<qint64>(m_next - m_pendingStart, m_pending.size());
    if (used > 0) {
        m_pending.remove(0, used);
        m_pendingStart += used;
    }
    // As many bytes as asked for, or up to the part's end.
    while (m_next + maxSize > m_pendingStart + m_pending.size() && decodeMore()) {
    }
    const qint64 offset = m_next - m_pendingStart;
    const qint64 n = std::clamp<qint64>(m_pending.size() - offset, 0, maxSize);
    if (n > 0)
        std::memcpy(data, m_pending.constData() + offset, static_cast<std::size_t>(n));
    m_next += n;
    if (n == 0 && m_failed)
        return -1;
    return n;
}

}  // namespace patch
