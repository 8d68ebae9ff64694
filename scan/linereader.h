#pragma once
// Bounded line reader over a sequential device, with byte offsets and one
// line of lookahead. Lines are split at line feeds only.

#include <QByteArray>

#include <cstdint>
#include <vector>

class QIODevice;

namespace patch {

struct PatchLine {
    std::int32_t offset = 0;      // offset of the first byte in the device
    std::int32_t length = 0;      // bytes without the line feed (a carriage return counts)
    bool missingNewline = false;  // not terminated by a line feed
    QByteArray bytes;             // the line without its line feed
};

class PatchLineReader {
public:
    // `device` must already be positioned at `start`.
    PatchLineReader(QIODevice* device, std::int64_t length, std::int64_t start);

    bool next(PatchLine& out);
    bool peek(PatchLine& out);
    // The pending line, read if needed; null when no line can be read. Valid
    // until the next call of next() or peek().
    const PatchLine* peekLine();

    bool failed() const { return m_failed; }
    // Offset of the first byte not yet handed out as part of a line.
    std::int64_t position() const { return m_position; }
    std::int64_t limit() const { return m_limit; }

private:
    bool readLine(PatchLine& out);
    bool fill();

    QIODevice* m_device = nullptr;
    std::int64_t m_limit = 0;
    std::int64_t m_position = 0;   // logical: next byte of the next line
    std::int64_t m_readPos = 0;    // bytes taken from the device so far
    bool m_failed = false;
    bool m_atEnd = false;
    bool m_hasPending = false;
    PatchLine m_pending;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;       // unread bytes are [m_begin, m_end)
    std::size_t m_end = 0;
};

}  // namespace patch
