// Where the parts of a diff row go, in both layouts and at several scales.
#include "diffview/celllayout.h"

#include <QTest>

using namespace patch::ui;

class TestCellLayout : public QObject {
    Q_OBJECT
private slots:
    void geometry_data();
    void geometry();
    void unified_data();
    void unified();
    void split_data();
    void split();
};

void TestCellLayout::geometry_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("charWidth");
    QTest::addColumn<QList<int>>("expected");  // line, header, number, gap, sign, divider, rule, marker, no-newline

    // The sign column is the rounded character width plus the gap: 7 + 6 = 13 here and 11 + 9 = 20
    // at 1.5. The last number matches fourteen character widths in all four rows, such as 14 ×
    // 10.84375 = 151.8, rounded to 152.
    QTest::newRow("1.0") << 1.0 << 7.21875 << QList<int>{18, 20, 42, 6, 13, 1, 1, 3, 101};
    // Halves round up: 18 × 1.25 = 22.5 gives 23 and 42 × 1.25 = 52.5 gives 53.
    QTest::newRow("1.25") << 1.25 << 9.0 << QList<int>{23, 25, 53, 8, 17, 1, 1, 4, 126};
    QTest::newRow("1.5") << 1.5 << 10.84375 << QList<int>{27, 30, 63, 9, 20, 2, 2, 5, 152};
    // A scale below 1 must not make the thin lines vanish: divider and rule stay 1 pixel wide.
    QTest::newRow("0.5") << 0.5 << 3.6 << QList<int>{9, 10, 21, 3, 7, 1, 1, 2, 50};
}

void TestCellLayout::geometry()
{
    QFETCH(double, scale);
    QFETCH(double, charWidth);
    QFETCH(QList<int>, expected);
    const RowGeometry g = RowGeometry::at(UiScale{scale}, charWidth);
    const QList<int> actual{g.lineHeight, g.headerHeight, g.numberWidth, g.gap, g.signWidth, g.dividerWidth,
                            g.ruleWidth, g.markerWidth, g.noNewlineWidth};
    QCOMPARE(actual, expected);
    QCOMPARE(g.foldHeight, g.lineHeight);
}

void TestCellLayout::unified_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("width");
    // The sign starts after two number columns and two gaps: 2 × 42 + 2 × 6 = 96 at scale 1.
    QTest::addColumn<int>("signLeft");
    QTest::addColumn<int>("textLeft");
    QTest::addColumn<int>("textWidth");

    // 2 × 42 + 3 × 6 + 7 before the text at scale 1.
    QTest::newRow("1.0 wide") << 1.0 << 800 << 96 << 109 << 691;
    // With too little room the cells keep their places and the text width stops at 0, never going
    // negative.
    QTest::newRow("1.0 exactly the gutters") << 1.0 << 109 << 96 << 109 << 0;
    QTest::newRow("1.0 narrower than the gutters") << 1.0 << 50 << 96 << 109 << 0;
    // 2 × 53 + 3 × 8 + 9 at 1.25.
    QTest::newRow("1.25") << 1.25 << 800 << 122 << 139 << 661;
}

void TestCellLayout::unified()
{
    QFETCH(double, scale);
    QFETCH(int, width);
    QFETCH(int, signLeft);
    QFETCH(int, textLeft);
    QFETCH(int, textWidth);
    // The character widths are the ones geometry_data uses for these two scales.
    const RowGeometry g = RowGeometry::at(UiScale{scale}, scale == 1.0 ? 7.21875 : 9.0);
    // The row starts at 40, not 0, to show that the cells follow the row down the view.
    const QRect row(0, 40, width, g.lineHeight);
    const SideCells cells = unifiedCells(row, g).left;
    QCOMPARE(cells.number, QRect(0, 40, g.numberWidth, g.lineHeight));
    QCOMPARE(cells.newNumber, QRect(g.numberWidth, 40, g.numberWidth, g.lineHeight));
    QCOMPARE(cells.sign.left(), signLeft);
    QCOMPARE(cells.sign.width(), g.signWidth);
    QCOMPARE(cells.text.left(), textLeft);
    QCOMPARE(cells.text.width(), textWidth);
    QCOMPARE(cells.text.top(), 40);
    // The rule takes the last pixels of the sign column, so the text still starts right where that
    // column ends.
    QCOMPARE(cells.rule, QRect(textLeft - g.ruleWidth, 40, g.ruleWidth, g.lineHeight));
    QCOMPARE(textAreaWidth(width, false, g), textWidth);
}

void TestCellLayout::split_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("leftWidth");
    QTest::addColumn<int>("rightLeft");
    QTest::addColumn<int>("rightWidth");
    QTest::addColumn<int>("area");

    // The divider comes off first, then the rest is halved: (801 - 1) / 2 = 400. The area is what
    // the narrower column leaves for text, here 400 - 42 - 6 = 352.
    QTest::newRow("odd width splits evenly") << 1.0 << 801 << 400 << 401 << 400 << 352;
    QTest::newRow("even width: right gets the extra pixel") << 1.0 << 800 << 399 << 400 << 400 << 351;
    QTest::newRow("narrower than the gutters") << 1.0 << 60 << 29 << 30 << 30 << 0;
    QTest::newRow("nothing") << 1.0 << 0 << 0 << 1 << 0 << 0;
    // Divider 2 at 1.5; gutter 63 + 9 per column.
    QTest::newRow("1.5") << 1.5 << 1000 << 499 << 501 << 499 << 427;
}

void TestCellLayout::split()
{
    QFETCH(double, scale);
    QFETCH(int, width);
    QFETCH(int, leftWidth);
    QFETCH(int, rightLeft);
    QFETCH(int, rightWidth);
    QFETCH(int, area);
    // The character width does not matter here, since the split layout has no sign column.
    const RowGeometry g = RowGeometry::at(UiScale{scale}, 7.0);
    const RowCells cells = splitCells(QRect(0, 0, width, g.lineHeight), g);
    QCOMPARE(cells.left.column.width(), leftWidth);
    QCOMPARE(cells.divider.left(), leftWidth);
    QCOMPARE(cells.divider.width(), g.dividerWidth);
    QCOMPARE(cells.right.column.left(), rightLeft);
    QCOMPARE(cells.right.column.width(), rightWidth);
    for (const SideCells* side : {&cells.left, &cells.right}) {
        QCOMPARE(side->number.left(), side->column.left());
        QCOMPARE(side->text.left(), side->column.left() + g.numberWidth + g.gap);
        QCOMPARE(side->text.width(), std::max(0, side->column.width() - g.numberWidth - g.gap));
        // QRect::right() is the last pixel inside the rectangle, hence the 1 added to reach the
        // text.
        QCOMPARE(side->rule.right() + 1, side->text.left());
        QVERIFY(side->sign.isEmpty());
    }
    // Both sides share one text width, so it must fit the narrower left column too.
    QCOMPARE(textAreaWidth(width, true, g), area);
}

QTEST_MAIN(TestCellLayout)
#include "test_celllayout.moc"
