#include "scan/encoding.h"

#include "platform/codepage.h"
#include "scan/linereader.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QStringDecoder>

#include <cstring>

namespace patch {

namespace {

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool startsWithBom(const QByteArray& bytes)
{
    return bytes.size() >= 3 && std::memcmp(bytes.constData(), "\xEF\xBB\xBF", 3) == 0;
}

platform::CodePageId platformId(CodePage cp)
{
    return cp == CodePage::Gb18030 ? platform::CodePageId::Gb18030 : platform::CodePageId::Ansi;
}

// The decision table over the three validity results.
QString chooseEncoding(bool utf8, bool acp, bool gb, bool single)
{
    if (utf8)
        return QString::fromLatin1(kEncodingUtf8);
    if (single) {
        if (gb)
            return QString::fromLatin1(kEncodingGb18030);
        return QString::fromLatin1(acp ? kEncodingAnsi : kEncodingLatin1);
    }
    if (acp)
        return QString::fromLatin1(kEncodingAnsi);
    return QString::fromLatin1(gb ? kEncodingGb18030 : kEncodingLatin1);
}

bool cancelRequested(const std::atomic<bool>* cancelFlag)
{
    return cancelFlag && cancelFlag->load(std::memory_order_seq_cst);
}

QString decodeUtf8(const QByteArray& bytes)
{
    // Stateless, so an incomplete sequence at the end becomes a replacement
    // character; ConvertInitialBom, so a second byte-order mark stays text.
    thread_local QStringDecoder decoder(QStringDecoder::Utf8,
                                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    decoder.resetState();
    const QByteArrayView view = startsWithBom(bytes) ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    return decoder(view);
}

}  // namespace

bool isValidUtf8(const QByteArray& bytes)
{
    // Rejects overlong forms, surrogates, values past U+10FFFF and an
    // incomplete sequence at the end, exactly as the UTF-8 decoder does.
    return isAscii(bytes) || QByteArrayView(bytes).isValidUtf8();
}

bool isValidInCodePage(const QByteArray& bytes, CodePage cp)
{
    return isAscii(bytes) || platform::codePageAccepts(platformId(cp), bytes);
}

bool ansiCodePageIsSingleByte()
{
    return platform::ansiCodePageIsSingleByte();
}

QString detectEncoding(const QByteArray& bytes)
{
    if (startsWithBom(bytes))
        return QString::fromLatin1(kEncodingUtf8Bom);
    if (isAscii(bytes))
        return QString::fromLatin1(kEncodingUtf8);
    return chooseEncoding(isValidUtf8(bytes), isValidInCodePage(bytes, CodePage::Ansi),
                          isValidInCodePage(bytes, CodePage::Gb18030), ansiCodePageIsSingleByte());
}

QString detectSectionEncoding(QIODevice* device, std::int64_t length, const std::atomic<bool>* cancelFlag,
                              bool* cancelledOut)
{
    if (cancelledOut)
        *cancelledOut = false;
    const auto cancelled = [&] {
        if (cancelledOut)
            *cancelledOut = true;
        return QString::fromLatin1(kEncodingUtf8);
    };
    PatchLineReader reader(device, length, device ? device->pos() : 0);
    bool utf8 = true;
    bool acp = true;
    bool gb = true;
    bool first = true;
    PatchLine line;
    while (reader.next(line)) {
        if (cancelRequested(cancelFlag))
            return cancelled();
        if (first && startsWithBom(line.bytes))
            return QString::fromLatin1(kEncodingUtf8Bom);
        first = false;
        if (isAscii(line.bytes))
            continue;
        utf8 = utf8 && QByteArrayView(line.bytes).isValidUtf8();
        acp = acp && platform::codePageAccepts(platform::CodePageId::Ansi, line.bytes);
        gb = gb && platform::codePageAccepts(platform::CodePageId::Gb18030, line.bytes);
        if (!utf8 && !acp && !gb)
            break;
    }
    if (cancelRequested(cancelFlag))
        return cancelled();
    return chooseEncoding(utf8, acp, gb, ansiCodePageIsSingleByte());
}

QString decodeText(const QByteArray& bytes, const QString& name)
{
    if (name == QLatin1String(kEncodingUtf8) || name == QLatin1String(kEncodingUtf8Bom))
        return decodeUtf8(bytes);
    if (name == QLatin1String(kEncodingGb18030))
        return platform::codePageDecode(platform::CodePageId::Gb18030, bytes);
    if (name == QLatin1String(kEncodingAnsi))
        return platform::codePageDecode(platform::CodePageId::Ansi, bytes);
    return QString::fromLatin1(bytes);
}

}  // namespace patch
