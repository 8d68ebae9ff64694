// The hunk header grammar, the stray-change test and the white-space squeeze.

#include "scan/hunkheader.h"

#include <QTest>

using namespace patch;

// Checks three functions that each judge a single line without its line feed: the hunk header
// parser, the stray-change test and the squeeze. Qt Test runs each slot once per row of the _data
// slot of the same name, so a new case needs only a new row. The tests share no state.
class TestHunkHeader : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void stray_data();
    void stray();
    void squeezeText_data();
    void squeezeText();
};

void TestHunkHeader::parse_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("ok");
    // The end value is the offset just past the last number: in "@@ -3 +4 @@" the 4 is at offset
    // 7, so end is 8.
    QTest::addColumn<QList<int>>("numbers");  // oldStart, oldCount, newStart, newCount, end
    QTest::newRow("full") << QByteArray("@@ -12,7 +13,9 @@ int main()") << true << QList<int>{12, 7, 13, 9, 14};
    // A count that is left out reads as 1.
    QTest::newRow("no counts") << QByteArray("@@ -3 +4 @@") << true << QList<int>{3, 1, 4, 1, 8};
    QTest::newRow("zero counts") << QByteArray("@@ -0,0 +1,2 @@") << true << QList<int>{0, 0, 1, 2, 12};
    QTest::newRow("spaces after signs") << QByteArray("@@ -  1,2 +  3,4 @@") << true << QList<int>{1, 2, 3, 4, 16};
    QTest::newRow("largest start") << QByteArray("@@ -2147483647 +1 @@") << true
                                   << QList<int>{2147483647, 1, 1, 1, 17};
    // Between the ranges exactly one space is accepted, unlike after a sign, where the row above
    // with extra spaces parses.
    QTest::newRow("two spaces between ranges") << QByteArray("@@ -1,2  +1,2 @@") << false << QList<int>{};
    QTest::newRow("no space before closing") << QByteArray("@@ -1,2 +1,2@@") << false << QList<int>{};
    // One more than the largest signed 32-bit value, which the row "largest start" accepts; the
    // header is refused rather than wrapped or clamped.
    QTest::newRow("start beyond 32 bits") << QByteArray("@@ -2147483648 +1 @@") << false << QList<int>{};
    QTest::newRow("count beyond 32 bits") << QByteArray("@@ -1,99999999999 +1 @@") << false << QList<int>{};
    QTest::newRow("empty count") << QByteArray("@@ -1, +1 @@") << false << QList<int>{};
    QTest::newRow("sign before number") << QByteArray("@@ -+1 +1 @@") << false << QList<int>{};
    QTest::newRow("no closing") << QByteArray("@@ -1 +1") << false << QList<int>{};
    QTest::newRow("combined") << QByteArray("@@@ -1 -1 +1 @@@") << false << QList<int>{};
    QTest::newRow("svn property") << QByteArray("## -0,0 +1 ##") << false << QList<int>{};
}

void TestHunkHeader::parse()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, ok);
    QFETCH(QList<int>, numbers);
    const HunkHeader h = parseHunkHeader(line);
    QCOMPARE(h.ok, ok);
    // Refused rows carry an empty list, so the numbers are compared only for a header that parsed.
    if (ok)
        QCOMPARE((QList<int>{h.oldStart, h.oldCount, h.newStart, h.newCount, h.end}), numbers);
    // The quick test looks at the prefix alone: "@@ -1 +1" passes it although parsing fails, while
    // "@@@ " and "## " do not.
    QCOMPARE(looksLikeHunkHeader(line), line.startsWith("@@ "));
}

void TestHunkHeader::stray_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("stray");
    QTest::newRow("added") << QByteArray("+x") << true;
    QTest::newRow("removed") << QByteArray("-") << true;
    QTest::newRow("signature") << QByteArray("-- ") << false;
    QTest::newRow("double dash") << QByteArray("--") << false;
    // A removed line with the text "-- a/x" looks the same, and a single line cannot tell the two
    // apart.
    QTest::newRow("file line") << QByteArray("--- a/x") << true;
    QTest::newRow("signature with more") << QByteArray("-- x") << true;
    QTest::newRow("context") << QByteArray(" x") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestHunkHeader::stray()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, stray);
    QCOMPARE(isStrayChangeLine(line), stray);
}

void TestHunkHeader::squeezeText_data()
{
    // Space, tab, vertical tab and form feed are blanks: a run inside the text becomes one space,
    // and runs at either end vanish.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("squeezed");
    QTest::newRow("blanks only") << QByteArray(" \t \v\f ") << QByteArray();
    QTest::newRow("inner runs") << QByteArray("  a \t b\f\fc  ") << QByteArray("a b c");
    QTest::newRow("carriage return kept") << QByteArray("a  b\r") << QByteArray("a b\r");
    // A carriage return is not a blank, so it stays while the blanks after it go.
    QTest::newRow("carriage return before blanks") << QByteArray("a\r  ") << QByteArray("a\r");
}

void TestHunkHeader::squeezeText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, squeezed);
    QCOMPARE(squeeze(text), squeezed);
}

QTEST_GUILESS_MAIN(TestHunkHeader)
#include "test_hunkheader.moc"
