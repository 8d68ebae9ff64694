// In-place editing of one INI value: every byte but the edited value stays,
// and the toolkit's settings layer reads the result as intended.

#include "settings/inifile.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using patch::withIniValue;

// Runs withIniValue over a table of small files and checks each result twice: byte for byte
// against the expected text, then by loading it through QSettings. The rows supply the input, the
// key, the new value and the expected output, and the single test body runs once per row, so a
// further case needs only a further row. The group is fixed to General, which QSettings spells
// [%General] in an INI file.
class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void editsInPlace_data();
    void editsInPlace();
};

void TestIniFile::editsInPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");

    // With no input there is nothing to copy a style from: the header and the key are both
    // created, and lines end in a plain line feed.
    QTest::newRow("empty file") << QByteArray() << QByteArray("Wrap") << QByteArray("true")
                                << QByteArray("[%General]\nWrap=true\n");
    // Indentation and the spaces around the equals sign stay, but the two spaces after the old
    // value go with it: "  Wrap = false  " becomes "  Wrap = true".
    QTest::newRow("replaced, spacing before the value kept")
        << QByteArray("[%General]\n  Wrap = false  \nTreeWidth=220\n") << QByteArray("Wrap")
        << QByteArray("true") << QByteArray("[%General]\n  Wrap = true\nTreeWidth=220\n");
    // The key goes directly under ViewMode and above the blank line, so the gap before [Shortcuts]
    // survives.
    QTest::newRow("added after the group's last key")
        << QByteArray("[%General]\nViewMode=split\n\n[Shortcuts]\nNextFile=F5\n") << QByteArray("Wrap")
        << QByteArray("true")
        << QByteArray("[%General]\nViewMode=split\nWrap=true\n\n[Shortcuts]\nNextFile=F5\n");
    // QSettings reads an unquoted comma as a list separator and an unquoted semicolon as a comment
    // start, so loading and saving these bindings through it would change them. A byte edit leaves
    // them alone.
    QTest::newRow("group appended, bindings untouched")
        << QByteArray("[Shortcuts]\nPrevFile=Ctrl+,\nFind=Ctrl+;|F3\n") << QByteArray("Wrap")
        << QByteArray("true")
        << QByteArray("[Shortcuts]\nPrevFile=Ctrl+,\nFind=Ctrl+;|F3\n\n[%General]\nWrap=true\n");
    // The last line must be ended first, or the two keys would run together as
    // "ViewMode=splitWrap=true".
    QTest::newRow("no final line ending")
        << QByteArray("[%General]\nViewMode=split") << QByteArray("Wrap") << QByteArray("true")
        << QByteArray("[%General]\nViewMode=split\nWrap=true\n");
    QTest::newRow("header at the very end") << QByteArray("[%General]") << QByteArray("Wrap")
                                            << QByteArray("true")
                                            << QByteArray("[%General]\nWrap=true\n");
    // The added line takes the file's own ending, so the result does not mix "\r\n" with "\n".
    QTest::newRow("CRLF file") << QByteArray("[%General]\r\nViewMode=split\r\n") << QByteArray("Wrap")
                               << QByteArray("true")
                               << QByteArray("[%General]\r\nViewMode=split\r\nWrap=true\r\n");
    // To QSettings, [General] means no group at all, so its Wrap is a different key from
    // General/Wrap. Editing it would leave the read-back below without a value.
    QTest::newRow("plain [General] holds top-level keys")
        << QByteArray("[General]\nWrap=false\n") << QByteArray("Wrap") << QByteArray("true")
        << QByteArray("[General]\nWrap=false\n\n[%General]\nWrap=true\n");
    QTest::newRow("same key in another group untouched")
        << QByteArray("[Other]\nWrap=false\n[%General]\nWrap=false\n") << QByteArray("Wrap")
        << QByteArray("true") << QByteArray("[Other]\nWrap=false\n[%General]\nWrap=true\n");
    // The file holds one backslash before the line feed, which joins "fa" and "lse" into one
    // value. Replacing only the first physical line would leave "lse" behind as a stray line.
    QTest::newRow("continued value replaced whole")
        << QByteArray("[%General]\nWrap=fa\\\nlse\nTreeWidth=220\n") << QByteArray("Wrap")
        << QByteArray("true") << QByteArray("[%General]\nWrap=true\nTreeWidth=220\n");
    // Here the file holds two backslashes, an escaped backslash, so the line feed does end
    // ViewMode. Taken as a continuation, it would hide the Wrap line and a second one would be
    // added.
    QTest::newRow("escaped backslash does not continue")
        << QByteArray("[%General]\nViewMode=a\\\\\nWrap=false\n") << QByteArray("Wrap")
        << QByteArray("true") << QByteArray("[%General]\nViewMode=a\\\\\nWrap=true\n");
    QTest::newRow("comments kept") << QByteArray("[%General]\n; Wrap=false\nWrap=false\n; end\n")
                                   << QByteArray("Wrap") << QByteArray("true")
                                   << QByteArray("[%General]\n; Wrap=false\nWrap=true\n; end\n");
    // Repeated sections are one group to QSettings, so a copy left at false could still be the
    // value it returns.
    QTest::newRow("every copy of the key replaced")
        << QByteArray("[%General]\nWrap=false\n[x]\n[%General]\nWrap=false\n") << QByteArray("Wrap")
        << QByteArray("true") << QByteArray("[%General]\nWrap=true\n[x]\n[%General]\nWrap=true\n");
    // %47 is the hexadecimal escape for G, so the decoded name matches while the header keeps its
    // escaped bytes.
    QTest::newRow("escaped section name")
        << QByteArray("[%47eneral]\nWrap=false\n") << QByteArray("Wrap") << QByteArray("true")
        << QByteArray("[%47eneral]\nWrap=true\n");
    QTest::newRow("keys are case-sensitive")
        << QByteArray("[%General]\nwrap=false\n") << QByteArray("Wrap") << QByteArray("true")
        << QByteArray("[%General]\nwrap=false\nWrap=true\n");
    // The read-back gives an empty string for a missing key too, so here it is the byte comparison
    // that proves the line is still present.
    QTest::newRow("empty value") << QByteArray("[%General]\nViewMode=split\n")
                                 << QByteArray("ViewMode") << QByteArray()
                                 << QByteArray("[%General]\nViewMode=\n");
    QTest::newRow("comment after the value kept")
        << QByteArray("[%General]\nViewMode=split ; I like split\nWrap=false\n") << QByteArray("ViewMode")
        << QByteArray("unified") << QByteArray("[%General]\nViewMode=unified ; I like split\nWrap=false\n");
    QTest::newRow("comment right after the value kept")
        << QByteArray("[%General]\nTreeWidth=220;narrow\n") << QByteArray("TreeWidth") << QByteArray("300")
        << QByteArray("[%General]\nTreeWidth=300;narrow\n");
    // The value ends at the closing quote, not at the semicolon inside it. Cutting at the first
    // semicolon would leave part of the old value in the line.
    QTest::newRow("semicolon in quotes is part of the value")
        << QByteArray("[%General]\nViewMode=\"a;b\" ; note\n") << QByteArray("ViewMode") << QByteArray("split")
        << QByteArray("[%General]\nViewMode=split ; note\n");
    // The three mark bytes precede the bracket, so the header is not at the very start of the
    // file. They must be stepped over when matching and still be written back.
    QTest::newRow("byte-order mark: the first section is edited")
        << QByteArray("\xEF\xBB\xBF[%General]\nWrap=false\n") << QByteArray("Wrap") << QByteArray("true")
        << QByteArray("\xEF\xBB\xBF[%General]\nWrap=true\n");
    QTest::newRow("byte-order mark: key added to the first section")
        << QByteArray("\xEF\xBB\xBF[%General]\nWrap=false\n\n[Shortcuts]\nFind=F3\n") << QByteArray("TreeWidth")
        << QByteArray("300")
        << QByteArray("\xEF\xBB\xBF[%General]\nWrap=false\nTreeWidth=300\n\n[Shortcuts]\nFind=F3\n");
    QTest::newRow("CR-only file") << QByteArray("[%General]\rViewMode=split\rWrap=false\r[Shortcuts]\rFind=F3\r")
                                  << QByteArray("Wrap") << QByteArray("true")
                                  << QByteArray("[%General]\rViewMode=split\rWrap=true\r[Shortcuts]\rFind=F3\r");
    // A lone carriage return counts as a line ending and is also what the added line gets.
    QTest::newRow("CR-only file, key added")
        << QByteArray("[%General]\rViewMode=split\r[Shortcuts]\rFind=F3\r") << QByteArray("Wrap")
        << QByteArray("true") << QByteArray("[%General]\rViewMode=split\rWrap=true\r[Shortcuts]\rFind=F3\r");
    // The edit must not depend on the whole file being well formed: a line without an equals sign
    // and an unclosed quote pass through unchanged.
    QTest::newRow("unparsable lines elsewhere kept")
        << QByteArray("[%General]\nWrap=false\n\n[Shortcuts]\nno equals sign\nOdd=\"open quote\n")
        << QByteArray("TreeWidth") << QByteArray("300")
        << QByteArray("[%General]\nWrap=false\nTreeWidth=300\n\n[Shortcuts]\nno equals sign\n"
                      "Odd=\"open quote\n");
}

void TestIniFile::editsInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);

    const QByteArray result = withIniValue(before, QStringLiteral("General"), key, value);
    QCOMPARE(result, after);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(result);
    // Closing flushes QFile's buffer. The object is still alive when QSettings opens the path, so
    // without this the data might not be on disk yet.
    out.close();
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("General/") + QString::fromLatin1(key)).toString(),
             QString::fromLatin1(value));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
