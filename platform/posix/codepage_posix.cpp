// Code pages on POSIX systems, through the toolkit's ICU-backed decoders.
//
// The "ANSI" code page is the locale's legacy charset. A UTF-8 or plain ASCII
// locale has none, so windows-1252 stands in for it, as on a Western Windows
// system. QUILLMERE_ANSI_CODEPAGE names another codec (Shift_JIS, GBK, ...).
//
// Decoders are kept per thread: building an ICU converter costs far more than
// a short conversion. An ICU decoder's error flag survives resetState(), so a
// decoder that reported an error is replaced before it is used again. It is
// built in place: a moved ICU decoder keeps reporting errors into the state
// it was moved from, so it would never report one again.

#include "platform/codepage.h"

#include <QHash>
#include <QStringDecoder>

#include <clocale>
#include <cstdlib>
#include <mutex>
#include <optional>

#include <langinfo.h>

namespace patch::platform {

namespace {

constexpr char kAnsiOverrideVariable[] = "QUILLMERE_ANSI_CODEPAGE";
constexpr char kFallbackAnsi[] = "windows-1252";
constexpr char kGb18030[] = "GB18030";

bool decoderExists(const QByteArray& name)
{
    return !name.isEmpty() && QStringDecoder(name.constData()).isValid();
}

// The locale's charset, read once with the process locale left as it was.
QByteArray localeAnsiName()
{
    static const QByteArray name = [] {
        QByteArray previous;
        if (const char* current = std::setlocale(LC_CTYPE, nullptr))
            previous = current;
        QByteArray charset;
        if (std::setlocale(LC_CTYPE, "")) {
            if (const char* cs = nl_langinfo(CODESET))
                charset = cs;
        }
        if (!previous.isEmpty())
            std::setlocale(LC_CTYPE, previous.constData());
        const QByteArray lower = charset.toLower();
        const bool noLegacyCharset = lower.isEmpty() || lower == "utf-8" || lower == "utf8"
            || lower == "ansi_x3.4-1968" || lower == "us-ascii" || lower == "ascii";
        if (noLegacyCharset || !decoderExists(charset))
            return QByteArray(kFallbackAnsi);
        return charset;
    }();
    return name;
}

QByteArray overrideAnsiName()
{
    const char* value = std::getenv(kAnsiOverrideVariable);
    return value ? QByteArray(value) : QByteArray();
}

// One stateless decoder of a named codec, rebuilt when the name changes or
// after it reported an error.
class CachedDecoder {
public:
    // Decodes `bytes`; `error` tells whether an invalid or incomplete
    // sequence was met.
    QString decode(const QByteArray& name, QByteArrayView bytes, bool& error)
    {
        if (!m_decoder || name != m_name || m_poisoned) {
            m_name = name;
            m_decoder.emplace(name.constData(), QStringDecoder::Flag::Stateless);
            m_poisoned = false;
        }
        QString text = (*m_decoder)(bytes);
        error = m_decoder->hasError();
        m_poisoned = error;
        return text;
    }

private:
    QByteArray m_name;
    std::optional<QStringDecoder> m_decoder;
    bool m_poisoned = false;
};

// The ANSI codec name in force; an override naming no codec is ignored.
QByteArray resolvedAnsiName()
{
    thread_local QByteArray lastOverride;
    thread_local QByteArray lastResolved;
    const QByteArray requested = overrideAnsiName();
    if (lastResolved.isEmpty() || requested != lastOverride) {
        lastOverride = requested;
        lastResolved = decoderExists(requested) ? requested : localeAnsiName();
    }
    return lastResolved;
}

QByteArray codecName(CodePageId cp)
{
    return cp == CodePageId::Gb18030 ? QByteArray(kGb18030) : resolvedAnsiName();
}

CachedDecoder& decoderFor(CodePageId cp)
{
    thread_local CachedDecoder ansi;
    thread_local CachedDecoder gb;
    return cp == CodePageId::Gb18030 ? gb : ansi;
}

// A codec is multi-byte when some pair of bytes decodes to a single UTF-16
// unit; a single-byte codec always gives at least one unit per byte, even for
// bytes it cannot map.
bool probeSingleByte(const QByteArray& name)
{
    QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return true;
    static const unsigned char trails[] = {0x30, 0x40, 0x41, 0x5C, 0x80, 0xA1, 0xB0, 0xE0, 0xFE};
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned char trail : trails) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            decoder.resetState();
            const QString text = decoder(QByteArrayView(pair, 2));
            if (text.size() == 1)
                return false;
        }
    }
    return true;
}

}  // namespace

bool codePageAccepts(CodePageId cp, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return true;
    bool error = false;
    const QString text = decoderFor(cp).decode(codecName(cp), bytes, error);
    return !error && !text.isEmpty();
}

QString codePageDecode(CodePageId cp, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    const QByteArray name = codecName(cp);
    CachedDecoder& decoder = decoderFor(cp);
    bool error = false;
    QString text = decoder.decode(name, bytes, error);
    if (!error)
        return text;
    // A stateless ICU decoder silently drops an incomplete sequence at the
    // very end. Decoding again with a line feed behind it turns that tail into
    // a replacement character; no candidate codec takes a line feed as a
    // trail byte, so it comes back as itself and is removed.
    QByteArray guarded = bytes;
    guarded.append('\n');
    text = decoder.decode(name, guarded, error);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

bool ansiCodePageIsSingleByte()
{
    static std::mutex mutex;
    static QHash<QByteArray, bool> known;
    const QByteArray name = resolvedAnsiName();
    std::lock_guard<std::mutex> lock(mutex);
    auto it = known.constFind(name);
    if (it != known.constEnd())
        return *it;
    const bool single = probeSingleByte(name);
    known.insert(name, single);
    return single;
}

QString ansiCodePageName()
{
    return QString::fromLatin1(resolvedAnsiName());
}

}  // namespace patch::platform
