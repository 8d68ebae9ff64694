#include "scan/partlines.h"

#include <utility>

namespace patch {

const PatchLineView* PartLines::next()
{
    if (m_hasPending) {
        m_hasPending = false;
        std::swap(m_currentBytes, m_pendingBytes);
        m_current = m_pending;
        m_current.data = m_currentBytes.constData();
        return &m_current;
    }
    return readLine(m_current, m_currentBytes) ? &m_current : nullptr;
}

const PatchLineView* PartLines::peek()
{
    if (!m_hasPending) {
        if (!readLine(m_pending, m_pendingBytes))
            return nullptr;
        m_hasPending = true;
    }
    return &m_pending;
}

bool PartLines::pullRaw()
{
    if (m_rawDone)
        return false;
    const PatchLineView* raw = m_raw.peekView();
    if (!raw || m_endsPart(raw->bytes())) {
        m_rawDone = true;
        m_rawEnd = raw ? raw->offset : m_raw.position();
        m_decoder.finish(m_decoded);
        return false;
    }
    const PatchLineView* taken = m_raw.nextView();
    m_rawEnd = m_raw.position();
    m_decoder.line(taken->bytes(), m_decoded);
    return true;
}

bool PartLines::readLine(PatchLineView& view, QByteArray& slot)
{
    qsizetype searched = 0;
    qsizetype lf = -1;
    while ((lf = m_decoded.indexOf('\n', searched)) < 0) {
        searched = m_decoded.size();
        if (!pullRaw())
            break;
    }
    PatchLineView v;
    v.offset = static_cast<std::int32_t>(m_decodedStart);
    if (lf < 0) {
        // Damaged base64 ends the text at the last whole line before the
        // damage: a line it cut would be a line the part does not hold.
        if (m_decoder.damaged())
            m_decoded.clear();
        if (m_decoded.isEmpty())
            return false;
        v.missingNewline = true;
    }
    const qsizetype length = lf < 0 ? m_decoded.size() : lf;
    // The line's bytes, with the slack after them that the wide loads of
    // the hunk folds read, as the reader's buffers have.
    slot.resize(0);
    if (slot.capacity() < length + qsizetype(PatchLineReader::kSlack))
        slot.reserve(length + qsizetype(PatchLineReader::kSlack));
    slot.append(m_decoded.constData(), length);
    const qsizetype taken = lf < 0 ? length : lf + 1;
    m_decoded.remove(0, taken);
    m_decodedStart += taken;
    v.length = static_cast<std::int32_t>(slot.size());
    v.data = slot.constData();
    view = v;
    return true;
}

}  // namespace patch
