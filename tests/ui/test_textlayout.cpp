// Laying out line text: tab stops, highlight pieces, visible format
// characters, widths, soft wrapping, right-to-left runs inside a
// left-to-right line, and blanks shown as marks.
#include "diffview/linebreaks.h"
#include "diffview/textlayout.h"
#include "theme/theme.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QGlyphRun>
#include <QTextLayout>


#include <random>

#include "pixels.h"

using namespace patch::ui;
using patch::test::columnsWhere;

namespace {

// Renders pieces as one string so a whole cut can be compared at once: "ab|{  }|c" is a plain
// piece, a highlighted one and a plain one. The mark test comes first, so a highlighted mark still
// shows as [U+200B] and its highlight does not appear in the string.
QString joined(const QList<TextSegment>& segments)
{
    QStringList parts;
    for (const TextSegment& s : segments)
        parts << (s.mark ? QStringLiteral("[%1]").arg(s.text) : s.highlighted ? QStringLiteral("{%1}").arg(s.text) : s.text);
    return parts.join(QLatin1Char('|'));
}

// Unwrapped layouts in these tests need the widths that measureSegments fills in, so they cut and
// measure in one go. Most wrapping tests hand the pieces of cutSegments straight to layoutText
// instead. The spans are half-open ranges of units of the unexpanded text.
QList<TextSegment> measured(const QString& text, const TextMeasure& m, const InlineSpans& spans = {})
{
    QList<TextSegment> segments = cutSegments(text, spans);
    measureSegments(segments, m);
    return segments;
}

// A new QImage holds undefined pixels, so it has to be filled before drawing. RGB32 has no
// transparency, which lets whole images and single pixels be compared exactly. The default width
// leaves 10 pixels on either side of the usual 380-pixel text area.
QImage blank(int width = 400, int height = 24)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The pen the drawing tests use: black text, a baseline at 17.
TextPen testPen(QPainter* p, const QColor& highlight = Qt::red, const QColor& band = QColor(),
                const QColor& mark = Qt::gray)
{
    // The baseline must stay the same as the 17 written into the reference drawings of other
    // tests, otherwise image comparisons fail by a vertical shift. The painter is only borrowed
    // and has to outlive the pen.
    TextPen pen;
    pen.painter = p;
    pen.normal = Qt::black;
    pen.highlight = highlight;
    pen.band = band;
    pen.mark = mark;
    pen.baseline = 17;
    return pen;
}

// Lays `layout` out as one left-to-right line, as wide as it needs.
QTextLine leftToRightLine(QTextLayout& layout)
{
    // The direction is set because a line that begins with Hebrew or Arabic could otherwise be
    // laid out as a right-to-left paragraph. Only one line is created, so text wider than 1000
    // pixels would be left out. The returned line refers into the layout and is usable only while
    // that lives.
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    return line;
}

// The thresholds take in slightly blended pixels but keep band and ink apart. An even blend of
// pure red and pure blue, about (128, 0, 128), counts as neither, and white fails on its green.
bool isBlueBand(const QColor& c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; }
// Blue is not tested, so red ink counts the same on a blue band as on white, as long as red
// dominates. Black text fails on its red channel.
bool isRedInk(const QColor& c) { return c.red() > 150 && c.green() < 100; }

// Draws `segments` without antialiasing, so glyph pixels carry the pen colour.
QImage drawn(const QList<TextSegment>& segments, const TextMeasure& m, const QColor& markColor = Qt::gray)
{
    // Lays the pieces out at x 10 with no scrolling and no wrapping. Callers compare the result
    // with reference images pixel by pixel, so a reference needs the same start, baseline and
    // render hint.
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    const TextPen pen = testPen(&p, Qt::red, QColor(), markColor);
    layoutText(segments, m, 10, 380, 0, false, &pen);
    return image;
}

// Counts exact matches only, so it suits images drawn without antialiasing, where ink is not
// blended. Both edges are inclusive, as QRect's right() and bottom() name the last column and row
// inside. The area must lie within the image.
int countColor(const QImage& image, const QRect& area, QRgb color)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

}  // namespace

// Qt Test calls the private slots one after another, and a slot named with _data fills the table
// its namesake is run over, one run per row. The class holds no state: each test that needs a
// TextMeasure makes its own, so tests can be added, moved or run alone. Widths are mostly stated
// in cells, multiples of the monospaced character's advance, so they hold whatever the exact pixel
// width of the font is.
class TestTextLayout : public QObject {
    Q_OBJECT
private slots:
    void monospaceFont();
    void segments_data();
    void segments();
    void formatCharacters_data();
    void formatCharacters();
    void unwrappedWidths_data();
    void unwrappedWidths();
    void unshapedWidths_data();
    void unshapedWidths();
    void wrappedLines_data();
    void wrappedLines();
    void wrapBreaksBetweenIdeographsAndInLongWords();
    void wrapsAtWords_data();
    void wrapsAtWords();
    void longWordBreaksBetweenClusters();
    void asciiBreaksAreTheToolkits();
    void expandedAsciiIsWhatSegmentsJoinTo_data();
    void expandedAsciiIsWhatSegmentsJoinTo();
    void scrolledHighlightKeepsItsBand();
    void drawsAsOneParagraph_data();
    void drawsAsOneParagraph();
    void rightToLeftHighlightStaysOnItsWord_data();
    void rightToLeftHighlightStaysOnItsWord();
    void cursorPositionsMatchThePainting_data();
    void cursorPositionsMatchThePainting();
    void blanksShownAtTheirPlace_data();
    void blanksShownAtTheirPlace();
    void marksAreDrawnInTheirColour_data();
    void marksAreDrawnInTheirColour();
    void scrolledAsciiDrawsTheVisiblePart();
};

// The other tests count in cells, so this pins the cell first: a 12-pixel font at the default
// scale, and the same advance whether asked for a character of a text or for the font as a whole.
void TestTextLayout::monospaceFont()
{
    const TextMeasure m(monoFont(UiScale{}));
    QCOMPARE(m.font().pixelSize(), 12);
    QVERIFY(m.charWidth() > 6 && m.charWidth() < 8);
    QCOMPARE(m.characterAdvance(QStringLiteral("M"), 0), m.charWidth());
}

// Expected strings are in the notation of joined(). Tab stops stand every four columns of the
// expanded text, so a tab becomes one to four spaces: after "abc" it fills column 3 only, after
// "abcd" it fills columns 4 to 7.
void TestTextLayout::segments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<InlineSpans>("spans");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << InlineSpans{} << QString();
    QTest::newRow("plain") << "abc" << InlineSpans{} << "abc";
    QTest::newRow("tab after three characters") << "abc\tx" << InlineSpans{} << "abc x";
    QTest::newRow("tab after four characters") << "abcd\tx" << InlineSpans{} << "abcd    x";
    QTest::newRow("leading tab") << "\tx" << InlineSpans{} << "    x";
    // The first tab goes from column 1 to 4, "bc" ends at 6, the second tab adds two spaces up to
    // 8 and the third a full four up to 12, which puts six spaces before "d".
    QTest::newRow("tabs count expanded columns") << "a\tbc\t\td" << InlineSpans{} << "a   bc      d";
    // The span covers the tab's one unit in the raw text, and the highlighted piece is the two
    // spaces it expands to, from column 2 to 4.
    QTest::newRow("tab inside a highlight") << "ab\tc" << InlineSpans{{2, 3}} << "ab|{  }|c";
    QTest::newRow("one word") << "hello world" << InlineSpans{{6, 11}} << "hello |{world}";
    QTest::newRow("two spans") << "a bb c" << InlineSpans{{0, 1}, {2, 4}} << "{a}| |{bb}| c";
    // Spans that touch or overlap come out as one piece, so a band is not cut where two of them
    // meet.
    QTest::newRow("adjacent spans merge") << "abcd" << InlineSpans{{0, 2}, {2, 4}} << "{abcd}";
    QTest::newRow("overlapping spans") << "abcdef" << InlineSpans{{1, 4}, {2, 5}} << "a|{bcde}|f";
    // Ends are clamped to the text: {-4, 1} acts as {0, 1} and {2, 99} as {2, 3}.
    QTest::newRow("spans beyond the text are clamped") << "abc" << InlineSpans{{-4, 1}, {2, 99}} << "{a}|b|{c}";
    QTest::newRow("empty and reversed spans") << "abc" << InlineSpans{{1, 1}, {3, 2}} << "abc";
    // The span covers only the second half of the pair, which is units 1 and 2. No cut may fall
    // inside a pair, and here the highlight is dropped rather than widened to the whole character.
    QTest::newRow("surrogate pair stays whole") << QString::fromUtf8("a\U0001F600b") << InlineSpans{{2, 3}}
                                                << QString::fromUtf8("a\U0001F600b");
    QTest::newRow("surrogate pair counts two columns") << QString::fromUtf8("\U0001F600\tx") << InlineSpans{}
                                                       << QString::fromUtf8("\U0001F600  x");
    // A mark is its name with a one-column box edge on either side: "U+202E" is six letters, so
    // eight columns. With the "a" before it that makes nine, and the tab adds three spaces to
    // reach 12.
    QTest::newRow("mark takes eight columns") << QString::fromUtf8("a\u202E\tb") << InlineSpans{}
                                              << "a|[U+202E]|   b";
    QTest::newRow("highlighted mark") << QString::fromUtf8("a\u200Bb") << InlineSpans{{1, 2}} << "a|[U+200B]|b";
    // The name "U+E0041" has seven letters and so takes nine columns. The text then stands at
    // column 10 and the tab adds two spaces to reach 12.
    QTest::newRow("a tag character is one mark of nine columns")
        << QString::fromUtf8("a\U000E0041\tb") << InlineSpans{} << "a|[U+E0041]|  b";
    QTest::newRow("a highlighted pair mark") << QString::fromUtf8("a\U000E0041b") << InlineSpans{{1, 3}}
                                             << "a|[U+E0041]|b";
    // A joiner counts as hidden or not by its neighbours: between two emoji it joins them and
    // stays in the text, between two letters it becomes a mark of its own.
    QTest::newRow("joiners of an emoji sequence stay in it")
        << QString::fromUtf8("a\U0001F468\u200D\U0001F469b") << InlineSpans{}
        << QString::fromUtf8("a\U0001F468\u200D\U0001F469b");
    QTest::newRow("a joiner between letters is a mark") << QString::fromUtf8("a\u200Db") << InlineSpans{}
                                                        << "a|[U+200D]|b";
}

void TestTextLayout::segments()
{
    QFETCH(QString, text);
    QFETCH(InlineSpans, spans);
    QFETCH(QString, expected);
    QCOMPARE(joined(cutSegments(text, spans)), expected);
}

// Each code is tried between two ASCII letters. A hidden one has to be cut out as a named mark,
// any other has to stay in the text.
void TestTextLayout::formatCharacters_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("hidden");

    // Between two ASCII letters a joiner or a selector joins nothing.
    for (int c : {0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067,
                  0x2068, 0x2069, 0xFEFF, 0x2028, 0x2029, 0x2060, 0x2065, 0x206A, 0x00AD, 0xFE0F, 0x180B})
        QTest::addRow("U+%04X", c) << c << true;
    // Control characters from both ranges are marks, line feed and carriage return included, as a
    // line's text may hold them in the middle. The tab is the exception and stands among the codes
    // that are not hidden.
    for (int c : {0x0000, 0x0008, 0x000A, 0x000C, 0x000D, 0x001B, 0x001F, 0x007F, 0x0080, 0x0085, 0x009B, 0x009F})
        QTest::addRow("U+%04X", c) << c << true;
    // These lie beyond the basic plane, so each is two units of the string but must still give a
    // single mark.
    for (int c : {0xE0041, 0xE007F, 0xE0100, 0x1D173})
        QTest::addRow("U+%05X", c) << c << true;
    // Most of these sit right beside a hidden code, so a range taken one too wide shows up here:
    // U+200A comes just before U+200B, U+2010 just after U+200F, U+202F after U+202E, U+00A0 after
    // U+009F.
    for (int c : {0x200A, 0x2010, 0x202F, 0xFEFE, 0x00A0, 0x0009, 0x0020, 0x007E, 0x00A1, 0x1F600})
        QTest::addRow("U+%04X", c) << c << false;
}

void TestTextLayout::formatCharacters()
{
    QFETCH(int, code);
    QFETCH(bool, hidden);
    const char32_t c = static_cast<char32_t>(code);
    // (QString::fromUcs4 would take U+FEFF for a byte-order mark and drop it.)
    const QString character = QStringView(QChar::fromUcs4(c)).toString();
    // With a letter on either side the character is at index 1 whatever its length, and a hidden
    // one must give exactly three pieces: "x", the mark, "y".
    const QString text = QStringLiteral("x") + character + QStringLiteral("y");
    QCOMPARE(markLength(text, 1) > 0, hidden);
    const QList<TextSegment> segments = cutSegments(text, {});
    const bool marked = std::any_of(segments.cbegin(), segments.cend(), [](const TextSegment& s) { return s.mark; });
    QCOMPARE(marked, hidden);
    if (!hidden)
        return;
    QCOMPARE(segments.size(), 3);
    // The number is padded to at least four digits, so a line feed is named U+000A, while longer
    // codes keep all their digits, as in U+E0041.
    QCOMPARE(segments.at(1).text, QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper());
    // A box either side of the name's columns, what the unshaped width and
    // the laid-out width both count.
    const TextMeasure m(monoFont(UiScale{}));
    const double cells = static_cast<double>(segments.at(1).text.size()) + 2 + 2;
    // Both ways of measuring have to agree to the cell. For U+202E that is six letters, two box
    // edges and the letters x and y, so ten cells, and for U+E0041 eleven.
    QCOMPARE(unshapedWidth(text, m), cells * m.cell());
    QCOMPARE(layoutText(measured(text, m), m, 0, 50, 0, false).end, cells * m.cell());
}

// Widths are counted by hand in cells, with each mark as its name plus two and each tab up to the
// next multiple of four.
void TestTextLayout::unwrappedWidths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("cells");  // negative: measured by the font

    QTest::newRow("ascii") << "hello" << 5.0;
    QTest::newRow("tabs") << "ab\tc" << 5.0;
    QTest::newRow("mark") << QString::fromUtf8("a\u202Eb") << 10.0;
    // Two marks of eight columns end at 16, which is itself a tab stop, so the tab takes a full
    // four columns and the "x" ends at 21.
    QTest::newRow("two marks and a tab") << QString::fromUtf8("\u2066\u2069\tx") << 21.0;
    QTest::newRow("carriage return inside") << QStringLiteral("ab\rcd") << 12.0;
    // The form feed and the escape are marks of eight columns each, and the "[0m" after the escape
    // stays plain text of three.
    QTest::newRow("form feed and escape") << QStringLiteral("\f\x1b[0m") << 19.0;
    QTest::newRow("cjk") << QString::fromUtf8("中文字") << -1.0;
}

void TestTextLayout::unwrappedWidths()
{
    QFETCH(QString, text);
    QFETCH(double, cells);
    const TextMeasure m(monoFont(UiScale{}));
    // The text area is only 50 pixels wide, less than several of these lines. With wrapping off it
    // must neither add lines nor shorten the reported end.
    const TextExtent e = layoutText(measured(text, m), m, 0, 50, 0, false);
    QCOMPARE(e.extraLines, 0);
    const double expected = cells >= 0 ? cells * m.charWidth() : m.metrics().horizontalAdvance(text);
    QCOMPARE(e.end, expected);
}

// The second column says whether the font has to shape the line, because letters combine, join,
// run right to left or take two units. Lines without such text can be measured one character at a
// time.
void TestTextLayout::unshapedWidths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shaped");

    QTest::newRow("ascii with tabs") << "a\tbc\t d" << false;
    QTest::newRow("marks") << QString::fromUtf8("x\u202E\ty\u2066") << false;
    QTest::newRow("controls") << QStringLiteral("a\rb\x7f\tc") << false;
    QTest::newRow("latin") << QString::fromUtf8("café naïve Ærø ß") << false;
    QTest::newRow("greek and cyrillic") << QString::fromUtf8("λόγος и слово") << false;
    QTest::newRow("punctuation and symbols") << QString::fromUtf8("“quoted” — 5 € → ≤ ∑ │└─") << false;
    QTest::newRow("cjk and kana") << QString::fromUtf8("数据\t処理カタカナ、ひらがな。한국어") << false;
    QTest::newRow("fullwidth") << QString::fromUtf8("ＡＢＣ１２３") << false;
    QTest::newRow("combining accent") << QString::fromUtf8("e\u0301") << true;
    QTest::newRow("combining kana mark") << QString::fromUtf8("か\u3099") << true;
    QTest::newRow("hebrew") << QString::fromUtf8("שלום") << true;
    QTest::newRow("arabic") << QString::fromUtf8("سلام") << true;
    QTest::newRow("devanagari") << QString::fromUtf8("नमस्ते") << true;
    QTest::newRow("astral") << QString::fromUtf8("a\U0001F600") << true;
    // Tag characters are beyond the basic plane like the emoji above, but they are shown by their
    // names in plain letters, so they do not make the line need shaping.
    QTest::newRow("tag characters are marks") << QString::fromUtf8("a\U000E0041\U000E007Fb") << false;
    QTest::newRow("a selector alone is a mark") << QString::fromUtf8("a\uFE0F\u2028b") << false;
    // After a symbol the selector belongs to that symbol and stays in the text, so the pair goes
    // to the font. In the row above it follows a letter and becomes a mark.
    QTest::newRow("a selector after a symbol") << QString::fromUtf8("\u2764\uFE0F") << true;
}

void TestTextLayout::unshapedWidths()
{
    // Lines that need no shaping are measured by adding advances; that must
    // give what the font gives for the whole line, and what the layout
    // gives for the line cut into highlighted pieces.
    QFETCH(QString, text);
    QFETCH(bool, shaped);
    const TextMeasure m(monoFont(UiScale{}));
    QCOMPARE(needsShaping(text), shaped);
    // The result -1 is the signal that adding advances will not do. Callers have to check for it
    // before using the number as a width.
    const double width = unshapedWidth(text, m);
    if (shaped) {
        QCOMPARE(width, -1.0);
        return;
    }
    // The spans cut the line in the middle of words and at tabs. On the shorter texts they reach
    // past the end and are clamped or dropped.
    const InlineSpans spans{{1, 3}, {5, 6}};
    QCOMPARE(width, layoutText(measured(text, m, spans), m, 0, 100, 0, false).end);
    bool marks = false;
    for (qsizetype i = 0; i < text.size(); ++i)
        marks = marks || markLength(text, i) > 0;
    // Tabs and marks are laid out as other text than the raw string, so the font's width for the
    // raw string can be compared only when there are none. The small tolerance allows for rounding
    // in the sum of advances.
    if (!text.contains(QLatin1Char('\t')) && !marks)
        QVERIFY(std::abs(m.advance(text) - m.metrics().horizontalAdvance(text)) < 0.01);
}

// Units are given for an area of 64 cells. A line filled exactly opens another, empty one: 192
// units fill three lines and count as four, while 160 units fill two and a half and count as
// three.
void TestTextLayout::wrappedLines_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<double>("widths");  // text length in text-area widths
    QTest::addColumn<int>("lines");

    QTest::newRow("half a width") << 32 << 0.5 << 1;
    QTest::newRow("one width opens an empty line") << 64 << 1.0 << 2;
    QTest::newRow("two and a half widths") << 160 << 2.5 << 3;
    QTest::newRow("exactly three widths") << 192 << 3.0 << 4;
    QTest::newRow("one unit more than a width") << 65 << 65.0 / 64 << 2;
}

void TestTextLayout::wrappedLines()
{
    QFETCH(int, units);
    QFETCH(double, widths);
    QFETCH(int, lines);
    const TextMeasure m(monoFont(UiScale{}));
    // Advances are whole 64ths of a pixel, so 64 cells make a whole width.
    const double area = 64 * m.charWidth();
    // A fraction lost here would let the last character of an exactly full line fall on either
    // side of the edge. The next check makes sure the two columns of the table agree.
    QCOMPARE(area, std::floor(area));
    QCOMPARE(units * m.charWidth(), widths * area);
    const QString text(units, QLatin1Char('x'));
    const TextExtent e = layoutText(cutSegments(text, {}), m, 0, area, 0, true);
    QCOMPARE(e.extraLines + 1, lines);
    // Highlight boundaries do not move line breaks.
    const TextExtent lit = layoutText(cutSegments(text, InlineSpans{{3, 40}, {61, 70}}), m, 0, area, 0, true);
    // The second span crosses unit 64, where the first line of the longer rows ends, so a break
    // has to be found inside a highlighted piece too.
    QCOMPARE(lit.extraLines, e.extraLines);
    QCOMPARE(lit.end, e.end);
}

// Covers the breaks that need no space: between wide characters, in an area too narrow for
// anything, around surrogate pairs and around marks.
void TestTextLayout::wrapBreaksBetweenIdeographsAndInLongWords()
{
    const TextMeasure m(monoFont(UiScale{}));
    const QString cjk = QString::fromUtf8("中文字中文字中文字中");  // ten wide characters, no spaces
    const double wide = m.characterAdvance(cjk, 0);
    QCOMPARE(wide, m.metrics().horizontalAdvance(cjk.left(1)));
    // Three characters and a bit per line: ten characters take four lines.
    TextExtent e = layoutText(cutSegments(cjk, {}), m, 0, 3.5 * wide, 0, true);
    // The lines hold three, three, three and one character. The half character of room left on a
    // line is not used, and the end is measured on the last line only.
    QCOMPARE(e.extraLines, 3);
    QCOMPARE(e.end, wide);

    // A width narrower than one character still places one per line.
    e = layoutText(cutSegments(QStringLiteral("abc"), {}), m, 0, 1, 0, true);
    QCOMPARE(e.extraLines, 3);  // the third ends at the edge and opens a fourth
    QCOMPARE(e.end, 0.0);

    // An astral character is one unit of wrapping, never split in halves.
    const QString astral = QString::fromUtf8("\U0001F600\U0001F600\U0001F600");
    // The advance asked for at the first unit of the pair is that of the whole character. Two fit
    // in 2.5 widths and the third goes to the second line, so the end is one width.
    const double w = m.characterAdvance(astral, 0);
    QVERIFY(w > 0);
    e = layoutText(cutSegments(astral, {}), m, 0, 2.5 * w, 0, true);
    QCOMPARE(e.extraLines, 1);
    QCOMPARE(e.end, w);

    // A mark is one unit too.
    e = layoutText(cutSegments(QString::fromUtf8("ab\u202E"), {}), m, 0, 5 * m.charWidth(), 0, true);
    // "ab", then the mark alone on the next line, wider than the area, and
    // the empty line after it.
    QCOMPARE(e.extraLines, 2);
    // The five cells hold "ab", but the mark needs eight. It is not split, and as it reaches past
    // the edge the position moves on to the start of an empty line.
    QCOMPARE(e.end, 0.0);
}

void TestTextLayout::wrapsAtWords_data()
{
    // Widths in cells of the font in use: every unit here is one cell.
    QTest::addColumn<QString>("text");
    // The starts leave out the empty line that opens when the last one is filled to the edge, so
    // the line count can be higher than the number of starts plus one.
    QTest::addColumn<int>("cells");         // the text area
    QTest::addColumn<QList<int>>("starts");  // units where the later lines start
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("end");  // cells on the last line

    QTest::newRow("not inside a word") << "and on" << 5 << QList<int>{4} << 2 << 2;
    QTest::newRow("a word per line") << "and on the" << 5 << QList<int>{4, 7} << 3 << 3;
    QTest::newRow("a line that fits") << "and on" << 7 << QList<int>{} << 1 << 6;
    QTest::newRow("ending at the edge opens an empty line") << "and on" << 6 << QList<int>{} << 2 << 0;
    // "abcd" fills the four cells and the space after it takes no line of its own, so the next
    // line starts at unit 5 with "efgh". That fills its line as well and opens the empty third.
    QTest::newRow("the space hangs past the edge") << "abcd efgh" << 4 << QList<int>{5} << 3 << 0;
    // The ten letters find no break and are cut every four cells, at 4 and 8. "ij" and its space
    // leave one cell, too little for "xy", which moves to a line of its own from unit 11.
    QTest::newRow("a longer word at characters") << "abcdefghij xy" << 4 << QList<int>{4, 8, 11} << 4 << 2;
    QTest::newRow("after a hyphen") << "well-known words" << 7 << QList<int>{5, 11} << 3 << 5;
    QTest::newRow("after a comma and its space") << "f(a, b)" << 5 << QList<int>{5} << 2 << 2;
    // Five cells would hold "x (ab", but there is no break between the parenthesis and what
    // follows it, so the break falls at the space before and "(abc" moves down whole.
    QTest::newRow("not after an opening parenthesis") << "x (abc" << 5 << QList<int>{2} << 2 << 4;
    // The eight spaces and "deep" need twelve cells. The word moves to the second line and starts
    // at its left edge, so the end is four cells and not twelve.
    QTest::newRow("indentation stays on the first line") << "        deep" << 10 << QList<int>{8} << 2 << 4;
}

void TestTextLayout::wrapsAtWords()
{
    QFETCH(QString, text);
    QFETCH(int, cells);
    QFETCH(QList<int>, starts);
    QFETCH(int, lines);
    QFETCH(int, end);
    const TextMeasure m(monoFont(UiScale{}));
    const double cell = m.cell();
    const std::vector<double> advances(static_cast<std::size_t>(text.size()), cell);
    // wrapLines is called once with an advance for each unit and once with a single advance for
    // all. With equal advances the two forms have to give the same starts and the same end.
    const WrappedLines wrapped = wrapLines(text, advances, lineBreakOpportunities(text), cells * cell);
    QCOMPARE(wrapped.starts, starts);
    const WrappedLines uniform = wrapLines(text, cell, lineBreakOpportunities(text), cells * cell);
    QCOMPARE(uniform.starts, starts);
    QCOMPARE(uniform.end, wrapped.end);
    QCOMPARE(wrapped.extraLines + 1, lines);
    QCOMPARE(wrapped.end, end * cell);
    // Laid out as line text, with or without highlights, the same.
    for (const InlineSpans& spans : {InlineSpans{}, InlineSpans{{1, 3}}, InlineSpans{{0, int(text.size())}}}) {
        // layoutText has to arrive at the same lines through its pieces, with no highlight, with
        // one inside the first word and with one over the whole text.
        const TextExtent e = layoutText(cutSegments(text, spans), m, 0, cells * cell, 0, true);
        QCOMPARE(e.extraLines + 1, lines);
        QCOMPARE(e.end, end * cell);
    }
}

void TestTextLayout::longWordBreaksBetweenClusters()
{
    // Letters with a combining accent each, too many for one line: a line
    // starts only where a letter does, never between it and its accent.
    const QString word = QString::fromUtf8("e\u0301").repeated(40);
    // The word is 80 units, letters at even indexes and accents at odd ones, so an even start is
    // always the start of a letter.
    const TextMeasure m(monoFont(UiScale{}));
    std::vector<double> advances;
    for (int i = 0; i < word.size(); ++i)
        advances.push_back(m.characterAdvance(word, i));
    const WrappedLines wrapped = wrapLines(word, advances, lineBreakOpportunities(word), 7 * m.cell());
    // Without a single break the loop below would pass without checking anything.
    QVERIFY(!wrapped.starts.isEmpty());
    for (const int start : wrapped.starts)
        QVERIFY2(start % 2 == 0, qPrintable(QString::number(start)));
}

void TestTextLayout::asciiBreaksAreTheToolkits()
{
    // Printable ASCII has its own walk of the line-breaking rules, numbers
    // included: on every short string of one character of each kind the
    // rules tell apart, on random text, on text thick with numbers and on
    // real source lines, it finds exactly the opportunities the toolkit's
    // finder does.
    auto toolkit = [](const QString& text) {
        // Collects break positions as the test compares them: ascending, without 0, and always
        // closed by the end of the text. The finder returns -1 once it runs out, which ends the
        // loop.
        std::vector<int> at;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary())
            at.push_back(int(p));
        if (at.empty() || at.back() != text.size())
            at.push_back(int(text.size()));
        return at;
    };
    // One character stands for each kind, 27 in all. Every string of one to four of them is tried,
    // 27 + 729 + 19683 + 531441, so 551880 strings.
    const QString kinds = QStringLiteral(" a0!\"$%'()+,-./:;<?[|}\\{]=#");
    for (int length = 1; length <= 4; ++length) {
        // Works like an odometer with one index into the kinds per position and the last one
        // turning fastest. An index that reaches the end goes back to 0 and carries to its left,
        // so {0, 26} is followed by {1, 0}. When the carry runs off the left end, all strings of
        // that length have been seen.
        std::vector<qsizetype> pick(std::size_t(length), 0);
        for (;;) {
            QString text;
            for (const qsizetype k : pick)
                text += kinds[k];
            QVERIFY2(lineBreakOpportunities(text) == toolkit(text), qPrintable(text));
            int k = length - 1;
            while (k >= 0 && ++pick[std::size_t(k)] == kinds.size())
                pick[std::size_t(k--)] = 0;
            if (k < 0)
                break;
        }
    }
    QString printable;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        printable += QChar(c);
    // Few letters among many digits, signs and separators, so random strings are full of number
    // runs, which evenly drawn printable text seldom has.
    const QString numbers = QStringLiteral(" 0123a$%(-,.)<x");
    // The fixed seed makes a failure repeatable with the same standard library. The distributions
    // are not specified to the last detail, so another library may draw other strings.
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> length(1, 30);
    for (const QString& alphabet : {printable, numbers}) {
        std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
        for (int round = 0; round < 50000; ++round) {
            QString text;
            // The length is drawn once, when the loop starts, and then counted down.
            for (int i = length(rng); i > 0; --i)
                text += alphabet[pick(rng)];
            QVERIFY2(lineBreakOpportunities(text) == toolkit(text), qPrintable(text));
        }
    }
    // Reads this very source file, so it has to be there at the path it was compiled from when the
    // test runs. Editing the file changes what is tested.
    QFile self(QStringLiteral(__FILE__));
    QVERIFY(self.open(QIODevice::ReadOnly));
    for (const QByteArray& line : self.readAll().split('\n')) {
        // Each byte becomes one character, so a line with text beyond ASCII is compared as a run
        // of characters up to U+00FF. Tabs are turned into spaces to keep the other lines within
        // printable ASCII.
        const QString text = QString::fromLatin1(line).replace(QLatin1Char('\t'), QLatin1Char(' '));
        if (!text.isEmpty())
            QVERIFY2(lineBreakOpportunities(text) == toolkit(text), qPrintable(text));
    }
    // The toolkit's ways with numbers: spaces inside a number's run, a
    // separator after the first digit, signs between numbers.
    for (const QString& text :
         {QStringLiteral("a0 9 b"), QStringLiteral("x0 < y"), QStringLiteral("1,000 and 2.5"),
          QStringLiteral("10 20 30 40"), QStringLiteral("foo(1, 2) + bar"), QStringLiteral("$5 x"),
          QStringLiteral("@@ -12,7 +12,9 @@ int main(int argc, char** argv)")})
        QVERIFY2(lineBreakOpportunities(text) == toolkit(text), qPrintable(text));
}

// The last column says whether expandAscii takes the line at all. It must refuse a line with
// anything but tabs and printable ASCII.
void TestTextLayout::expandedAsciiIsWhatSegmentsJoinTo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<InlineSpans>("spans");
    QTest::addColumn<bool>("ascii");

    QTest::newRow("a leading tab") << QStringLiteral("\tint x = 1;") << InlineSpans{} << true;
    QTest::newRow("a tab inside a highlight") << QStringLiteral("a\tb") << InlineSpans{{0, 2}} << true;
    // The tabs start at columns 3, 5, 8 and 16 and become one, three, four and four spaces. Both
    // highlights begin in a word and take in a tab.
    QTest::newRow("tabs at every column") << QStringLiteral("abc\td\t\tefgh\tij") << InlineSpans{{2, 5}, {9, 12}}
                                          << true;
    QTest::newRow("a tab at a stop") << QStringLiteral("abcd\t") << InlineSpans{} << true;
    QTest::newRow("tabs only") << QStringLiteral("\t\t") << InlineSpans{{1, 2}} << true;
    QTest::newRow("no tab") << QStringLiteral("x0 9, y") << InlineSpans{{3, 4}} << true;
    QTest::newRow("a letter beyond ASCII") << QString::fromUtf8("caf\u00e9\tx") << InlineSpans{} << false;
    // A carriage return and a delete are ASCII codes but are laid out as named marks, so replacing
    // tabs alone would not give the joined text.
    QTest::newRow("a carriage return") << QStringLiteral("a\rb") << InlineSpans{} << false;
    QTest::newRow("a delete") << QStringLiteral("a\x7f") << InlineSpans{} << false;
}

void TestTextLayout::expandedAsciiIsWhatSegmentsJoinTo()
{
    // The line a wrapped row is measured from without cutting it: the text
    // its pieces join to, whatever its highlights.
    QFETCH(QString, text);
    QFETCH(InlineSpans, spans);
    QFETCH(bool, ascii);
    // Into a string of its own and into one another line was expanded into.
    for (QString expanded : {QString(), QStringLiteral("\tan earlier, longer line of text")}) {
        // On success the old content must be replaced, not added to, and on refusal it must be
        // left exactly as it was. The longer starting string would show leftovers.
        const QString before = expanded;
        QCOMPARE(expandAscii(text, expanded), ascii);
        QCOMPARE(expanded, ascii ? wrapText(cutSegments(text, spans)) : before);
    }
}

void TestTextLayout::scrolledHighlightKeepsItsBand()
{
    // A highlight far along a long line, scrolled into view: its band is
    // drawn where it stands, not only within the first area's width.
    const TextMeasure m(monoFont(UiScale{}));
    const double cell = m.cell();
    const QString text(100, QLatin1Char('.'));
    // With an offset of 75 cells and an area of 20, units 75 to 95 are in view. The highlight of
    // units 80 to 85 therefore stands five to ten cells from the left edge, which is the strip
    // counted here.
    auto bandPixels = [&](const InlineSpans& spans) {
        QImage image = blank();
        QPainter p(&image);
        const TextPen pen = testPen(&p);
        layoutText(measured(text, m, spans), m, 10, 20 * cell, 75 * cell, false, &pen);
        p.end();
        int n = 0;
        const QRect area(static_cast<int>(std::ceil(10 + 5 * cell)), 0, static_cast<int>(5 * cell) - 1, 24);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Full red with equal, middling green and blue is the pale band. Pure red ink has
                // no green, and the grey edges of black dots fall short of full red, so neither is
                // counted.
                n += c.red() == 255 && c.green() > 150 && c.green() < 220 && c.green() == c.blue();
            }
        return n;
    };
    // The same strip without a highlight must give nothing, which shows that the count below comes
    // from the band and not from the text.
    QCOMPARE(bandPixels({}), 0);
    QVERIFY(bandPixels({{80, 85}}) > 20);
}

void TestTextLayout::drawsAsOneParagraph_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("hebrew") << QString::fromUtf8("אבג");
    QTest::newRow("hebrew inside latin") << QString::fromUtf8("ab שלום עולם cd");
    QTest::newRow("arabic inside latin") << QString::fromUtf8("x = \"مرحبا بالعالم\" + y");
    QTest::newRow("arabic digits and latin") << QString::fromUtf8("x = ١٢٣ + y");
    QTest::newRow("combining marks") << QString::fromUtf8("na\u0308ive e\u0301");
}

void TestTextLayout::drawsAsOneParagraph()
{
    // A line the font shapes is drawn as the toolkit draws it as one
    // left-to-right paragraph: right-to-left runs in the order the
    // bidirectional algorithm gives, letters joined.
    QFETCH(QString, text);
    const TextMeasure m(monoFont(UiScale{}));
    const QList<TextSegment> segments = measured(text, m);
    // Makes sure the line really takes the paragraph route, so the comparison below tests that
    // route.
    QVERIFY(drawnAsParagraph(segments));
    const QImage laidOut = drawn(segments, m);

    QImage reference = blank();
    {
        QPainter p(&reference);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        QTextLayout layout(text, m.font(), p.device());
        const QTextLine line = leftToRightLine(layout);
        p.setPen(Qt::black);
        // QTextLayout is placed by its top edge and the pen by its baseline, so the line's ascent
        // is taken off 17 to put both baselines on the same row.
        layout.draw(&p, QPointF(10, 17 - line.ascent()));
    }
    QCOMPARE(laidOut, reference);
}

// Both words are right-to-left and next to each other, so the later one in the string stands
// further left on screen. A band placed by adding widths in string order would land on the wrong
// word.
void TestTextLayout::rightToLeftHighlightStaysOnItsWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");  // the second of two right-to-left words, changed
    QTest::addColumn<QString>("other"); // the first, unchanged
    QTest::newRow("hebrew") << QString::fromUtf8("title: the שלום עולם world") << QString::fromUtf8("עולם")
                            << QString::fromUtf8("שלום");
    QTest::newRow("arabic") << QString::fromUtf8("label = \"مرحبا بالعالم\" here") << QString::fromUtf8("بالعالم")
                            << QString::fromUtf8("مرحبا");
    QTest::newRow("hebrew, wrapping on") << QString::fromUtf8("a b שלום עולם c") << QString::fromUtf8("עולם")
                                          << QString::fromUtf8("שלום");
}

void TestTextLayout::rightToLeftHighlightStaysOnItsWord()
{
    // The band of a highlighted right-to-left word covers the ink of the
    // word, where the toolkit's layout of the line puts it: left of the
    // word before it, which is drawn to its right.
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(QString, other);
    const TextMeasure m(monoFont(UiScale{}));
    const int start = static_cast<int>(text.indexOf(word));
    const int end = start + static_cast<int>(word.size());
    const int otherStart = static_cast<int>(text.indexOf(other));
    QVERIFY(start > otherStart && otherStart > 0);
    const QList<TextSegment> segments = measured(text, m, {{start, end}});
    // The row's name turns wrapping on, so renaming that row also changes what it tests. The area
    // is wide enough that the line still fits and only the way it is laid out can differ.
    const bool wrap = QByteArray(QTest::currentDataTag()).contains("wrapping");

    QImage image = blank(600, 24);
    {
        QPainter p(&image);
        const TextPen pen = testPen(&p, Qt::red, Qt::blue);
        layoutText(segments, m, 10, 580, 0, wrap, &pen);
    }
    // Columns that hold band pixels, and those that hold ink of the word.
    const auto [bandLeft, bandRight] = columnsWhere(image, isBlueBand);
    // Only the highlighted word is drawn in red, so the red columns are its ink. They must lie
    // within the band, give or take a pixel for soft edges.
    const auto [inkLeft, inkRight] = columnsWhere(image, isRedInk);
    QVERIFY(bandRight > bandLeft);
    QVERIFY2(inkRight > inkLeft, "the word is drawn in the highlight colour");
    QVERIFY(bandLeft <= inkLeft + 1 && inkRight <= bandRight + 1);

    // Where the toolkit puts the two words in the line.
    QTextLayout layout(text, m.font());
    // Only the layout's glyph positions are needed, so the returned line is not used. Nothing is
    // painted from it.
    leftToRightLine(layout);
    // The ink of a range of the text: its glyphs' bounds.
    auto range = [&](int from, int to) {
        // Unites the bounds of the range's glyph runs, as one range may come in several. The
        // layout starts at 0 and the painting at 10, hence the shift.
        QRectF ink;
        for (const QGlyphRun& run : layout.glyphRuns(from, to - from))
            ink |= run.boundingRect();
        return std::pair(10 + ink.left(), 10 + ink.right());
    };
    const auto [wordLeft, wordRight] = range(start, end);
    const auto [otherLeft, otherRight] = range(otherStart, otherStart + static_cast<int>(other.size()));
    QVERIFY(wordRight > wordLeft && otherRight > otherLeft);
    QVERIFY2(wordRight <= otherLeft + 1, "the second right-to-left word stands left of the first");
    // The band covers the word's ink and reaches at most a cell past it.
    const double slack = m.cell();
    // bandRight is the last column inside the band, so its right edge is one further. The first
    // two conditions keep the ink covered to within a pixel, the other two keep the band from
    // spilling onto the neighbouring word.
    QVERIFY2(bandLeft <= wordLeft + 1 && bandRight + 1 >= wordRight - 1 && wordLeft - bandLeft <= slack
                 && bandRight - wordRight <= slack,
             qPrintable(QStringLiteral("band %1..%2, word %3..%4").arg(bandLeft).arg(bandRight).arg(wordLeft).arg(wordRight)));
}

// The texts put the highlighted word after other right-to-left text, after a change back to Latin,
// among combining marks and after a mark, which is a piece of its own and so shifts the piece's
// index.
void TestTextLayout::cursorPositionsMatchThePainting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");  // highlighted
    QTest::newRow("hebrew word") << QString::fromUtf8("ab שלום עולם cd") << QString::fromUtf8("עולם");
    QTest::newRow("arabic word") << QString::fromUtf8("x = \"مرحبا بالعالم\" + y") << QString::fromUtf8("بالعالم");
    QTest::newRow("latin after hebrew") << QString::fromUtf8("ab שלום עולם cd ef") << QStringLiteral("cd");
    QTest::newRow("combining marks") << QString::fromUtf8("na\u0308ive cafe\u0301 ok") << QString::fromUtf8("cafe\u0301");
    QTest::newRow("after a mark") << QString::fromUtf8("ab\u202Eשלום עולם") << QString::fromUtf8("עולם");
    QTest::newRow("ascii") << QStringLiteral("plain ascii line") << QStringLiteral("ascii");
}

void TestTextLayout::cursorPositionsMatchThePainting()
{
    // The cursor positions of a highlighted piece's two ends bound the
    // band painted for it.
    QFETCH(QString, text);
    QFETCH(QString, word);
    const TextMeasure m(monoFont(UiScale{}));
    const int start = static_cast<int>(text.indexOf(word));
    const QList<TextSegment> segments = measured(text, m, {{start, start + static_cast<int>(word.size())}});
    // One span without a mark inside gives one highlighted piece, whose index cursorToX needs. Its
    // positions are a piece and a unit within that piece, not a unit of the line.
    int piece = -1;
    for (int i = 0; i < segments.size(); ++i)
        if (segments.at(i).highlighted)
            piece = i;
    QVERIFY(piece >= 0);
    const double a = 10 + cursorToX(segments, m, piece, 0);
    const double b = 10 + cursorToX(segments, m, piece, static_cast<int>(segments.at(piece).text.size()));

    QImage image = blank(600, 24);
    {
        QPainter p(&image);
        const TextPen pen = testPen(&p, Qt::red, Qt::blue);
        layoutText(segments, m, 10, 580, 0, false, &pen);
    }
    const auto [bandLeft, bandRight] = columnsWhere(image, isBlueBand);
    QVERIFY(bandRight > bandLeft);
    // In a right-to-left piece the position before its first unit is the right end, so a can be
    // greater than b. Taking the smaller and the larger compares edges whatever the direction.
    QVERIFY2(std::abs(std::min(a, b) - bandLeft) <= 1.5 && std::abs(std::max(a, b) - (bandRight + 1)) <= 1.5,
             qPrintable(QStringLiteral("band %1..%2, cursor %3..%4").arg(bandLeft).arg(bandRight + 1).arg(a).arg(b)));
}

// Start and end are units of the raw text. The last row spans all 12 units, tab and both trailing
// spaces included, but does not ask for marks, so none may appear.
void TestTextLayout::blanksShownAtTheirPlace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("show");
    QTest::newRow("tab") << QStringLiteral("\tindented") << 0 << 1 << true;
    QTest::newRow("spaces") << QStringLiteral("    indented") << 0 << 4 << true;
    QTest::newRow("trailing spaces") << QStringLiteral("trail  ") << 5 << 7 << true;
    QTest::newRow("spaces between words") << QStringLiteral("a  b c") << 1 << 3 << true;
    QTest::newRow("not asked") << QStringLiteral("\tindented  x") << 0 << 12 << false;
}

void TestTextLayout::blanksShownAtTheirPlace()
{
    // Marks for blanks are drawn inside the span only, and only when the
    // row asks for them; the text keeps its width either way.
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, show);
    const TextMeasure m(monoFont(UiScale{}));
    const QColor markColor(0x00, 0xAA, 0x00);
    QList<TextSegment> segments = cutSegments(text, InlineSpans{{start, end}}, show);
    measureSegments(segments, m);
    QList<TextSegment> plain = measured(text, m, {{start, end}});
    double shown = 0, unshown = 0;
    for (const TextSegment& s : segments)
        shown += s.width;
    for (const TextSegment& s : plain)
        unshown += s.width;
    // The marks must take exactly the room of the blanks they stand for, otherwise text would
    // shift when they are switched on.
    QCOMPARE(shown, unshown);

    QImage image = blank();
    {
        QPainter p(&image);
        // Black text on a white band leaves green to the marks alone, so any green pixel in the
        // image belongs to one.
        const TextPen pen = testPen(&p, Qt::black, Qt::white, markColor);
        layoutText(segments, m, 10, 380, 0, false, &pen);
    }
    // Columns of the span: tabs expanded before it count as their stop.
    const int column = start == 0 || text.at(0) != QLatin1Char('\t') ? start : 4;
    // The only tab marked here starts its line and so fills four columns, while spaces take one
    // column each.
    const int columns = text.at(start) == QLatin1Char('\t') ? 4 : end - start;
    const double cell = m.cell();
    int inside = 0, outside = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // The margin of 40 also takes in soft edges: an even blend of the mark colour with
            // white is about (128, 212, 128), still 84 greener than its other channels.
            if (c.green() > c.red() + 40 && c.green() > c.blue() + 40) {
                const bool in = x >= 10 + column * cell - 1 && x <= 10 + (column + columns) * cell + 1;
                (in ? inside : outside) += 1;
            }
        }
    // A single green pixel outside the span fails, with a pixel of margin on either side. Inside
    // it the presence of green has to match what the row asked for.
    QCOMPARE(outside, 0);
    QCOMPARE(inside > 0, show);
}

void TestTextLayout::marksAreDrawnInTheirColour_data()
{
    QTest::addColumn<int>("code");
    // One would turn "cd" around, the other the font draws as nothing.
    QTest::newRow("right-to-left override") << 0x202E;
    QTest::newRow("carriage return") << 0x000D;
}

void TestTextLayout::marksAreDrawnInTheirColour()
{
    QFETCH(int, code);
    const TextMeasure m(monoFont(UiScale{}));
    const QColor markColor(0x66, 0x66, 0x66);
    const QString text = QStringLiteral("ab") + QChar(code) + QStringLiteral("cd");
    const QImage image = drawn(measured(text, m), m, markColor);
    const double cell = m.charWidth();
    // The mark starts after "ab", at column 2, and is eight columns wide. The strip is drawn in by
    // a pixel or so at both ends to keep the neighbouring letters out of the count.
    const QRect markArea(static_cast<int>(10 + 2 * cell) + 1, 0, static_cast<int>(8 * cell) - 2, 24);
    QVERIFY(countColor(image, markArea, markColor.rgb()) > 20);
    QCOMPARE(countColor(image, markArea, QColor(Qt::black).rgb()), 0);

    // "cd" is drawn after the mark, in its own order.
    QImage reference = blank();
    {
        QPainter p(&reference);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(m.font());
        p.setPen(Qt::black);
        p.drawText(QPointF(10 + 10 * cell, 17), QStringLiteral("cd"));
    }
    // "cd" starts at column 10, after two letters and the eight columns of the mark. The strip is
    // a cell wider than the two letters, so anything stray just after them would show too.
    const QRect after(static_cast<int>(10 + 10 * cell), 0, static_cast<int>(3 * cell), 24);
    QCOMPARE(image.copy(after), reference.copy(after));
}

void TestTextLayout::scrolledAsciiDrawsTheVisiblePart()
{
    const TextMeasure m(monoFont(UiScale{}));
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QChar(u'a' + i % 26);
    const QList<TextSegment> segments = measured(text, m);
    const double cell = m.charWidth();
    const double offset = 1000 * cell;  // "m" of the 1001st unit is at the left edge
    QImage scrolled = blank();
    {
        QPainter p(&scrolled);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        // Both drawings are clipped to the same 200 pixels, so glyphs that reach past the edges of
        // the text area are cut alike in both.
        p.setClipRect(QRect(10, 0, 200, 24));
        TextPen pen;
        pen.painter = &p;
        pen.normal = Qt::black;
        pen.baseline = 17;
        const TextExtent e = layoutText(segments, m, 10, 200, offset, false, &pen);
        // The end is that of the whole line even though only a small part of it is in view.
        QCOMPARE(e.end, 2000 * cell);
    }
    QImage reference = blank();
    {
        QPainter p(&reference);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setClipRect(QRect(10, 0, 200, 24));
        p.setFont(m.font());
        p.setPen(Qt::black);
        // A cell is wider than 6 pixels, so 40 characters cover more than the 240 needed to fill
        // the clipped 200. The reference is the plain text drawn without any scrolling.
        p.drawText(QPointF(10, 17), text.mid(1000, 40));
    }
    QCOMPARE(scrolled, reference);
}

// The macro's main creates the application object before any test runs, which fonts and text
// layout depend on. The class is declared in a source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestTextLayout)
#include "test_textlayout.moc"
