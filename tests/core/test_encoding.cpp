// Encoding detection and decoding of patch pieces.

#include "platform/codepage.h"
#include "scan/encoding.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QTest>

using namespace patch;

namespace {

// Sets the legacy code page for one test and restores the previous one.
class AnsiCodePage {
public:
    // The old value is saved in the initialisers, before the body changes the variable. An empty
    // name removes the variable, so that row runs with the default code page.
    explicit AnsiCodePage(const QByteArray& name)
        : m_had(qEnvironmentVariableIsSet("QUILLMERE_ANSI_CODEPAGE")),
          m_previous(qgetenv("QUILLMERE_ANSI_CODEPAGE"))
    {
        if (name.isEmpty())
            qunsetenv("QUILLMERE_ANSI_CODEPAGE");
        else
            qputenv("QUILLMERE_ANSI_CODEPAGE", name);
    }
    // Puts back the old value, or removes the variable if it was not set, so the next test or row
    // starts from the environment it would have had without this one.
    ~AnsiCodePage()
    {
        if (m_had)
            qputenv("QUILLMERE_ANSI_CODEPAGE", m_previous);
        else
            qunsetenv("QUILLMERE_ANSI_CODEPAGE");
    }

private:
    // Needed beside m_previous because qgetenv returns an empty array for an unset variable as
    // well as for an empty one.
    bool m_had;
    QByteArray m_previous;
};

}  // namespace

// The tests build on each other: validity of bytes in one encoding, then the choice of an encoding
// for one piece, then the choice for a whole section read from a device. UTF-8 is preferred where
// it fits. Otherwise GB18030 comes before a single-byte legacy code page, which accepts nearly any
// bytes, but after a multi-byte one, and Latin-1 remains when no candidate fits.
class TestEncoding : public QObject {
    Q_OBJECT
private slots:
    void utf8Validity_data();
    void utf8Validity();
    void singleByteProbe_data();
    void singleByteProbe();
    void detect_data();
    void detect();
    void windows1252UndefinedBytesDecodeAsControls();
    void validityAfterAnInvalidLine();
    void decode_data();
    void decode();
    void sectionDetection_data();
    void sectionDetection();
    void sectionDetectionHonoursRangeAndCancel();
};

void TestEncoding::utf8Validity_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ascii") << QByteArray("src/main.c") << true;
    QTest::newRow("e acute") << QByteArray("caf\xC3\xA9") << true;
    QTest::newRow("emoji") << QByteArray("\xF0\x9F\x98\x80") << true;
    QTest::newRow("incomplete at end") << QByteArray("caf\xC3") << false;
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << false;
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
    // ED A0 80 would decode to D800, a surrogate, and F4 90 80 80 in the next row to 110000, one
    // past the last code point.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("windows-1252 e acute") << QByteArray("caf\xE9") << false;
}

void TestEncoding::utf8Validity()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(isValidUtf8(bytes), valid);
    // The test must agree with what the stateless decoder reports.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString makes the decoding run; the call alone returns a lazy object, and
    // hasError would then have nothing to report. Stateless makes a sequence cut off at the end
    // count as an error instead of waiting for more input.
    const QString text = decoder(bytes);
    QCOMPARE(!decoder.hasError(), valid);
}

void TestEncoding::singleByteProbe_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("inForce");
    QTest::newRow("default") << QByteArray() << true << QStringLiteral("windows-1252");
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << true << QStringLiteral("windows-1252");
    QTest::newRow("ISO-8859-15") << QByteArray("ISO-8859-15") << true << QStringLiteral("ISO-8859-15");
    QTest::newRow("KOI8-R") << QByteArray("KOI8-R") << true << QStringLiteral("KOI8-R");
    QTest::newRow("windows-1253") << QByteArray("windows-1253") << true << QStringLiteral("windows-1253");
    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS") << false << QStringLiteral("Shift_JIS");
    QTest::newRow("GBK") << QByteArray("GBK") << false << QStringLiteral("GBK");
    QTest::newRow("Big5") << QByteArray("Big5") << false << QStringLiteral("Big5");
    QTest::newRow("EUC-KR") << QByteArray("EUC-KR") << false << QStringLiteral("EUC-KR");
    QTest::newRow("unknown name falls back") << QByteArray("no-such-codec") << true << QStringLiteral("windows-1252");
}

void TestEncoding::singleByteProbe()
{
    QFETCH(QByteArray, codec);
    QFETCH(bool, single);
    QFETCH(QString, inForce);
    AnsiCodePage acp(codec);
    QCOMPARE(platform::ansiCodePageName(), inForce);
    QCOMPARE(ansiCodePageIsSingleByte(), single);
}

void TestEncoding::detect_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    // Single-byte legacy code page.
    QTest::newRow("ascii") << QByteArray("windows-1252") << QByteArray("docs/read me.txt") << "UTF-8";
    QTest::newRow("utf-8") << QByteArray("windows-1252") << QByteArray("caf\xC3\xA9.txt") << "UTF-8";
    QTest::newRow("bom") << QByteArray("windows-1252") << QByteArray("\xEF\xBB\xBFname") << "UTF-8 BOM";
    // E9 opens a GB18030 pair but nothing follows it, so GB18030 drops out and windows-1252 takes
    // the byte.
    QTest::newRow("1252 word at end") << QByteArray("windows-1252") << QByteArray("caf\xE9") << "CP_ACP";
    // E9 74 and E9 73 are both GB18030 pairs, so GB18030 is chosen although windows-1252 would
    // accept the same bytes.
    QTest::newRow("high byte then 40..FE is GB18030")
        << QByteArray("windows-1252") << QByteArray("\xE9t\xE9s.txt") << "GB18030";
    QTest::newRow("nothing fits") << QByteArray("windows-1253") << QByteArray("x\xFF") << "Latin-1";
    // E1 E2 is a pair, but E3 is left over, so of the two only the single-byte code page fits.
    QTest::newRow("1253 valid, GB18030 not") << QByteArray("windows-1253") << QByteArray("\xE1\xE2\xE3") << "CP_ACP";
    // Multi-byte legacy code page: it wins over GB18030.
    QTest::newRow("shift_jis and gb both valid")
        << QByteArray("Shift_JIS") << QByteArray("\x82\xA0\x82\xA2") << "CP_ACP";
    QTest::newRow("gb18030 four-byte, not shift_jis")
        << QByteArray("Shift_JIS") << QByteArray("\x81\x30\x81\x30") << "GB18030";
    QTest::newRow("shift_jis incomplete at end")
        << QByteArray("Shift_JIS") << QByteArray("ab\xFF\x82") << "Latin-1";
}

void TestEncoding::detect()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    AnsiCodePage acp(codec);
    QCOMPARE(detectEncoding(bytes), encoding);
}

void TestEncoding::windows1252UndefinedBytesDecodeAsControls()
{
    // Windows and ICU both map the five unassigned bytes of windows-1252 to
    // the C1 controls of the same value, so they are valid there.
    AnsiCodePage acp("windows-1252");
    for (const char b : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
        const QByteArray bytes(1, b);
        QVERIFY(isValidInCodePage(bytes, CodePage::Ansi));
        // char can be signed, which makes these values negative; the cast gives 0081 for byte 81
        // and not FF81.
        QCOMPARE(decodeText(bytes, QStringLiteral("CP_ACP")), QString(QChar(static_cast<unsigned char>(b))));
    }
    // Byte 80 is assigned in windows-1252, to the euro sign, so this tells the code page apart
    // from Latin-1, which would give U+0080.
    QCOMPARE(decodeText(QByteArray("\x80"), QStringLiteral("CP_ACP")), QString(QChar(0x20AC)));
}

void TestEncoding::validityAfterAnInvalidLine()
{
    // The decoders are reused; an error on one call must not leak into the next.
    AnsiCodePage acp("Shift_JIS");
    for (int round = 0; round < 3; ++round) {
        QVERIFY(!isValidInCodePage(QByteArray("\x82\x20"), CodePage::Ansi));
        QVERIFY(isValidInCodePage(QByteArray("\x82\xA0"), CodePage::Ansi));
        // This ends on half a pair. If E9 were kept for the next call it would pair with C4, then
        // E3 with BA, and C3 would be left over, so good input would fail.
        QVERIFY(!isValidInCodePage(QByteArray("caf\xE9"), CodePage::Gb18030));
        QVERIFY(isValidInCodePage(QByteArray("\xC4\xE3\xBA\xC3"), CodePage::Gb18030));
    }
}

void TestEncoding::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9") << "UTF-8" << QStringLiteral("caf\u00E9");
    // Just one mark belongs to the encoding; the second is text and stays as U+FEFF.
    QTest::newRow("first bom only")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << "UTF-8 BOM" << QStringLiteral("\uFEFFx");
    QTest::newRow("bom under UTF-8 name") << QByteArray("\xEF\xBB\xBFx") << "UTF-8" << QStringLiteral("x");
    QTest::newRow("invalid utf-8") << QByteArray("a\xFFz") << "UTF-8" << QStringLiteral("a\uFFFDz");
    QTest::newRow("incomplete utf-8 at end") << QByteArray("a\xC3") << "UTF-8" << QStringLiteral("a\uFFFD");
    QTest::newRow("gb18030") << QByteArray("\xC4\xE3\xBA\xC3") << "GB18030" << QStringLiteral("\u4F60\u597D");
    QTest::newRow("gb18030 incomplete at end") << QByteArray("caf\xE9") << "GB18030" << QStringLiteral("caf\uFFFD");
    QTest::newRow("gb18030 empty") << QByteArray() << "GB18030" << QString();
    QTest::newRow("cp_acp") << QByteArray("caf\xE9") << "CP_ACP" << QStringLiteral("caf\u00E9");
    QTest::newRow("latin-1") << QByteArray("caf\xE9\x80") << "Latin-1" << QStringLiteral("caf\u00E9\u0080");
    QTest::newRow("unknown name is latin-1") << QByteArray("\xE9") << "EBCDIC" << QStringLiteral("\u00E9");
}

void TestEncoding::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    AnsiCodePage acp("windows-1252");
    QCOMPARE(decodeText(bytes, encoding), text);
}

void TestEncoding::sectionDetection_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("ascii") << QByteArray("windows-1252") << QByteArray("@@ -1 +1 @@\n-a\n+b\n") << "UTF-8";
    QTest::newRow("utf-8") << QByteArray("windows-1252") << QByteArray(" x\n+caf\xC3\xA9\n") << "UTF-8";
    QTest::newRow("bom on first line") << QByteArray("windows-1252") << QByteArray("\xEF\xBB\xBF-a\n") << "UTF-8 BOM";
    QTest::newRow("bom later is not a mark")
        << QByteArray("windows-1252") << QByteArray("-a\n+\xEF\xBB\xBF\n") << "UTF-8";
    // Each line on its own: a GB18030 pair here, a word ending in a 1252
    // letter there; only the legacy code page takes both.
    QTest::newRow("lines rule out gb18030")
        << QByteArray("windows-1252") << QByteArray("-\xE9t\xE9s\n+caf\xE9\n") << "CP_ACP";
    QTest::newRow("gb18030 lines") << QByteArray("windows-1252") << QByteArray("-\xC4\xE3\n+\xBA\xC3\n") << "GB18030";
    // One line that no candidate accepts decides for the section; the good line after it does not
    // win it back.
    QTest::newRow("no candidate") << QByteArray("windows-1253") << QByteArray("-\xFF\n+ok\n") << "Latin-1";
    QTest::newRow("sequence cannot span lines")
        << QByteArray("Shift_JIS") << QByteArray("-\x82\n\xA0\n") << "Latin-1";
    // Sections read in blocks of 64 KiB: lines and sequences across a block's
    // end are still tested whole, and a line is never joined with the next.
    const QByteArray filler = QByteArray(65534, 'x') + '\n';
    // C3 is byte 65536, the last of the first block, and A9 opens the second. Tested block by
    // block, both halves would be invalid.
    QTest::newRow("sequence across a block end")
        << QByteArray("windows-1252") << QByteArray(65535, 'a') + "\xC3\xA9\n+b\n" << "UTF-8";
    // Each filler is 65535 bytes with its line feed, so the last line starts two bytes before the
    // second block ends and E9 lies in the third.
    QTest::newRow("late invalid byte after ascii blocks")
        << QByteArray("windows-1252") << filler + filler + QByteArray(" caf\xE9\n") << "CP_ACP";
    QTest::newRow("line longer than a block")
        << QByteArray("windows-1252") << QByteArray(200000, 'y') + "\xC4\xE3\n" << "GB18030";
    // If the rest after the last line feed were not tested, only ASCII would have been seen and
    // the answer would be UTF-8.
    QTest::newRow("last line without a line feed")
        << QByteArray("windows-1252") << filler + QByteArray("+caf\xE9") << "CP_ACP";
    // The mark settles the answer: FF on the second line is not valid UTF-8 and still does not
    // change it.
    QTest::newRow("bom on a first line longer than a block")
        << QByteArray("windows-1252") << "\xEF\xBB\xBF" + QByteArray(70000, 'z') + "\n\xFF\n" << "UTF-8 BOM";
    // 82 ends the first block and the line feed opens the next. Carrying 82 over without that line
    // feed would wrongly make the pair 82 A0.
    QTest::newRow("sequence cannot span lines at a block end")
        << QByteArray("Shift_JIS") << QByteArray(65535, 'a') + "\x82\n\xA0\n" << "Latin-1";
}

void TestEncoding::sectionDetection()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, section);
    QFETCH(QString, encoding);
    AnsiCodePage acp(codec);
    QBuffer buffer(&section);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // Starts as true so that the test fails unless the call itself writes false, even with no
    // cancel flag given.
    bool cancelled = true;
    QCOMPARE(detectSectionEncoding(&buffer, section.size(), nullptr, &cancelled), encoding);
    QVERIFY(!cancelled);
}

void TestEncoding::sectionDetectionHonoursRangeAndCancel()
{
    AnsiCodePage acp("windows-1252");
    // Only the range from the current position is read: the invalid bytes
    // before and after it do not count.
    QByteArray data("\xFF\xFF\n+caf\xC3\xA9\n\xFF\n");
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(buffer.seek(3));
    // Three bytes are skipped and the next seven are +caf, C3 A9 and the line feed. Both pointers
    // may be null.
    QCOMPARE(detectSectionEncoding(&buffer, 7, nullptr, nullptr), QStringLiteral("UTF-8"));

    QVERIFY(buffer.seek(0));
    std::atomic<bool> cancel{true};
    bool cancelled = false;
    // A cancel set beforehand gives UTF-8 although the data starts with FF, so the result means
    // nothing until cancelled has been looked at.
    QCOMPARE(detectSectionEncoding(&buffer, data.size(), &cancel, &cancelled), QStringLiteral("UTF-8"));
    QVERIFY(cancelled);

    QVERIFY(buffer.seek(0));
    cancel = false;
    // With the flag cleared the whole buffer is tested: FF rules out UTF-8 and GB18030, and
    // windows-1252 accepts all of it. cancelled must also go back from true to false.
    QCOMPARE(detectSectionEncoding(&buffer, data.size(), &cancel, &cancelled), QStringLiteral("CP_ACP"));
    QVERIFY(!cancelled);
}

QTEST_GUILESS_MAIN(TestEncoding)
#include "test_encoding.moc"
