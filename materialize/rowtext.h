#pragma once
// Decoding of row texts in a section's encoding. Unlike paths and headers, a
// row keeps a leading byte-order mark as U+FEFF: a mark added to the first
// line of a file is a real change and must not show as two equal lines.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <cstdint>

namespace patch {

// Tabs advance to the next multiple of this many columns.
inline constexpr int kTabStop = 4;

// Columns of a text with its tabs expanded.
std::int32_t displayWidth(const QString& text);

class RowTextDecoder {
public:
    explicit RowTextDecoder(const QString& encoding);

    // `ascii` tells that the bytes are known to be ASCII, which spares the test.
    QString decode(const char* data, qsizetype size, bool ascii = false);
    // The fewest UTF-16 units `size` bytes can decode to in this encoding:
    // no multi-byte encoding in use has characters longer than four bytes,
    // and an invalid sequence still gives a replacement character.
    qsizetype minimumUnits(qsizetype size) const { return m_kind == Kind::Latin1 ? size : size / 4; }

private:
    enum class Kind { Utf8, Latin1, Other };
    Kind m_kind = Kind::Utf8;
    QString m_encoding;
    QStringDecoder m_utf8;
};

}  // namespace patch
