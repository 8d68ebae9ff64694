#include "materialize/rowtext.h"

#include "scan/encoding.h"

#include <cstring>

namespace patch {

std::int32_t displayWidth(const QString& text)
{
    std::int32_t column = 0;
    for (const QChar c : text)
        column = c == u'\t' ? (column / kTabStop + 1) * kTabStop : column + 1;
    return column;
}

namespace {

// Decoders size their result for the worst case; a row lives as long as
// its file is shown, so it keeps only what it uses.
void fitCapacity(QString& s)
{
    if (s.capacity() > s.size() + s.size() / 4 + 8)
        s.squeeze();
}

}  // namespace

RowTextDecoder::RowTextDecoder(const QString& encoding)
    : m_encoding(encoding),
      m_utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)
{
    if (encoding == QLatin1String(kEncodingUtf8) || encoding == QLatin1String(kEncodingUtf8Bom))
        m_kind = Kind::Utf8;
    else if (encoding == QLatin1String(kEncodingGb18030) || encoding == QLatin1String(kEncodingAnsi)
             || encoding == QLatin1String(kCharsetWindows1252))
        m_kind = Kind::Other;
    else
        m_kind = Kind::Latin1;
}

QString RowTextDecoder::decode(const char* data, qsizetype size, bool ascii)
{
    // Every candidate encoding reads plain ASCII the same way.
    if (ascii || m_kind == Kind::Latin1 || isAscii(data, size))
        return QString::fromLatin1(data, size);
    QString text;
    if (m_kind == Kind::Utf8) {
        text = m_utf8.decode(QByteArrayView(data, size));
        m_utf8.resetState();
    } else {
        text = decodeText(QByteArray::fromRawData(data, size), m_encoding);
    }
    fitCapacity(text);
    return text;
}

}  // namespace patch
