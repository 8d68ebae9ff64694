// Painting diff rows, checked by reading the pixels of rows painted into
// images; their measures are checked in test_diffrowmeasure.
#include "diffview/diffrowdelegate.h"
#include "diffview/diffrowmodel.h"
#include "theme/changeshades.h"
#include "theme/theme.h"

#include <QApplication>
#include <QWidget>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

#include "rowscene.h"
#include "support/signfile.h"

using namespace patch;
using namespace patch::ui;
using patch::test::fileFromSigns;
using patch::test::Scene;

namespace {

// The colour arithmetic the rows are specified with, written out here so
// that the painter is checked against it rather than against itself.
QColor blend(const QColor& a, const QColor& b, double t)
{
    auto c = [t](int x, int y) { return static_cast<int>(std::lround(x * (1 - t) + y * t)); };
    return QColor(c(a.red(), b.red()), c(a.green(), b.green()), c(a.blue(), b.blue()));
}

QColor over(const QColor& base, const QColor& top)
{
    return blend(base, top, top.alpha() / 255.0);
}

bool near(QRgb actual, const QColor& expected, int tolerance = 1)
{
    return std::abs(qRed(actual) - expected.red()) <= tolerance
        && std::abs(qGreen(actual) - expected.green()) <= tolerance
        && std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

#define QCOMPARE_COLOR(actual, expected)                                                                      \
    QVERIFY2(near((actual), (expected)), qPrintable(QStringLiteral("%1 is not %2")                             \
                                                        .arg(QColor(actual).name(), (expected).name())))

// Glyphs are antialiased: only their fully covered pixels carry the pen's
// colour exactly, and how many a glyph has depends on the font. Where one
// colour is alone on a background, any pixel of about its colour will do;
// where two text colours must be told apart, countInk tells them by the
// line from the background to the pen, which every glyph pixel lies on.
constexpr int kSolid = 2;
constexpr int kAbout = 40;

int countColor(const QImage& image, const QRect& area, const QColor& color, int tolerance)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += near(image.pixel(x, y), color, tolerance);
    return n;
}

// The pixels of `area` that are `pen` laid over `background` at a coverage
// of at least one half, within the rounding of the blend.
int countInk(const QImage& image, const QRect& area, const QColor& background, const QColor& pen)
{
    const double d[3] = {double(pen.red() - background.red()), double(pen.green() - background.green()),
                         double(pen.blue() - background.blue())};
    const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (length2 == 0)
        return 0;
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const double v[3] = {double(qRed(p) - background.red()), double(qGreen(p) - background.green()),
                                 double(qBlue(p) - background.blue())};
            const double coverage = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / length2;
            if (coverage < 0.5 || coverage > 1.05)
                continue;
            double off = 0;
            for (int i = 0; i < 3; ++i)
                off += (v[i] - coverage * d[i]) * (v[i] - coverage * d[i]);
            n += off <= 4.0 * 4.0;
        }
    }
    return n;
}

const DiffRowKind kAdded = DiffRowKind::Added;
const DiffRowKind kRemoved = DiffRowKind::Removed;

// Paints one row the way the diff list does: on a widget whose font is the
// list's monospace font, which the painter resolves every font against.
class ListCanvas : public QWidget {
public:
    ListCanvas(const Scene& scene, int row) : m_scene(scene), m_row(row)
    {
        setFont(monoFont(UiScale{}));
        resize(scene.option(row, 800).rect.size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), pane(false));
        m_scene.delegate.paint(&p, m_scene.option(m_row, width()), m_scene.model.index(m_row));
    }

private:
    const Scene& m_scene;
    int m_row;
};

}  // namespace

class TestDiffRowDelegate : public QObject {
    Q_OBJECT
private slots:
    void tints_data();
    void tints();
    void selectedRows_data();
    void selectedRows();
    void hoveredRows();
    void splitColumns_data();
    void splitColumns();
    void highlightBand_data();
    void highlightBand();
    void bands_data();
    void bands();
    void hunkHeaderShowsHiddenCharacters();
    void noNewlineMarker_data();
    void noNewlineMarker();
    void horizontalOffsetMovesOnlyText();
    void wrappedRowPaintsItsLines();
    void wrappedRowNumbersStandOnItsFirstLine();
    void uiFontTextOnTheMonospaceList_data();
    void uiFontTextOnTheMonospaceList();
    void rowsOutsideTheFile();
};

void TestDiffRowDelegate::tints_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("signs");
    for (bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("%s added", theme) << dark << "+";
        QTest::addRow("%s removed", theme) << dark << "-";
        QTest::addRow("%s context", theme) << dark << " ";
    }
}

void TestDiffRowDelegate::tints()
{
    QFETCH(bool, dark);
    QFETCH(QString, signs);
    Scene scene({signs}, false, dark);
    const QImage image = scene.paint(scene.rowShowing(0));
    const DiffRowKind kind = scene.file.rows[0].kind;
    const QColor expected = kind == DiffRowKind::Context
        ? pane(dark)
        : changeTint(kind == kAdded ? Change::Added : Change::Removed, dark);
    QCOMPARE_COLOR(image.pixel(780, 9), expected);
    // The rule before the text area, in the border colour, over the full height.
    const int rule = scene.textLeft() - 1;
    QCOMPARE_COLOR(image.pixel(rule, 0), border(dark));
    QCOMPARE_COLOR(image.pixel(rule, 17), border(dark));
    // The line number in the muted colour, the sign in the kind's colour.
    QVERIFY(countColor(image, QRect(0, 0, 84, 18), mutedText(dark), kAbout) > 0);
    const QColor signColor = kind == kAdded ? green(dark) : kind == kRemoved ? red(dark) : text(dark);
    if (kind != DiffRowKind::Context)
        QVERIFY(countColor(image, QRect(96, 0, 13, 18), signColor, kAbout) > 0);
}

void TestDiffRowDelegate::selectedRows_data()
{
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("signs");
    QTest::addColumn<int>("diffRow");
    QTest::addColumn<QString>("bar");  // "green", "red" or empty

    QTest::newRow("unified added") << false << "+" << 0 << "green";
    QTest::newRow("unified removed") << false << "-" << 0 << "red";
    QTest::newRow("unified context") << false << " " << 0 << "";
    QTest::newRow("split pair takes the left side's colour") << true << "-+" << 0 << "red";
    QTest::newRow("split added only") << true << "+" << 0 << "green";
    QTest::newRow("split context") << true << " " << 0 << "";
}

void TestDiffRowDelegate::selectedRows()
{
    QFETCH(bool, split);
    QFETCH(QString, signs);
    QFETCH(int, diffRow);
    QFETCH(QString, bar);
    for (bool dark : {false, true}) {
        Scene scene({signs}, split, dark);
        for (DiffRow& row : scene.file.rows)
            row.text = QStringLiteral("EEEE HHHH");
        const QImage image = scene.paint(scene.rowShowing(diffRow), 800, true);
        const int marker = scene.delegate.geometry().markerWidth;
        QCOMPARE(marker, 3);
        const QColor barColor = bar.isEmpty() ? selection(dark) : bar == "green" ? green(dark) : red(dark);
        QCOMPARE_COLOR(image.pixel(0, 9), barColor);
        QCOMPARE_COLOR(image.pixel(marker - 1, 9), barColor);
        QCOMPARE_COLOR(image.pixel(marker, 9), selection(dark));
        // Flat selection over the tints, the empty column and the divider.
        QCOMPARE_COLOR(image.pixel(390, 9), selection(dark));
        QCOMPARE_COLOR(image.pixel(780, 9), selection(dark));
        // Text, numbers and signs turn to the selection's text colour.
        QVERIFY(countColor(image, QRect(0, 0, 800, 18), selectionText(dark), kSolid) > 0);
        QCOMPARE(countColor(image, QRect(0, 0, 800, 18), mutedText(dark), kSolid), 0);
        QCOMPARE(countColor(image, QRect(0, 0, 800, 18), text(dark), kSolid), 0);
    }
}

void TestDiffRowDelegate::hoveredRows()
{
    Scene scene({QStringLiteral(" +")});
    const int context = scene.rowShowing(0);
    const int added = scene.rowShowing(1);
    scene.delegate.setHoverRow(context);
    QCOMPARE_COLOR(scene.paint(context).pixel(780, 9), over(pane(false), hover(false)));
    scene.delegate.setHoverRow(added);
    const QColor tint = changeTint(Change::Added, false);
    QCOMPARE_COLOR(scene.paint(added).pixel(780, 9), over(tint, hover(false)));
    // Selection covers the hover.
    QCOMPARE_COLOR(scene.paint(added, 800, true).pixel(780, 9), selection(false));
    scene.delegate.setHoverRow(-1);
    QCOMPARE_COLOR(scene.paint(added).pixel(780, 9), tint);
}

void TestDiffRowDelegate::splitColumns_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("signs");
    QTest::addColumn<QString>("left");   // "empty", "tint" or "none"
    QTest::addColumn<QString>("right");
    for (bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("%s added only", theme) << dark << "+" << "empty" << "green";
        QTest::addRow("%s removed only", theme) << dark << "-" << "red" << "empty";
        QTest::addRow("%s pair", theme) << dark << "-+" << "red" << "green";
        QTest::addRow("%s context", theme) << dark << " " << "none" << "none";
    }
}

void TestDiffRowDelegate::splitColumns()
{
    QFETCH(bool, dark);
    QFETCH(QString, signs);
    QFETCH(QString, left);
    QFETCH(QString, right);
    Scene scene({signs}, true, dark);
    const QImage image = scene.paint(0 + 1, 801);  // row 0 is the hunk header
    auto expected = [&](const QString& what) {
        if (what == "empty")
            return blend(pane(dark), border(dark), 0.3);
        if (what == "green")
            return changeTint(Change::Added, dark);
        if (what == "red")
            return changeTint(Change::Removed, dark);
        return pane(dark);
    };
    // Columns of 400 pixels either side of a one-pixel divider at 400.
    QCOMPARE_COLOR(image.pixel(395, 9), expected(left));
    QCOMPARE_COLOR(image.pixel(795, 9), expected(right));
    QCOMPARE_COLOR(image.pixel(400, 9), border(dark));
    // Each present side has its own rule before its text.
    if (left != "empty")
        QCOMPARE_COLOR(image.pixel(47, 9), border(dark));
    if (right != "empty")
        QCOMPARE_COLOR(image.pixel(401 + 47, 9), border(dark));
}

void TestDiffRowDelegate::highlightBand_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("signs");
    for (bool dark : {false, true}) {
        for (bool selected : {false, true}) {
            QTest::addRow("%s%s removed", dark ? "dark" : "light", selected ? " selected" : "")
                << dark << selected << "-";
            QTest::addRow("%s%s added", dark ? "dark" : "light", selected ? " selected" : "")
                << dark << selected << "+";
        }
    }
}

void TestDiffRowDelegate::highlightBand()
{
    QFETCH(bool, dark);
    QFETCH(bool, selected);
    QFETCH(QString, signs);
    Scene scene({signs}, false, dark);
    // A word, four highlighted spaces, a highlighted word, a word.
    DiffRow& row = scene.file.rows[0];
    row.text = QStringLiteral("EEEE    HHHH EEEE");
    scene.file.setSpans(0, InlineSpans{{4, 12}});
    scene.model.clear();  // changed rows are new rows to the delegate
    scene.show();
    const QImage image = scene.paint(scene.rowShowing(0), 800, selected);

    const Change change = row.kind == kAdded ? Change::Added : Change::Removed;
    const QColor kind = row.kind == kAdded ? green(dark) : red(dark);
    const QColor base = selected ? selection(dark) : changeTint(change, dark);
    const QColor plain = selected ? selectionText(dark) : text(dark);
    const double cell = scene.delegate.charWidth();
    const int left = scene.textLeft();
    auto cells = [&](int from, int to) {
        return QRect(static_cast<int>(std::ceil(left + from * cell)), 0,
                     static_cast<int>(std::floor((to - from) * cell)) - 1, 18);
    };
    // Over the highlighted spaces: the theme's band for the change.
    const QRect spaces = cells(5, 7);
    const QColor band = selected ? selectedWordBand(change, dark) : wordBand(change, dark);
    QCOMPARE_COLOR(image.pixel(spaces.center().x(), 9), band);
    // Outside the highlight, the row's own background.
    QCOMPARE_COLOR(image.pixel(cells(18, 20).center().x(), 9), base);
    // The highlighted word keeps the row's text colour: the change's hue
    // is in the band only.
    QVERIFY(countInk(image, cells(8, 12), band, plain) > 10);
    QCOMPARE(countInk(image, cells(8, 12), band, kind), 0);
    QVERIFY(countInk(image, cells(0, 4), base, plain) > 10);
}

void TestDiffRowDelegate::bands_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("fold");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<double>("strength");
    for (bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("%s hunk header", theme) << dark << false << false << 0.10;
        QTest::addRow("%s hovered hunk header", theme) << dark << false << true << 0.20;
        QTest::addRow("%s fold", theme) << dark << true << false << 0.06;
        QTest::addRow("%s hovered fold", theme) << dark << true << true << 0.18;
    }
}

void TestDiffRowDelegate::bands()
{
    QFETCH(bool, dark);
    QFETCH(bool, fold);
    QFETCH(bool, hovered);
    QFETCH(double, strength);
    // Ten context lines before the change fold into one row when trimmed.
    Scene scene({QStringLiteral("          +")}, false, dark);
    scene.show(true);
    const int row = scene.rowOfKind(fold ? DisplayRowKind::Fold : DisplayRowKind::HunkHeader);
    QVERIFY(row >= 0);
    scene.delegate.setHoverRow(hovered ? row : -1);
    const QImage image = scene.paint(row);
    QCOMPARE(image.height(), fold ? 18 : 20);
    QCOMPARE_COLOR(image.pixel(790, image.height() / 2), blend(window(dark), blue(dark), strength));
    // The label, in blue, starts after the inset.
    QVERIFY(countColor(image, QRect(6, 0, 200, image.height()), blue(dark), kAbout) > 10);
    QCOMPARE(countColor(image, QRect(0, 0, 6, image.height()), blue(dark), kAbout), 0);

    const QImage selected = scene.paint(row, 800, true);
    QCOMPARE_COLOR(selected.pixel(790, selected.height() / 2), selection(dark));
    QVERIFY(countColor(selected, QRect(6, 0, 200, image.height()), selectionText(dark), kAbout) > 10);
}

void TestDiffRowDelegate::hunkHeaderShowsHiddenCharacters()
{
    Scene scene({QStringLiteral("+")});
    scene.file.hunks[0].headerText = QString::fromUtf8("@@ -0,0 +1 @@ f\u202Eg");
    scene.show();
    const QImage image = scene.paint(0);
    // The mark is drawn in the muted colour, the rest of the label in blue.
    QVERIFY(countColor(image, image.rect(), mutedText(false), kAbout) > 10);
    QVERIFY(countColor(image, image.rect(), blue(false), kAbout) > 10);
}

void TestDiffRowDelegate::noNewlineMarker_data()
{
    // Lengths and offsets are found for the font in use (see below).
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("short line") << "short" << false << true;
    QTest::newRow("room for the box") << "fits" << false << true;
    QTest::newRow("box would cross the edge") << "crosses" << false << false;
    QTest::newRow("scrolled to the text's end") << "scrolled to the end" << false << true;
    QTest::newRow("scrolled past the text's end") << "scrolled past the end" << false << false;
    QTest::newRow("wrapped onto a second line") << "wrapped" << true << true;
}

void TestDiffRowDelegate::noNewlineMarker()
{
    QFETCH(QString, place);
    QFETCH(bool, wrap);
    QFETCH(bool, drawn);
    Scene scene({QStringLiteral("-")});
    const double cell = scene.delegate.charWidth();
    const int left = scene.textLeft();
    const int areaWidth = 800 - left;
    const int boxWidth = static_cast<int>(std::lround(14 * cell));
    // The box starts one character after the text's end on its last line.
    auto markerLeft = [&](double end) { return static_cast<int>(std::lround(left + end + cell)); };
    auto fits = [&](int length) { return markerLeft(length * cell) + boxWidth <= left + areaWidth; };
    auto visible = [&](int offset) { return markerLeft(10 * cell - offset) >= left; };
    int longest = 10;
    while (fits(longest + 1))
        ++longest;
    int farthest = 0;
    while (visible(farthest + 1))
        ++farthest;
    const int perLine = static_cast<int>(areaWidth / cell);  // units that fill a wrapped line

    int length = 10;
    int offset = 0;
    if (place == "fits")
        length = longest;
    else if (place == "crosses")
        length = longest + 1;
    else if (place == "scrolled to the end")
        offset = farthest;
    else if (place == "scrolled past the end")
        offset = farthest + 1;
    else if (place == "wrapped")
        length = perLine + 10;

    scene.file.rows[0].text = QString(length, QLatin1Char('x'));
    scene.file.rows[0].noNewlineAtEnd = true;
    scene.setWrap(wrap);
    scene.delegate.setHorizontalOffset(offset);
    scene.show();
    const QImage image = scene.paint(scene.rowShowing(0));
    const int lines = wrap ? 2 : 1;
    QCOMPARE(image.height(), lines * 18);
    const double end = wrap ? (length - perLine) * cell : length * cell - offset;
    const QRect box(markerLeft(end), (lines - 1) * 18, boxWidth, 18);
    const int muted = countColor(image, box.intersected(QRect(left, 0, areaWidth, image.height())), mutedText(false), kAbout);
    if (drawn)
        QVERIFY2(muted > 10, qPrintable(QString::number(muted)));
    else
        QCOMPARE(muted, 0);
}

void TestDiffRowDelegate::horizontalOffsetMovesOnlyText()
{
    Scene scene({QStringLiteral("+")});
    scene.file.rows[0].text = QStringLiteral("scrolling sideways moves the text, never the gutter");
    scene.file.rows[0].newLine = 42;
    const QImage still = scene.paint(scene.rowShowing(0));
    scene.delegate.setHorizontalOffset(-5);
    QCOMPARE(scene.delegate.horizontalOffset(), 0);
    scene.delegate.setHorizontalOffset(30);
    const QImage moved = scene.paint(scene.rowShowing(0));
    const int left = scene.textLeft();
    QCOMPARE(moved.copy(0, 0, left, 18), still.copy(0, 0, left, 18));
    QCOMPARE(moved.copy(left, 0, 300, 18), still.copy(left + 30, 0, 300, 18));
    QVERIFY(moved.copy(left, 0, 300, 18) != still.copy(left, 0, 300, 18));
}

void TestDiffRowDelegate::wrappedRowPaintsItsLines()
{
    Scene scene({QStringLiteral("+")});
    const double cell = scene.delegate.charWidth();
    const int left = scene.textLeft();
    const int areaWidth = 800 - left;
    const int perLine = static_cast<int>(areaWidth / cell);  // units that fill a line
    scene.file.rows[0].text = QString(perLine + 55, QLatin1Char('w'));
    scene.setWrap(true);
    const QImage image = scene.paint(scene.rowShowing(0));
    QCOMPARE(image.height(), 36);
    QVERIFY(countColor(image, QRect(left, 0, areaWidth, 18), text(false), kAbout) > 50);
    // The second line holds 55 units, then nothing.
    QVERIFY(countColor(image, QRect(left, 18, static_cast<int>(50 * cell), 18), text(false), kAbout) > 50);
    QCOMPARE(countColor(image, QRect(static_cast<int>(std::ceil(left + 56 * cell)), 18, 200, 18), text(false), kAbout), 0);
    // The tint and the rule cover both lines; the number stays in the gutter.
    QCOMPARE_COLOR(image.pixel(790, 30), changeTint(Change::Added, false));
    QCOMPARE_COLOR(image.pixel(left - 1, 30), border(false));
}

void TestDiffRowDelegate::wrappedRowNumbersStandOnItsFirstLine()
{
    Scene scene({QStringLiteral("+")});
    const double cell = scene.delegate.charWidth();
    const int areaWidth = 800 - scene.textLeft();
    const int perLine = static_cast<int>(areaWidth / cell);
    // Words of nine letters: three lines' worth.
    QString words;
    while (words.size() < 2 * perLine + 20)
        words += QStringLiteral("wordsword ");
    scene.file.rows[0].text = words;
    scene.file.rows[0].newLine = 42;
    scene.setWrap(true);
    const QImage image = scene.paint(scene.rowShowing(0));
    QCOMPARE(image.height(), 3 * 18);
    const RowCells cells = unifiedCells(image.rect(), scene.delegate.geometry());
    // The number and the sign beside the first line, nothing below them.
    const QRect gutter = cells.left.newNumber.united(cells.left.sign);
    QVERIFY(countColor(image, gutter.intersected(QRect(0, 0, 800, 18)), mutedText(false), kAbout) > 5);
    QVERIFY(countColor(image, gutter.intersected(QRect(0, 0, 800, 18)), green(false), kAbout) > 3);
    QCOMPARE(countColor(image, gutter.intersected(QRect(0, 18, 800, 36)), mutedText(false), kAbout), 0);
    QCOMPARE(countColor(image, gutter.intersected(QRect(0, 18, 800, 36)), green(false), kAbout), 0);
    // Every line holds text.
    for (int line = 0; line < 3; ++line)
        QVERIFY(countColor(image, QRect(scene.textLeft(), line * 18, areaWidth, 18), text(false), kAbout) > 20);
}

void TestDiffRowDelegate::uiFontTextOnTheMonospaceList_data()
{
    QTest::addColumn<bool>("fold");
    QTest::newRow("fold label") << true;
    QTest::newRow("no-newline marker") << false;
}

void TestDiffRowDelegate::uiFontTextOnTheMonospaceList()
{
    // Fold labels and the no-newline marker are in the small UI font on the
    // list too, not in the list's own font; painted on a plain image, whose
    // default font has nothing of a monospace font, they are the reference.
    QFETCH(bool, fold);
    Scene scene({QStringLiteral("          -")});
    scene.file.rows.last().noNewlineAtEnd = true;
    scene.show(fold);
    const int row = fold ? scene.rowOfKind(DisplayRowKind::Fold) : scene.rowShowing(int(scene.file.rows.size()) - 1);
    QVERIFY(row >= 0);
    ListCanvas canvas(scene, row);
    const QImage onList = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage reference = scene.paint(row);
    QCOMPARE(onList.size(), reference.size());
    QVERIFY(onList == reference);
}

void TestDiffRowDelegate::rowsOutsideTheFile()
{
    // Display rows built from more lines than the file now holds must
    // paint what they can and nothing else.
    Scene scene({QStringLiteral("-+-+  -+")}, true);
    scene.file.rows = fileFromSigns({QStringLiteral("-")}).rows;
    scene.setWrap(true);
    for (int row = 0; row < scene.model.rowCount(); ++row) {
        const QImage image = scene.paint(row);
        QVERIFY(!image.isNull());
    }
    QStyleOptionViewItem o;
    o.rect = QRect(0, 0, 800, 18);
    QCOMPARE(scene.delegate.sizeHint(o, scene.model.index(scene.model.rowCount() - 1)).height(), 18);
    scene.model.clear();
    QCOMPARE(scene.delegate.contentWidth(), 0);
}

QTEST_MAIN(TestDiffRowDelegate)
#include "test_diffrowdelegate.moc"
