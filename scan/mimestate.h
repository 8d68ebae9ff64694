#pragma once
// What the scanner knows of the MIME structure of the mail it reads,
// private to scan/ (scan/scannermime.cpp holds the rules that use it).

#include "scan/linereader.h"
#include "scan/records.h"
#include "scan/transferdecoding.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace patch {

// The MIME headers of a mail or a part as they are read, and the open
// multiparts. A header that is folded over several lines is collected
// whole before it is read.
struct MimeScan {
    enum class Field { None, ContentType, TransferEncoding };

    bool inMailHeader = false;  // between a mail's separator and the blank line after its header
    Field field = Field::None;
    QByteArray value;           // the folded value of `field` so far

    // What the headers of the mail or part read last declare.
    QByteArray type;            // the media type, lower case ("multipart/mixed", "text/x-patch")
    QByteArray boundary;        // a multipart's boundary
    QString charset;            // canonical, or empty when it is UTF-8, US-ASCII or unknown
    bool utf8 = false;          // the charset named is UTF-8
    TransferEncoding encoding = TransferEncoding::Identity;

    // The delimiter lines ("--" + boundary) of the open multiparts,
    // outermost first.
    QList<QByteArray> delimiters;
    // What the files finished now record of their part.
    MimePart part;
    qsizetype partFirstFile = -1;  // the first file recorded in the open encoded part
    bool textSeen = false;         // a part of the mail was read as text

    void clearDeclared()
    {
        field = Field::None;
        value.clear();
        type.clear();
        boundary.clear();
        charset.clear();
        utf8 = false;
        encoding = TransferEncoding::Identity;
    }
};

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
