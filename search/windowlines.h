#pragma once
// The lines of a stretch of the patch already in memory, handed out as
// PatchLineReader hands out the lines it reads (the same views, split at
// line feeds only, the last one without a line feed marked missing), so one
// walk serves both. Nothing is copied; the views point into the stretch,
// which outlives the reader.

#include "scan/linereader.h"

#include <cstdint>
#include <cstring>

namespace patch {

class WindowLines {
public:
    // `data` holds the `length` bytes that lie at `start` in the patch.
    WindowLines(const char* data, std::int64_t length, std::int64_t start)
        : m_data(data), m_base(start), m_position(start), m_limit(start + (length > 0 ? length : 0))
    {
        m_ahead = readLine(m_next);
    }

    // The next line is always read one ahead, which costs nothing here: the
    // bytes of both stay where they are.
    const PatchLineView* nextView()
    {
        if (!m_ahead)
            return nullptr;
        m_current = m_next;
        m_ahead = readLine(m_next);
        return &m_current;
    }
    const PatchLineView* peekView() const { return m_ahead ? &m_next : nullptr; }

    // What a device's reader tells of a failed read: nothing here fails.
    bool failed() const { return false; }
    // The first byte after the line read ahead.
    std::int64_t position() const { return m_position; }
    std::int64_t limit() const { return m_limit; }

private:
    bool readLine(PatchLineView& out)
    {
        if (m_position >= m_limit)
            return false;
        const char* from = m_data + (m_position - m_base);
        const auto left = static_cast<std::size_t>(m_limit - m_position);
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', left));
        const std::size_t length = lf ? static_cast<std::size_t>(lf - from) : left;
        out = PatchLineView();
        out.offset = static_cast<std::int32_t>(m_position);
        out.length = static_cast<std::int32_t>(length);
        out.missingNewline = lf == nullptr;
        out.data = from;
        m_position += static_cast<std::int64_t>(length) + (lf ? 1 : 0);
        return true;
    }

    const char* m_data;
    std::int64_t m_base;
    std::int64_t m_position;
    std::int64_t m_limit;
    bool m_ahead = false;
    PatchLineView m_current;
    PatchLineView m_next;
};

}  // namespace patch
