// The find bar's matches on painted rows: the highlight stands where the
// match is, over every tint and word band, in the unified and the split
// layout, wrapped or not, after tabs and hidden characters; the current
// match's shade differs from the others'; the text on both keeps 4.5:1;
// without marks nothing is highlighted. A region's colour is its most
// common one, the text's pixels the ones farthest from it (as in
// test_paintedcontrast).

#include "diffview/celllayout.h"
#include "theme/changeshades.h"
#include "theme/contrast.h"

#include <QTest>

#include <cmath>

#include "pixels.h"
#include "rowscene.h"

using namespace patch;
using namespace patch::ui;
using patch::test::Scene;
using patch::test::dominant;
using patch::test::farthest;
using patch::test::pixelsOf;

namespace {

// The text area's left edge of the column the row stands in.
int textLeftOf(const Scene& scene, int width, int height, bool split, DiffRowKind kind)
{
    const QRect rect(0, 0, width, height);
    const RowCells cells = split ? splitCells(rect, scene.delegate.geometry())
                                 : unifiedCells(rect, scene.delegate.geometry());
    return (split && kind == DiffRowKind::Added ? cells.right : cells.left).text.left();
}

}  // namespace

class TestPaintedFind : public QObject {
    Q_OBJECT
private slots:
    void onEveryTint_data();
    void onEveryTint();
    void afterTabsAndMarks_data();
    void afterTabsAndMarks();
    void wrapped_data();
    void wrapped();
    void nothingWithoutMarks();
};

void TestPaintedFind::onEveryTint_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<bool>("band");
    QTest::addColumn<bool>("selected");
    for (bool dark : {false, true})
        for (double factor : {1.0, 2.0})
            for (bool split : {false, true})
                for (const char* sign : {" ", "+", "-"})
                    for (bool band : {false, true})
                        for (bool selected : {false, true}) {
                            if (band && *sign == ' ')
                                continue;  // context rows have no word bands
                            QTest::addRow("%s %.0fx %s %s%s%s", dark ? "dark" : "light", factor,
                                          split ? "split" : "unified",
                                          *sign == '+' ? "added" : *sign == '-' ? "removed" : "context",
                                          band ? " on a band" : "", selected ? " selected" : "")
                                << dark << factor << split << QString::fromLatin1(sign) << band << selected;
                        }
}

// "EEEE HHHH EEEE HHHH": a match on the second word (over the band when
// there is one) and the current match on the fourth.
void TestPaintedFind::onEveryTint()
{
    QFETCH(bool, dark);
    QFETCH(double, factor);
    QFETCH(bool, split);
    QFETCH(QString, sign);
    QFETCH(bool, band);
    QFETCH(bool, selected);
    Scene scene({sign}, split, dark);
    scene.delegate.setScale(UiScale{factor});
    DiffRow& row = scene.file.rows[0];
    row.text = QStringLiteral("EEEE HHHH EEEE HHHH");
    if (band)
        scene.file.setSpans(0, InlineSpans{{3, 11}});
    scene.show();
    scene.delegate.setFindMarks(withCurrent(makeFindMarks({{0, 5, 4}, {0, 15, 4}}), {0, 15, 4}));
    const int width = 1600 * int(factor);
    const QImage image = scene.paint(scene.rowShowing(0), width, selected);
    const int left = textLeftOf(scene, width, image.height(), split, row.kind);
    const double cell = scene.delegate.charWidth();
    auto cells = [&](int from, int to) {
        return QRect(int(std::ceil(left + from * cell)), 0, int(std::floor((to - from) * cell)), image.height());
    };
    const QColor found = foundMatch(false, dark);
    const QColor current = foundMatch(true, dark);
    const QRect match = cells(5, 9);
    const QRect currentMatch = cells(15, 19);
    QCOMPARE(dominant(image, match), found);
    QCOMPARE(dominant(image, currentMatch), current);
    QVERIFY(found != current);
    for (const auto& [area, shade] : {std::pair{match, found}, std::pair{currentMatch, current}}) {
        const double ratio = farthest(image, area, shade);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1 on %2").arg(ratio, 0, 'f', 2).arg(shade.name())));
    }
    // Beside the matches: no match shade, the band or the row's own colour.
    for (const QRect& beside : {cells(0, 4), cells(10, 11), cells(11, 14)}) {
        const QColor c = dominant(image, beside);
        QVERIFY2(c != found && c != current, qPrintable(c.name()));
    }
    if (band)
        QCOMPARE(dominant(image, cells(3, 4)), dominant(image, cells(10, 11)));  // the band either side
}

void TestPaintedFind::afterTabsAndMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");   // of the match, in units
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("column");  // where it is drawn, in cells
    QTest::addColumn<int>("cells");
    QTest::newRow("after a tab") << QStringLiteral("a\tneedle") << 2 << 6 << 4 << 6;
    QTest::newRow("a tab inside it") << QStringLiteral("ab\tcd") << 1 << 3 << 1 << 4;
    QTest::newRow("after a hidden character") << QString::fromUtf8("a\u200Bneedle") << 2 << 6 << 9 << 6;
    QTest::newRow("the hidden character itself") << QString::fromUtf8("ab\u202Ecd") << 2 << 1 << 2 << 8;
    QTest::newRow("far right of a long line") << QString(300, QLatin1Char('x')) + QStringLiteral("needle") << 300
                                               << 6 << 300 << 6;
}

void TestPaintedFind::afterTabsAndMarks()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, column);
    QFETCH(int, cells);
    for (bool split : {false, true}) {
        Scene scene({QStringLiteral("+")}, split);
        scene.file.rows[0].text = text;
        scene.show();
        scene.delegate.setFindMarks(makeFindMarks({{0, start, length}}));
        const int width = split ? 6000 : 3000;
        const QImage image = scene.paint(scene.rowShowing(0), width);
        const int left = textLeftOf(scene, width, image.height(), split, DiffRowKind::Added);
        const double cell = scene.delegate.charWidth();
        const QRect area(int(std::ceil(left + column * cell)), 0, int(std::floor(cells * cell)), image.height());
        QCOMPARE(dominant(image, area), foundMatch(false, false));
        // As wide as its cells: the shade is most of the area (a mark's
        // box and name take some of it) and reaches no cell beside it.
        const int shaded = pixelsOf(image, foundMatch(false, false));
        QVERIFY(shaded >= area.width() * image.height() * 0.4);
        QVERIFY(shaded <= (cells + 1) * cell * image.height());
    }
}

void TestPaintedFind::wrapped_data()
{
    QTest::addColumn<bool>("split");
    QTest::newRow("unified") << false;
    QTest::newRow("split") << true;
}

// A match on a later line of a wrapped row is highlighted there: on the
// cell grid of that line, as wide as its six cells, on no other line.
void TestPaintedFind::wrapped()
{
    QFETCH(bool, split);
    Scene scene({QStringLiteral("-")}, split);
    scene.file.rows[0].text = QStringLiteral("word ").repeated(40) + QStringLiteral("needle");
    scene.setWrap(true);
    scene.show();
    scene.delegate.setFindMarks(withCurrent(makeFindMarks({{0, 200, 6}}), {0, 200, 6}));
    const int width = split ? 1200 : 600;
    const QImage image = scene.paint(scene.rowShowing(0), width);
    const int lineHeight = scene.delegate.geometry().lineHeight;
    QVERIFY(image.height() >= 3 * lineHeight);
    const QRgb current = foundMatch(true, false).rgb() | 0xff000000u;
    int left = width, right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < width; ++x)
            if ((image.pixel(x, y) | 0xff000000u) == current) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    QVERIFY(right > left);
    QVERIFY(top >= 2 * lineHeight);        // on a later line
    QVERIFY(bottom - top < lineHeight);  // on one line
    const double cell = scene.delegate.charWidth();
    QVERIFY(std::abs((right + 1 - left) - 6 * cell) <= 1.5);
    const double column = (left - textLeftOf(scene, width, image.height(), split, DiffRowKind::Removed)) / cell;
    QVERIFY2(std::abs(column - std::round(column)) * cell <= 1, qPrintable(QString::number(column)));
}

void TestPaintedFind::nothingWithoutMarks()
{
    for (bool dark : {false, true}) {
        Scene scene({QStringLiteral(" -+")}, false, dark);
        for (int i = 0; i < 3; ++i)
            scene.file.rows[i].text = QStringLiteral("needle in a row");
        scene.show();
        scene.delegate.setFindMarks(makeFindMarks({{1, 0, 6}}));
        // Marks of row 1 only: rows 0 and 2 show none, row 1 does.
        for (int i = 0; i < 3; ++i) {
            const QImage image = scene.paint(scene.rowShowing(i), 800);
            QCOMPARE(pixelsOf(image, foundMatch(false, dark)) > 0, i == 1);
        }
        scene.delegate.setFindMarks({});
        QCOMPARE(pixelsOf(scene.paint(scene.rowShowing(1), 800), foundMatch(false, dark)), 0);
    }
}

QTEST_MAIN(TestPaintedFind)
#include "test_paintedfind.moc"
