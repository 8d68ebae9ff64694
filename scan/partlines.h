#pragma once
// The decoded lines of an encoded mail part, for the scanner, private to
// scan/ (scan/scannermime.cpp reads a part through it).

#include "scan/linereader.h"
#include "scan/transferdecoding.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <functional>

namespace patch {

// The decoded lines of an encoded part, taken from the raw lines of the
// scanner's reader until a raw line that ends the part (left unread for the
// main loop). Offsets are offsets in the decoded bytes. The line taken last
// and the pending one stay valid as the reader's views do.
class PartLines {
public:
    // The part's raw text begins at `rawStart`, the reader's next line.
    PartLines(PatchLineReader& raw, std::int64_t rawStart, TransferEncoding encoding,
              std::function<bool(QByteArrayView)> endsPart)
        : m_raw(raw), m_decoder(encoding), m_endsPart(std::move(endsPart)), m_rawEnd(rawStart)
    {
    }

    const PatchLineView* next();
    const PatchLineView* peek();
    // The decoded bytes handed out in lines, and the end of the raw text
    // decoded so far: after the last line, the offset of the raw line that
    // ended the part (or the end of the reader's range).
    std::int64_t decodedSize() const { return m_decodedStart + m_decoded.size(); }
    std::int64_t rawEnd() const { return m_rawEnd; }
    bool damaged() const { return m_decoder.damaged(); }

private:
    bool readLine(PatchLineView& view, QByteArray& slot);
    bool pullRaw();

    PatchLineReader& m_raw;
    TransferDecoder m_decoder;
    std::function<bool(QByteArrayView)> m_endsPart;
    QByteArray m_decoded;          // decoded bytes not yet in a line, from m_decodedStart
    std::int64_t m_decodedStart = 0;
    std::int64_t m_rawEnd;
    bool m_rawDone = false;
    PatchLineView m_current;
    PatchLineView m_pending;
    QByteArray m_currentBytes;
    QByteArray m_pendingBytes;
    bool m_hasPending = false;
};

}  // namespace patch
