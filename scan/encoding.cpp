#include "scan/encoding.h"

#include "platform/codepage.h"
#include "scan/bytes.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace patch {

namespace {

bool startsWithBom(const QByteArray& bytes)
{
    return startsWithUtf8Bom(bytes.constData(), bytes.size());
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

namespace {

// The three validity tests over the lines of a section, one line at a time.
// ASCII lines are valid in all three and need no test.
struct SectionTests {
    bool utf8 = true;
    bool acp = true;
    bool gb = true;

    bool anyLeft() const { return utf8 || acp || gb; }
    void test(const char* data, qsizetype size)
    {
        if (isAscii(data, size))
            return;
        const QByteArray line = QByteArray::fromRawData(data, size);
        utf8 = utf8 && QByteArrayView(line).isValidUtf8();
        acp = acp && platform::codePageAccepts(platform::CodePageId::Ansi, line);
        gb = gb && platform::codePageAccepts(platform::CodePageId::Gb18030, line);
    }
    // Tests the lines of `size` bytes that end at a line feed or at the end
    // of the section; false once every candidate is ruled out.
    bool testLines(const char* data, qsizetype size)
    {
        // Most sections are plain ASCII: a whole block at once.
        if (isAscii(data, size))
            return true;
        for (qsizetype at = 0; at < size && anyLeft();) {
            const char* lf = static_cast<const char*>(std::memchr(data + at, '\n', static_cast<std::size_t>(size - at)));
            const qsizetype end = lf ? lf - data : size;
            test(data + at, end - at);
            at = end + 1;
        }
        return anyLeft();
    }
};

}  // namespace

namespace {

QString detectInBlocks(QIODevice* device, std::int64_t length, const std::atomic<bool>* cancelFlag,
                       bool* cancelledOut, bool bomRule)
{
    if (cancelledOut)
        *cancelledOut = false;
    const auto cancelled = [&] {
        if (cancelledOut)
            *cancelledOut = true;
        return QString::fromLatin1(kEncodingUtf8);
    };
    // Read in blocks rather than lines; each block is cut after its last line
    // feed, and the unfinished line carried into the next one, so every line
    // is still tested whole and on its own.
    constexpr qsizetype kBlock = 64 * 1024;
    SectionTests tests;
    QByteArray buffer;
    qsizetype carry = 0;  // bytes of an unfinished line at the start of the buffer
    bool first = bomRule;
    for (std::int64_t left = device ? std::max<std::int64_t>(0, length) : 0; left > 0 || carry > 0;) {
        const qsizetype want = static_cast<qsizetype>(std::min<std::int64_t>(kBlock, left));
        buffer.resize(carry + want);
        const qint64 got = want > 0 ? device->read(buffer.data() + carry, want) : 0;
        const bool last = got <= 0 || got == left;
        left = got <= 0 ? 0 : left - got;
        const qsizetype size = carry + static_cast<qsizetype>(std::max<qint64>(got, 0));
        if (size == 0)
            break;
        if (cancelRequested(cancelFlag))
            return cancelled();
        // The lines that are complete: up to the last line feed, or all at the end.
        // (The carried bytes hold no line feed.)
        qsizetype complete = size;
        if (!last) {
            const char* data = buffer.constData();
            while (complete > carry && data[complete - 1] != '\n')
                --complete;
            if (complete == carry)
                complete = 0;
        }
        if (complete > 0) {
            if (first && startsWithBom(QByteArray::fromRawData(buffer.constData(), complete)))
                return QString::fromLatin1(kEncodingUtf8Bom);
            first = false;
            if (!tests.testLines(buffer.constData(), complete))
                break;
        }
        carry = size - complete;
        if (carry > 0 && complete > 0)
            std::memmove(buffer.data(), buffer.constData() + complete, static_cast<std::size_t>(carry));
        if (last && complete == size)
            break;
    }
    if (cancelRequested(cancelFlag))
        return cancelled();
    return chooseEncoding(tests.utf8, tests.acp, tests.gb, ansiCodePageIsSingleByte());
}

}  // namespace

QString detectSectionEncoding(QIODevice* device, std::int64_t length, const std::atomic<bool>* cancelFlag,
                              bool* cancelledOut)
{
    return detectInBlocks(device, length, cancelFlag, cancelledOut, true);
}

QString detectLinesEncoding(QIODevice* device, std::int64_t length, const std::atomic<bool>* cancelFlag,
                            bool* cancelledOut)
{
    return detectInBlocks(device, length, cancelFlag, cancelledOut, false);
}

QString decodeWindows1252(const QByteArray& bytes)
{
    // 0x80 to 0x9F; the five the code page leaves undefined read as in Latin-1.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return text;
}

QString decodeText(const QByteArray& bytes, const QString& name)
{
    if (name == QLatin1String(kEncodingUtf8) || name == QLatin1String(kEncodingUtf8Bom))
        return decodeUtf8(bytes);
    if (name == QLatin1String(kEncodingGb18030))
        return platform::codePageDecode(platform::CodePageId::Gb18030, bytes);
    if (name == QLatin1String(kEncodingAnsi))
        return platform::codePageDecode(platform::CodePageId::Ansi, bytes);
    if (name == QLatin1String(kCharsetWindows1252))
        return decodeWindows1252(bytes);
    return QString::fromLatin1(bytes);
}

}  // namespace patch
