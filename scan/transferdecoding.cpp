/*
 * Turns the raw lines of a mail part back into bytes, appending to a buffer the caller owns.
 * Quoted-printable and identity lines decode on their own, while base64 carries an open quantum,
 * the padding flag and the damage flag from one line to the next. So a part needs one decoder, fed
 * its lines in order, with finish called after the last to deal with a quantum still open.
 */
#include "scan/transferdecoding.h"

#include "scan/bytes.h"

namespace patch {

namespace {

// 0..63 for a base64 character, -1 for padding, -2 for blanks, -3 otherwise.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    switch (c) {
    case '+': return 62;
    case '/': return 63;
    case '=': return -1;
    case ' ':
    case '\t':
    case '\r': return -2;
    default: return -3;
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool equalsNoCase(QByteArrayView a, const char* b)
{
    return a.compare(QByteArrayView(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

TransferEncoding transferEncodingNamed(QByteArrayView value)
{
    const QByteArrayView v = value.trimmed();
    if (equalsNoCase(v, "quoted-printable"))
        return TransferEncoding::QuotedPrintable;
    if (equalsNoCase(v, "base64"))
        return TransferEncoding::Base64;
    return TransferEncoding::Identity;
}

void TransferDecoder::line(QByteArrayView raw, QByteArray& out)
{
    switch (m_encoding) {
    case TransferEncoding::Identity:
        out.append(raw);
        out.append('\n');
        return;
    case TransferEncoding::QuotedPrintable:
        quotedLine(withoutCr(raw), out);
        return;
    case TransferEncoding::Base64:
        base64Line(raw, out);
        return;
    }
}

void TransferDecoder::quotedLine(QByteArrayView raw, QByteArray& out)
{
    // Blanks at the end of a line are the transport's, not the text's.
    qsizetype end = raw.size();
    // Trimming comes before the test for a final "=", so "abc= " still joins the next line. An
    // encoded blank such as "=20" survives, because it is decoded only afterwards.
    while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\t'))
        --end;
    const bool soft = end > 0 && raw[end - 1] == '=';
    if (soft)
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        const char c = raw[i];
        // Both digits must lie before `end`, which already leaves out a soft break's "=".
        if (c == '=' && i + 2 < end) {
            const int high = hexValue(raw[i + 1]);
            const int low = hexValue(raw[i + 2]);
            if (high >= 0 && low >= 0) {
                out.append(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        // A stray "=" stands for itself, as mail readers and `git am` take it.
        out.append(c);
    }
    if (!soft)
        out.append('\n');
}

void TransferDecoder::base64Line(QByteArrayView raw, QByteArray& out)
{
    for (const char c : raw) {
        if (m_damaged)
            return;
        const int v = base64Value(c);
        if (v == -2)
            continue;
        // Bytes appended before the damage stay in `out`.
        if (v == -3 || (m_padded && v != -1)) {
            m_damaged = true;
            return;
        }
        if (v == -1) {
            // Padding ends the data: two or three sextets settle one or two bytes.
            if (!m_padded) {
                // A lone sextet has only 6 bits, less than a byte, and with none open there is
                // nothing to pad. "TWFu=" is therefore damaged, its quantum being already
                // complete.
                if (m_sextets < 2) {
                    m_damaged = true;
                    return;
                }
                settle(out);
                m_padded = true;
            }
            continue;
        }
        // Four sextets fill 24 bits, first one highest: "TWFu" gives 19, 22, 5, 46, which is
        // 0x4D616E, "Man".
        m_bits = (m_bits << 6) | static_cast<std::uint32_t>(v);
        if (++m_sextets == 4) {
            out.append(static_cast<char>((m_bits >> 16) & 0xFF));
            out.append(static_cast<char>((m_bits >> 8) & 0xFF));
            out.append(static_cast<char>(m_bits & 0xFF));
            m_bits = 0;
            m_sextets = 0;
        }
    }
}

void TransferDecoder::settle(QByteArray& out)
{
    // Moves the sextets to where a full quantum would have them; needs two or three. "TWE=" holds
    // 19, 22, 4, shifted by 6 to 0x4D6100, giving "Ma"; "TQ==" shifts by 12 and gives "M".
    const std::uint32_t bits = m_bits << (6 * (4 - m_sextets));
    out.append(static_cast<char>((bits >> 16) & 0xFF));
    if (m_sextets == 3)
        out.append(static_cast<char>((bits >> 8) & 0xFF));
    m_bits = 0;
    m_sextets = 0;
}

void TransferDecoder::finish(QByteArray& out)
{
    if (m_encoding != TransferEncoding::Base64 || m_sextets == 0 || m_damaged)
        return;
    // A quantum without its padding was cut short; two or three sextets
    // still settle the bytes they hold whole.
    m_damaged = true;
    if (m_sextets >= 2)
        settle(out);
    m_bits = 0;
    m_sextets = 0;
}

}  // namespace patch
