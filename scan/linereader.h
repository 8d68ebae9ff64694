#pragma once
// Bounded line reader over a sequential device, with byte offsets and one
// line of lookahead. Lines are split at line feeds only.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>

class QIODevice;

namespace patch {

struct PatchLine {
    std::int32_t offset = 0;      // offset of the first byte in the device
    std::int32_t length = 0;      // bytes without the line feed (a carriage return counts)
    bool missingNewline = false;  // not terminated by a line feed
    QByteArray bytes;             // the line without its line feed
};

// A line as it lies in the reader's buffer: the same fields as PatchLine,
// with the bytes left where they are instead of copied out.
struct PatchLineView {
    std::int32_t offset = 0;
    std::int32_t length = 0;
    bool missingNewline = false;
    // Bytes of the line in the patch that `data` lacks: the colour sequences
    // a stripper took out (scan/ansistrip.h); 0 for a line as read.
    std::int32_t stripped = 0;
    const char* data = nullptr;   // `length` bytes, not terminated

    QByteArrayView bytes() const { return QByteArrayView(data, length); }
    // Where the next line begins in the patch (or in the decoded part).
    std::int64_t end() const { return std::int64_t(offset) + length + stripped + (missingNewline ? 0 : 1); }
};

class PatchLineReader {
public:
    // `device` must already be positioned at `start`.
    PatchLineReader(QIODevice* device, std::int64_t length, std::int64_t start);
    ~PatchLineReader();
    PatchLineReader(const PatchLineReader&) = delete;
    PatchLineReader& operator=(const PatchLineReader&) = delete;

    // Copying interface: each line's bytes are copied into `out`.
    bool next(PatchLine& out);
    bool peek(PatchLine& out);
    // The pending line, read if needed; null when no line can be read. Valid
    // until the next call of next() or peek().
    const PatchLine* peekLine();

    // Viewing interface, without a copy. The bytes of the line taken by
    // nextView() stay valid until the next call of next() or nextView(),
    // whatever peekView() reads meanwhile; the bytes of the pending line stay
    // valid until the call after the one that takes it. Null at the end.
    const PatchLineView* nextView()
    {
        if (m_hasPending) {
            m_hasPending = false;
            m_pendingCopied = false;
            m_current = m_pending;
            return &m_current;
        }
        return readLine(m_current) ? &m_current : nullptr;
    }
    const PatchLineView* peekView()
    {
        if (!m_hasPending) {
            if (!readLine(m_pending))
                return nullptr;
            m_hasPending = true;
            m_pendingCopied = false;
        }
        return &m_pending;
    }

    bool failed() const { return m_failed; }
    // Offset of the first byte not yet handed out as part of a line.
    std::int64_t position() const { return m_position; }
    std::int64_t limit() const { return m_limit; }

    // Bytes read from the device at a time; a longer line grows the buffer.
    static constexpr std::size_t kChunk = 128 * 1024;
    // Bytes every buffer has after its capacity, for wide loads.
    static constexpr std::size_t kSlack = 64;

private:
    struct Buffer {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
    };

    // Most lines lie whole in the buffer: those are taken here, inline;
    // the rest, and the end, take the refilling path.
    bool readLine(PatchLineView& out)
    {
        if (m_position < m_limit && m_begin < m_end) {
            const char* start = m_data + m_begin;
            if (const char* lf = findLineFeed(start, m_end - m_begin)) {
                take(out, start, static_cast<std::size_t>(lf - start), true);
                return true;
            }
        }
        return readLineRefilling(out);
    }
    bool readLineRefilling(PatchLineView& out);
    void take(PatchLineView& out, const char* start, std::size_t length, bool newline)
    {
        const std::size_t taken = newline ? length + 1 : length;
        m_begin += taken;
        // Stored whole, so reading the view back whole forwards from the store.
        PatchLineView view;
        view.offset = static_cast<std::int32_t>(m_position);
        view.length = static_cast<std::int32_t>(length);
        view.missingNewline = !newline;
        view.data = start;
        out = view;
        m_position += static_cast<std::int64_t>(taken);
    }
    // The first line feed of [data, data + size); may read up to
    // kSlack bytes past the end, which a buffer always has.
    static const char* findLineFeed(const char* data, std::size_t size);
    bool fill(bool firstForLine);
    void reserve(Buffer& b, std::size_t size, std::size_t keep);

    QIODevice* m_device = nullptr;
    std::int64_t m_limit = 0;
    std::int64_t m_position = 0;   // logical: next byte of the next line
    std::int64_t m_readPos = 0;    // bytes taken from the device so far
    bool m_failed = false;
    bool m_atEnd = false;
    bool m_hasPending = false;
    bool m_pendingCopied = false;  // m_pendingLine holds a copy of m_pending
    PatchLineView m_current;
    PatchLineView m_pending;
    PatchLine m_pendingLine;
    // Two buffers: when a line runs past the bytes read so far, its start is
    // carried over into the other buffer, so the line handed out last stays
    // where it is while its successor is read.
    Buffer m_buffers[2];
    int m_active = 0;
    const char* m_data = nullptr;  // the active buffer's bytes
    std::size_t m_begin = 0;       // unread bytes of the active buffer are [m_begin, m_end)
    std::size_t m_end = 0;
};

}  // namespace patch
