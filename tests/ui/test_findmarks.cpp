// The find bar's matches as the row painter takes them: a row's matches
// out of the file's, the pieces a line is cut into at their edges, and
// their highlight drawn over the word bands with the text in its own
// colour, in plain, shaped, wrapped and marked lines.
#include "diffview/findmarks.h"
#include "diffview/textlayout.h"
#include "theme/theme.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include "pixels.h"

using namespace patch::ui;
using patch::test::columnsWhere;
using patch::test::pixelsOf;
using patch::test::pixelsWhere;

Q_DECLARE_METATYPE(FoundRanges)
Q_DECLARE_METATYPE(std::vector<FoundSpan>)

namespace {

// Pieces as text: a match in <>, the current one in <<>>, a word band in
// {}, a mark in [], pieces joined by "|".
QString joined(const QList<TextSegment>& segments)
{
    QStringList parts;
    for (const TextSegment& s : segments) {
        QString t = s.mark ? QStringLiteral("[%1]").arg(s.text) : s.text;
        if (s.highlighted)
            t = QStringLiteral("{%1}").arg(t);
        if (s.found == Found::Match)
            t = QStringLiteral("<%1>").arg(t);
        else if (s.found == Found::Current)
            t = QStringLiteral("<<%1>>").arg(t);
        parts << t;
    }
    return parts.join(QLatin1Char('|'));
}

QString rangesText(const FoundRanges& ranges)
{
    QStringList parts;
    for (const FoundRange& r : ranges)
        parts << QStringLiteral("%1-%2%3").arg(r.start).arg(r.end).arg(r.current ? "*" : "");
    return parts.join(QLatin1Char(' '));
}

const QColor kText(Qt::black);
const QColor kFoundText(0, 0, 255);
const QColor kBand(0, 200, 0);
const QColor kFound(255, 200, 0);
const QColor kCurrent(255, 120, 0);

TextPen findPen(QPainter* p)
{
    TextPen pen;
    pen.painter = p;
    pen.normal = pen.highlight = kText;
    pen.band = kBand;
    pen.mark = Qt::gray;
    pen.found = kFound;
    pen.current = kCurrent;
    pen.foundText = kFoundText;
    pen.baseline = 15;
    return pen;
}

// `text` drawn from x = 10 with word band `spans` and matches `found`.
QImage drawn(const QString& text, const InlineSpans& spans, const FoundRanges& found, bool wrap = false,
             int width = 600, int height = 20)
{
    const TextMeasure m(monoFont(UiScale{}));
    QList<TextSegment> segments = cutSegments(text, spans, false, &found);
    measureSegments(segments, m);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    const TextPen pen = findPen(&p);
    layoutText(segments, m, 10, width - 20, 0, wrap, &pen);
    return image;
}

// The columns (from, to) that hold a pixel of `colour`, -1 when none does.
std::pair<int, int> columnsOf(const QImage& image, const QColor& colour, int top = 0, int bottom = -1)
{
    int left = -1, right = -1;
    const int last = bottom < 0 ? image.height() - 1 : bottom;
    for (int x = 0; x < image.width(); ++x)
        for (int y = top; y <= last; ++y)
            if (image.pixelColor(x, y) == colour) {
                left = left < 0 ? x : left;
                right = x;
                break;
            }
    return {left, right};
}

// The ink of the two text colours: a glyph's edges blend into what lies
// under it, its fully covered pixels carry the pen's colour.
bool isFoundInk(const QColor& c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; }
bool isTextInk(const QColor& c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; }

}  // namespace

class TestFindMarks : public QObject {
    Q_OBJECT
private slots:
    void rowsMatches_data();
    void rowsMatches();
    void currentFollowsItsMatch();
    void pieces_data();
    void pieces();
    void highlightOverTheBand();
    void currentDiffers();
    void marksAndBlanksInTheTextColour();
    void wrappedMatchOnBothLines();
    void rightToLeftMatchCoversItsWord_data();
    void rightToLeftMatchCoversItsWord();
    void noPenNoHighlight();
};

void TestFindMarks::rowsMatches_data()
{
    QTest::addColumn<std::vector<FoundSpan>>("spans");
    QTest::addColumn<int>("current");  // index of the current span as given, -1: none
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    const std::vector<FoundSpan> three{{2, 0, 3}, {2, 5, 3}, {7, 1, 2}};
    QTest::newRow("none") << std::vector<FoundSpan>{} << -1 << 2 << 10 << "";
    QTest::newRow("a row of two") << three << -1 << 2 << 10 << "0-3 5-8";
    QTest::newRow("the current one") << three << 1 << 2 << 10 << "0-3 5-8*";
    QTest::newRow("current on another row") << three << 2 << 2 << 10 << "0-3 5-8";
    QTest::newRow("a row of none") << three << -1 << 3 << 10 << "";
    QTest::newRow("last row") << three << 2 << 7 << 10 << "1-3*";
    QTest::newRow("cut at the text's end") << three << -1 << 2 << 6 << "0-3 5-6";
    QTest::newRow("past the text's end: none") << three << -1 << 2 << 4 << "0-3";
    QTest::newRow("an empty row shows none") << three << -1 << 2 << 0 << "";
    QTest::newRow("out of order, put in order")
        << std::vector<FoundSpan>{{7, 1, 2}, {2, 5, 3}, {2, 0, 3}} << 1 << 2 << 10 << "0-3 5-8*";
    QTest::newRow("a negative start is cut") << std::vector<FoundSpan>{{0, -2, 4}} << -1 << 0 << 10 << "0-2";
    QTest::newRow("a length past the range of units")
        << std::vector<FoundSpan>{{0, 3, 2147483647}} << -1 << 0 << 10 << "3-10";
}

void TestFindMarks::rowsMatches()
{
    QFETCH(std::vector<FoundSpan>, spans);
    QFETCH(int, current);
    QFETCH(int, row);
    QFETCH(int, length);
    const FoundSpan wanted = current >= 0 ? spans[std::size_t(current)] : FoundSpan();
    FindMarks marks = makeFindMarks(spans);
    if (current >= 0)
        marks = withCurrent(marks, wanted);
    QVERIFY(std::is_sorted(marks.spans->begin(), marks.spans->end(), [](const FoundSpan& a, const FoundSpan& b) {
        return a.row != b.row ? a.row < b.row : a.start < b.start;
    }));
    QTEST(rangesText(foundOnRow(marks, row, length)), "expected");
}

void TestFindMarks::currentFollowsItsMatch()
{
    const FindMarks marks = makeFindMarks({{1, 0, 2}, {1, 4, 2}, {3, 0, 1}});
    QCOMPARE(marks.current, -1);
    // The spans are shared, the current one found by value.
    const FindMarks second = withCurrent(marks, {1, 4, 2});
    QCOMPARE(second.spans.get(), marks.spans.get());
    QCOMPARE(second.current, 1);
    QCOMPARE(withCurrent(second, {3, 0, 1}).current, 2);
    QCOMPARE(withCurrent(second, {1, 4, 3}).current, -1);  // not one of them
    QCOMPARE(withCurrent(FindMarks(), {1, 4, 2}).current, -1);
}

void TestFindMarks::pieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<InlineSpans>("spans");
    QTest::addColumn<FoundRanges>("found");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a match") << "find the needle here" << InlineSpans{} << FoundRanges{{9, 15, false}}
                             << "find the |<needle>| here";
    QTest::newRow("the current match") << "needle needle" << InlineSpans{}
                                       << FoundRanges{{0, 6, false}, {7, 13, true}} << "<needle>| |<<needle>>";
    QTest::newRow("a match inside a word band") << "a changed word" << InlineSpans{{2, 9}}
                                                << FoundRanges{{4, 7, false}}
                                                << "a |{ch}|<{ang}>|{ed}| word";
    QTest::newRow("a match across a band's edge") << "abcdef" << InlineSpans{{0, 3}} << FoundRanges{{2, 5, false}}
                                                  << "{ab}|<{c}>|<de>|f";
    QTest::newRow("a tab in a match") << "a\tb" << InlineSpans{} << FoundRanges{{0, 3, false}} << "<a   b>";
    QTest::newRow("a match after a tab keeps the stops") << "\tab\tc" << InlineSpans{} << FoundRanges{{1, 3, false}}
                                                         << "    |<ab>|  c";
    QTest::newRow("a hidden character matched") << QString::fromUtf8("a\u200Bb") << InlineSpans{}
                                                 << FoundRanges{{1, 2, true}} << "a|<<[U+200B]>>|b";
    QTest::newRow("a surrogate pair stays whole") << QString::fromUtf8("a\U0001F600b") << InlineSpans{}
                                                  << FoundRanges{{1, 3, false}}
                                                  << QString::fromUtf8("a|<\U0001F600>|b");
    QTest::newRow("overlapping matches, the current wins")
        << "abcdef" << InlineSpans{} << FoundRanges{{0, 4, false}, {2, 6, true}} << "<ab>|<<cdef>>";
    QTest::newRow("beyond the text, cut") << "abc" << InlineSpans{} << FoundRanges{{1, 9, false}} << "a|<bc>";
    QTest::newRow("no matches: as before") << "a changed word" << InlineSpans{{2, 9}} << FoundRanges{}
                                           << "a |{changed}| word";
}

void TestFindMarks::pieces()
{
    QFETCH(QString, text);
    QFETCH(InlineSpans, spans);
    QFETCH(FoundRanges, found);
    const QList<TextSegment> segments = cutSegments(text, spans, false, &found);
    QTEST(joined(segments), "expected");
    // Matches only cut: the pieces join to the same text as without them.
    QString with, without;
    for (const TextSegment& s : segments)
        with += s.text;
    for (const TextSegment& s : cutSegments(text, spans))
        without += s.text;
    QCOMPARE(with, without);
}

void TestFindMarks::highlightOverTheBand()
{
    // "a changed word": the band over "changed", a match over "ang".
    const TextMeasure m(monoFont(UiScale{}));
    const QImage image = drawn(QStringLiteral("a changed word"), {{2, 9}}, {{4, 7, false}});
    const double cell = m.cell();
    const auto [foundLeft, foundRight] = columnsOf(image, kFound);
    QVERIFY(foundLeft >= 0);
    QVERIFY(std::abs(foundLeft - (10 + 4 * cell)) <= 1);
    QVERIFY(std::abs(foundRight + 1 - (10 + 7 * cell)) <= 1);
    // The band shows either side of the match, never inside it.
    const auto [bandLeft, bandRight] = columnsOf(image, kBand);
    QVERIFY(std::abs(bandLeft - (10 + 2 * cell)) <= 1);
    QVERIFY(std::abs(bandRight + 1 - (10 + 9 * cell)) <= 1);
    for (int x = foundLeft + 1; x < foundRight; ++x)
        for (int y = 0; y < image.height(); ++y)
            QVERIFY(image.pixelColor(x, y) != kBand);
    // The match's text in its own colour, inside it only.
    const auto [inkLeft, inkRight] = columnsWhere(image, isFoundInk);
    QVERIFY(inkLeft >= foundLeft && inkRight <= foundRight);
    const auto [textLeft, textRight] = columnsWhere(image, isTextInk);  // the rest in the line's colour
    QVERIFY(textLeft >= 0 && textLeft < foundLeft && textRight > foundRight);
}

void TestFindMarks::currentDiffers()
{
    const QImage image = drawn(QStringLiteral("needle needle"), {}, {{0, 6, false}, {7, 13, true}});
    const auto [foundLeft, foundRight] = columnsOf(image, kFound);
    const auto [currentLeft, currentRight] = columnsOf(image, kCurrent);
    QVERIFY(foundLeft >= 0 && currentLeft >= 0);
    QVERIFY(foundRight < currentLeft);
    // The same size (to a column of pixels), only the shade differs.
    QVERIFY(std::abs(pixelsOf(image, kFound) - pixelsOf(image, kCurrent)) <= image.height());
}

void TestFindMarks::marksAndBlanksInTheTextColour()
{
    // A hidden character inside a match: its box is drawn in the match's
    // text colour, not the mark colour, over the match's shade.
    const QImage image = drawn(QString::fromUtf8("a\u200Bb"), {}, {{1, 2, false}});
    QVERIFY(pixelsOf(image, kFound) > 0);
    QVERIFY(pixelsOf(image, QColor(Qt::gray)) == 0);
    QVERIFY(pixelsWhere(image, isFoundInk) > 0);
    // Blanks shown as dots and arrows inside a match too.
    const TextMeasure m(monoFont(UiScale{}));
    const FoundRanges found{{0, 4, false}};
    QList<TextSegment> segments = cutSegments(QStringLiteral("a \tb"), InlineSpans{{1, 3}}, true, &found);
    measureSegments(segments, m);
    QImage blanks(300, 20, QImage::Format_RGB32);
    blanks.fill(Qt::white);
    {
        QPainter p(&blanks);
        const TextPen pen = findPen(&p);
        layoutText(segments, m, 10, 280, 0, false, &pen);
    }
    int blanksShown = 0;
    for (const TextSegment& s : segments)
        blanksShown += s.blank != ShownBlank::None && s.found == Found::Match;
    QCOMPARE(blanksShown, 2);
    QVERIFY(pixelsOf(blanks, QColor(Qt::gray)) == 0);
}

void TestFindMarks::wrappedMatchOnBothLines()
{
    // Ten-character words wrap one a line in a text area of twelve cells;
    // a match across the break is marked on both lines, at their starts
    // and ends.
    const TextMeasure m(monoFont(UiScale{}));
    const int width = int(12 * m.cell()) + 20;
    const QString text = QStringLiteral("aaaaaaaaaa bbbbbbbbbb");
    const QImage image = drawn(text, {}, {{6, 14, true}}, true, width, 40);
    const auto [firstLeft, firstRight] = columnsOf(image, kCurrent, 0, 17);
    const auto [secondLeft, secondRight] = columnsOf(image, kCurrent, 22, 39);
    QVERIFY(firstLeft >= 0 && secondLeft >= 0);
    QVERIFY(std::abs(firstLeft - (10 + 6 * m.cell())) <= 1);
    QVERIFY(std::abs(secondLeft - 10) <= 1);
    QVERIFY(std::abs(secondRight + 1 - (10 + 3 * m.cell())) <= 1);
}

void TestFindMarks::rightToLeftMatchCoversItsWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::newRow("hebrew") << QString::fromUtf8("title: the שלום עולם world") << QString::fromUtf8("עולם");
    QTest::newRow("arabic") << QString::fromUtf8("label = \"مرحبا بالعالم\" here") << QString::fromUtf8("بالعالم");
}

// A shaped line is drawn as one paragraph; the match's shade lies behind
// the word's glyphs wherever the bidirectional algorithm puts them.
void TestFindMarks::rightToLeftMatchCoversItsWord()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    const int start = int(text.indexOf(word));
    const QImage image = drawn(text, {}, {{start, start + int(word.size()), false}});
    const auto [shadeLeft, shadeRight] = columnsOf(image, kFound);
    const auto [inkLeft, inkRight] = columnsWhere(image, isFoundInk);
    QVERIFY(shadeRight > shadeLeft);
    QVERIFY2(inkRight > inkLeft, "the word is drawn in the match's text colour");
    QVERIFY(shadeLeft <= inkLeft + 1 && inkRight <= shadeRight + 1);
    // The rest of the line in the line's own colour.
    QVERIFY(pixelsWhere(image, isTextInk) > 0);
}

void TestFindMarks::noPenNoHighlight()
{
    // A pen without match colours (measuring, the hunk headers) draws a
    // match's pieces as the rest of the line.
    const TextMeasure m(monoFont(UiScale{}));
    const FoundRanges found{{0, 6, true}};
    QList<TextSegment> segments = cutSegments(QStringLiteral("needle"), {}, false, &found);
    measureSegments(segments, m);
    QImage image(200, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        TextPen pen = findPen(&p);
        pen.found = pen.current = QColor();
        layoutText(segments, m, 10, 180, 0, false, &pen);
    }
    QCOMPARE(pixelsOf(image, kCurrent), 0);
    QCOMPARE(pixelsWhere(image, isFoundInk), 0);
    QVERIFY(pixelsWhere(image, isTextInk) > 0);
}

QTEST_MAIN(TestFindMarks)
#include "test_findmarks.moc"
