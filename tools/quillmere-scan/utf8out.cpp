/*
 * Encodes UTF-16 text by hand onto the end of a std::string. The text overload walks the code
 * units, copies ASCII runs in one go and passes other characters, surrogate pairs joined first, to
 * the code point overload, which picks the length of the form and writes its bytes.
 */
#include "utf8out.h"

namespace patch::tool {

// The last continuation byte is shared by the multi-byte forms and written at the end. U+20AC
// gives E2 from its top four bits, 82 from the middle six and AC from the low six.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
}

void appendUtf8(std::string& out, const QString& text)
{
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII, the usual case, are copied straight.
        qsizetype ascii = i;
        while (ascii < n && s[ascii] < 0x80)
            ++ascii;
        if (ascii > i) {
            const std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(ascii - i));
            char* to = &out[at];
            for (qsizetype k = i; k < ascii; ++k)
                *to++ = static_cast<char>(s[k]);
            i = ascii;
            continue;
        }
        const char16_t u = s[i];
        if (!QChar::isSurrogate(u)) {
            appendUtf8(out, static_cast<char32_t>(u));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(u, s[i + 1]));
            // Skips the low half of the pair; the step below then passes the high half.
            ++i;
        } else {
            // A lone half of a pair: whatever the toolkit writes for it.
            out += QString(QChar(u)).toUtf8().toStdString();
        }
        ++i;
    }
}

}  // namespace patch::tool
