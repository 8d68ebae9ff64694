#pragma once
// Text encodings of patch pieces: detection from validity tests and decoding.
// Names are the exact strings below; they are stored and shown to the user.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <cstring>

class QIODevice;

namespace patch {

inline constexpr const char kEncodingUtf8[] = "UTF-8";
inline constexpr const char kEncodingUtf8Bom[] = "UTF-8 BOM";
inline constexpr const char kEncodingGb18030[] = "GB18030";
inline constexpr const char kEncodingAnsi[] = "CP_ACP";
inline constexpr const char kEncodingLatin1[] = "Latin-1";
// Charsets a mail part declares, by the names the encoding line shows.
inline constexpr const char kCharsetUtf8[] = "UTF-8";
inline constexpr const char kCharsetLatin1[] = "ISO-8859-1";
inline constexpr const char kCharsetWindows1252[] = "windows-1252";

// No byte above 0x7F: every candidate encoding reads such bytes the same way.
inline bool isAscii(const char* data, qsizetype size)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::uint64_t word;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::memcpy(&word, data + i, 8);
        if (word & kHighBits)
            return false;
    }
    // The last bytes are the end of a word that overlaps the words read.
    if (size >= 8) {
        std::memcpy(&word, data + size - 8, 8);
        return (word & kHighBits) == 0;
    }
    for (; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) & 0x80)
            return false;
    return true;
}
inline bool isAscii(const QByteArray& bytes) { return isAscii(bytes.constData(), bytes.size()); }

bool isValidUtf8(const QByteArray& bytes);
// The code pages: the system's legacy ("ANSI") code page and GB18030.
enum class CodePage { Ansi, Gb18030 };
bool isValidInCodePage(const QByteArray& bytes, CodePage cp);
bool ansiCodePageIsSingleByte();

// Encoding of one short byte string (a path or a header line).
QString detectEncoding(const QByteArray& bytes);
// Encoding of `length` bytes of the device from its current position, read
// line by line. `cancelFlag` may be null; `cancelledOut` may be null.
QString detectSectionEncoding(QIODevice* device, std::int64_t length, const std::atomic<bool>* cancelFlag,
                              bool* cancelledOut);
// The same detection without the byte-order-mark rule, for lines that do not
// begin the section.
QString detectLinesEncoding(QIODevice* device, std::int64_t length, const std::atomic<bool>* cancelFlag,
                            bool* cancelledOut);
// A UTF-8 byte-order mark at the start of `data`: a section that opens with
// one is "UTF-8 BOM" whatever follows.
inline bool startsWithUtf8Bom(const char* data, qsizetype size)
{
    return size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0;
}
// Any other name reads as Latin-1.
QString decodeText(const QByteArray& bytes, const QString& name);
QString decodeWindows1252(const QByteArray& bytes);
inline QString decodeDetected(const QByteArray& bytes) { return decodeText(bytes, detectEncoding(bytes)); }

}  // namespace patch
