#include "jsonstream.h"

#include <charconv>

namespace patch::tool {

namespace {

constexpr std::size_t kFlushAt = 64 * 1024;

char hexDigit(unsigned v) { return static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10); }

void appendUnicodeEscape(std::string& out, char16_t u)
{
    out += "\\u";
    out += hexDigit((u >> 12) & 0xF);
    out += hexDigit((u >> 8) & 0xF);
    out += hexDigit((u >> 4) & 0xF);
    out += hexDigit(u & 0xF);
}

}  // namespace

void appendJsonEscaped(std::string& out, const QString& text)
{
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i];
        // DEL and everything beyond ASCII, a pair as its two halves.
        if (u >= 0x7F) {
            appendUnicodeEscape(out, u);
            continue;
        }
        switch (u) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20)
                appendUnicodeEscape(out, u);
            else
                out += static_cast<char>(u);
        }
    }
}

// Quotes and backslashes pass through, as the input is already JSON. Beyond ASCII, valid JSON has
// characters only inside strings, where an escape means the same.
QByteArray asciiJson(const QByteArray& json)
{
    const QString text = QString::fromUtf8(json);
    QByteArray out;
    out.reserve(json.size());
    std::string escape;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x7F) {
            out += static_cast<char>(u);
            continue;
        }
        escape.clear();
        appendUnicodeEscape(escape, u);
        out.append(escape.data(), static_cast<qsizetype>(escape.size()));
    }
    return out;
}

JsonStream::JsonStream(std::FILE* out) : m_out(out)
{
    m_buffer.reserve(kFlushAt + 4096);
}

// Writes what is left but does not close the file, which must still be open here.
JsonStream::~JsonStream() { flush(); }

void JsonStream::flush()
{
    if (!m_buffer.empty())
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
    m_buffer.clear();
}

// Called only from close, so members written in a row can take the buffer past the limit until
// their level ends.
void JsonStream::maybeFlush()
{
    if (m_buffer.size() >= kFlushAt)
        flush();
}

void JsonStream::indent(std::size_t depth)
{
    m_buffer.append(4 * depth, ' ');
}

void JsonStream::beginValue(const char* key)
{
    // The outermost value has no comma, indentation or key.
    if (m_levels.empty())
        return;
    Level& level = m_levels.back();
    // The comma is written by the following member, so the last one never has a trailing comma.
    if (!level.empty)
        m_buffer += ",\n";
    level.empty = false;
    indent(m_levels.size());
    if (level.object) {
        m_buffer += '"';
        m_buffer += key;
        m_buffer += "\": ";
    }
}

void JsonStream::open(const char* key, char bracket, bool object)
{
    beginValue(key);
    m_buffer += bracket;
    m_buffer += '\n';
    // Pushed only after beginValue, which must see the parent level to decide on the key and
    // comma.
    m_levels.push_back(Level{object, true});
}

void JsonStream::close(char bracket)
{
    if (!m_levels.back().empty)
        m_buffer += '\n';
    m_levels.pop_back();
    indent(m_levels.size());
    m_buffer += bracket;
    if (m_levels.empty())
        m_buffer += '\n';
    maybeFlush();
}

void JsonStream::beginObject(const char* key) { open(key, '{', true); }
void JsonStream::endObject() { close('}'); }
void JsonStream::beginArray(const char* key) { open(key, '[', false); }
void JsonStream::endArray() { close(']'); }

void JsonStream::value(const char* key, const QString& text)
{
    beginValue(key);
    m_buffer += '"';
    appendJsonEscaped(m_buffer, text);
    m_buffer += '"';
}

void JsonStream::value(const char* key, qint64 number)
{
    beginValue(key);
    char digits[24];
    // The longest qint64 takes 20 characters with its sign, so 24 are enough and the conversion
    // cannot fail.
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, number);
    m_buffer.append(digits, r.ptr);
}

void JsonStream::value(const char* key, bool flag)
{
    beginValue(key);
    m_buffer += flag ? "true" : "false";
}

}  // namespace patch::tool
