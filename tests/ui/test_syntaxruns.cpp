// A side's syntax spans carried over to the pieces the painter lays out:
// which units of which piece take which style, through tabs, marks, word
// bands, surrogate pairs and spans that break the table's promises.

#include "diffview/syntaxruns.h"
#include "diffview/textlayout.h"

#include <QTest>

#include <vector>

using namespace patch;
using namespace patch::ui;

namespace {

// Each style's colour is its number, so runs read back as styles.
SyntaxColours numbered()
{
    SyntaxColours palette{};
    for (int i = 0; i < kSyntaxStyleCount; ++i)
        palette[i] = static_cast<QRgb>(i);
    return palette;
}

// "K" Keyword, "S" String, "C" Comment, "N" Normal; "start+length" each.
std::vector<StyleSpan> spansOf(const QString& list)
{
    std::vector<StyleSpan> out;
    for (const QString& item : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        StyleSpan s;
        const QStringList parts = item.mid(1).split(QLatin1Char('+'));
        s.start = parts.at(0).toInt();
        s.length = static_cast<std::uint16_t>(parts.at(1).toInt());
        const QChar c = item.at(0);
        s.style = c == u'K' ? SyntaxStyle::Keyword : c == u'S' ? SyntaxStyle::String
                : c == u'C' ? SyntaxStyle::Comment : SyntaxStyle::Normal;
        out.push_back(s);
    }
    return out;
}

QString letter(QRgb colour)
{
    switch (static_cast<SyntaxStyle>(colour)) {
    case SyntaxStyle::Keyword: return QStringLiteral("K");
    case SyntaxStyle::String: return QStringLiteral("S");
    case SyntaxStyle::Comment: return QStringLiteral("C");
    default: return QStringLiteral("?");
    }
}

// "piece:from-to=K ..." for every run, pieces numbered from 0.
QString described(const QList<TextSegment>& segments, const SegmentColours& colours)
{
    QStringList out;
    for (int i = 0; i < segments.size(); ++i) {
        for (const ColourRun& run : colours.of(i))
            out << QStringLiteral("%1:%2-%3=%4").arg(i).arg(run.from).arg(run.to).arg(letter(run.colour));
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

class TestSyntaxRuns : public QObject {
    Q_OBJECT
private slots:
    void runs_data();
    void runs();
    void piecesOfOtherText();
    void matchesKeepTheTextColour();
};

void TestSyntaxRuns::runs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bandStart");  // a word band [bandStart, bandEnd), or none
    QTest::addColumn<int>("bandEnd");
    QTest::addColumn<bool>("showBlanks");
    QTest::addColumn<QString>("spans");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a keyword") << "int x;" << 0 << 0 << false << "K0+3" << "0:0-3=K";
    QTest::newRow("no spans") << "int x;" << 0 << 0 << false << "" << "";
    QTest::newRow("Normal takes no colour") << "int x;" << 0 << 0 << false << "N0+6" << "";
    QTest::newRow("after a tab") << "\tint" << 0 << 0 << false << "K1+3" << "0:4-7=K";
    QTest::newRow("a tab inside the span") << "a\tb" << 0 << 0 << false << "S0+3" << "0:0-5=S";
    QTest::newRow("a tab after a letter") << "a\tb" << 0 << 0 << false << "K2+1" << "0:4-5=K";
    QTest::newRow("adjacent spans of one style") << "abcd" << 0 << 0 << false << "K0+2 K2+2" << "0:0-4=K";
    QTest::newRow("adjacent spans of two") << "abcd" << 0 << 0 << false << "K0+2 S2+2" << "0:0-2=K 0:2-4=S";
    QTest::newRow("a gap between") << "abcdef" << 0 << 0 << false << "K0+2 S4+2" << "0:0-2=K 0:4-6=S";
    QTest::newRow("a word band keeps its own colour")
        << "abc def" << 4 << 7 << false << "K0+7" << "0:0-4=K";
    QTest::newRow("a band in the middle")
        << "abc def ghi" << 4 << 7 << false << "C0+11" << "0:0-4=C 2:0-4=C";
    QTest::newRow("a mark between") << QStringLiteral("a\u200Bb") << 0 << 0 << false << "S0+3" << "0:0-1=S 2:0-1=S";
    QTest::newRow("a mark, then a tab") << QStringLiteral("\u200B\tx") << 0 << 0 << false << "K1+2" << "1:0-5=K";
    QTest::newRow("a shown tab") << "x\ty" << 1 << 2 << true << "K0+3" << "0:0-1=K 2:0-1=K";
    QTest::newRow("a surrogate pair") << QStringLiteral("\U0001F600x") << 0 << 0 << false << "K0+2 S2+1"
                                      << "0:0-2=K 0:2-3=S";
    QTest::newRow("a span past the end") << "ab" << 0 << 0 << false << "K1+10" << "0:1-2=K";
    QTest::newRow("a span wholly past the end") << "ab" << 0 << 0 << false << "K5+2" << "";
    QTest::newRow("overlapping spans: none") << "abcd" << 0 << 0 << false << "K0+3 S2+2" << "";
    QTest::newRow("spans out of order: none") << "abcd" << 0 << 0 << false << "S2+2 K0+2" << "";
}

void TestSyntaxRuns::runs()
{
    QFETCH(QString, text);
    QFETCH(int, bandStart);
    QFETCH(int, bandEnd);
    QFETCH(bool, showBlanks);
    QFETCH(QString, spans);
    const InlineSpans band = bandEnd > bandStart ? InlineSpans{{bandStart, bandEnd}} : InlineSpans{};
    const QList<TextSegment> segments = cutSegments(text, band, showBlanks);
    const std::vector<StyleSpan> list = spansOf(spans);
    const SegmentColours colours =
        segmentColours(text, segments, {list.data(), list.data() + list.size()}, numbered());
    QTEST(described(segments, colours), "expected");
    // Every run lies inside its piece.
    for (int i = 0; i < segments.size(); ++i) {
        for (const ColourRun& run : colours.of(i))
            QVERIFY(run.from >= 0 && run.from < run.to && run.to <= segments.at(i).text.size());
    }
}

// Pieces laid out from another line than the one the spans are of give no
// colours rather than colours in the wrong places.
void TestSyntaxRuns::piecesOfOtherText()
{
    const QList<TextSegment> segments = cutSegments(QStringLiteral("abcdef"), {});
    const std::vector<StyleSpan> list = spansOf(QStringLiteral("K0+2"));
    const SegmentColours colours =
        segmentColours(QStringLiteral("ab"), segments, {list.data(), list.data() + list.size()}, numbered());
    QVERIFY(colours.isEmpty());
}

// A find match inside a coloured span keeps the text colour: its piece
// takes no syntax colour, the pieces either side keep theirs.
void TestSyntaxRuns::matchesKeepTheTextColour()
{
    const QString text = QStringLiteral("abcdef");
    for (const bool current : {false, true}) {
        const FoundRanges found{{2, 4, current}};
        const QList<TextSegment> segments = cutSegments(text, {}, false, &found);
        const std::vector<StyleSpan> list = spansOf(QStringLiteral("K0+6"));
        const SegmentColours colours =
            segmentColours(text, segments, {list.data(), list.data() + list.size()}, numbered());
        QCOMPARE(described(segments, colours), QStringLiteral("0:0-2=K 2:0-2=K"));
    }
}

QTEST_MAIN(TestSyntaxRuns)
#include "test_syntaxruns.moc"
