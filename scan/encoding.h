#pragma once
// Text encodings of patch pieces: detection from validity tests and decoding.
// Names are the exact strings below; they are stored and shown to the user.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>

class QIODevice;

namespace patch {

inline constexpr const char kEncodingUtf8[] = "UTF-8";
inline constexpr const char kEncodingUtf8Bom[] = "UTF-8 BOM";
inline constexpr const char kEncodingGb18030[] = "GB18030";
inline constexpr const char kEncodingAnsi[] = "CP_ACP";
inline constexpr const char kEncodingLatin1[] = "Latin-1";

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
QString decodeText(const QByteArray& bytes, const QString& name);
inline QString decodeDetected(const QByteArray& bytes) { return decodeText(bytes, detectEncoding(bytes)); }

}  // namespace patch
