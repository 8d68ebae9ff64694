// Where the sideways scroll goes to show a stretch of a line: kept when the
// stretch is in view, the least move that shows it whole, and the start of
// a stretch wider than the text area.

#include "diffview/sidewaysreveal.h"

#include <QTest>

using namespace patch::ui;

class TestSidewaysReveal : public QObject {
    Q_OBJECT
private slots:
    void offsets_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("expected");
        // A text area 100 pixels wide.
        QTest::newRow("in view") << 0 << 100 << 10 << 40 << 0;
        QTest::newRow("in view, scrolled") << 200 << 100 << 210 << 300 << 200;
        QTest::newRow("right edge exactly") << 0 << 100 << 60 << 100 << 0;
        QTest::newRow("past the right edge") << 0 << 100 << 500 << 530 << 430;
        QTest::newRow("its end past the right edge") << 0 << 100 << 90 << 110 << 10;
        QTest::newRow("back to the left") << 430 << 100 << 12 << 40 << 12;
        QTest::newRow("its start before the left edge") << 430 << 100 << 420 << 460 << 420;
        QTest::newRow("wider than the area, start out of view") << 0 << 100 << 300 << 700 << 300;
        QTest::newRow("wider than the area, start in view") << 250 << 100 << 300 << 700 << 250;
        QTest::newRow("wider than the area, start at the left") << 400 << 100 << 300 << 700 << 300;
        QTest::newRow("empty stretch") << 0 << 100 << 150 << 150 << 50;
        QTest::newRow("an area of nothing") << 0 << 0 << 150 << 160 << 150;
    }
    void offsets()
    {
        QFETCH(int, offset);
        QFETCH(int, area);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, expected);
        QCOMPARE(offsetRevealing(offset, area, left, right), expected);
    }
};

QTEST_GUILESS_MAIN(TestSidewaysReveal)
#include "test_sidewaysreveal.moc"
