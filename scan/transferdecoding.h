#pragma once
// The decoding of a mail part's transfer encoding, one raw line at a time.
// The scanner decodes a part as it reads it, and whoever reads a section
// of the part again (scan/partdevice.h) decodes the same raw lines with the
// same decoder, so both see the same decoded bytes at the same offsets.

#include "scan/records.h"

#include <QByteArray>
#include <QByteArrayView>

namespace patch {

inline constexpr char kBase64Damaged[] = "The base64 text of this part is damaged";
inline constexpr char kPartUnclosed[] = "The mail part ends before its boundary";

// The encoding a Content-Transfer-Encoding value names: "quoted-printable"
// and "base64" in any case; anything else ("7bit", "8bit", "binary", an
// unknown name) reads as the bytes themselves.
TransferEncoding transferEncodingNamed(QByteArrayView value);

class TransferDecoder {
public:
    explicit TransferDecoder(TransferEncoding encoding) : m_encoding(encoding) {}

    // Appends what one raw line (without its line feed; a carriage return
    // before it is dropped) decodes to. Quoted-printable: "=XX" is the byte
    // XX, a line that ends in "=" goes on with the next one, every other
    // line ends with a line feed. Base64: the line's characters continue
    // the quanta of the lines before; after a character outside the
    // alphabet, or text after the padding, the part is damaged and nothing
    // more decodes. Identity: the line and a line feed.
    void line(QByteArrayView raw, QByteArray& out);
    // The end of the part: a base64 quantum left incomplete is damaged, and
    // the bytes its characters settle are appended, unless the text was
    // damaged before.
    void finish(QByteArray& out);
    bool damaged() const { return m_damaged; }

private:
    void base64Line(QByteArrayView raw, QByteArray& out);
    void quotedLine(QByteArrayView raw, QByteArray& out);
    // The bytes of a quantum of two or three sextets.
    void settle(QByteArray& out);

    TransferEncoding m_encoding;
    bool m_damaged = false;
    bool m_padded = false;      // base64: the padding was read; nothing may follow
    std::uint32_t m_bits = 0;   // base64: the sextets of the open quantum
    int m_sextets = 0;
};

}  // namespace patch
