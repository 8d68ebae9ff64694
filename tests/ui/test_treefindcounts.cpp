// The find bar's match counts painted on the tree's rows: a box on the
// match shade at the row's right, left of the change squares, its number
// keeping 4.5:1 on it, selected or not, in both themes; a folder's box
// holds the sum of its files; a narrow tree drops the squares and the
// line counts before it; stopping the counts takes every box away.

#include "pixels.h"
#include "treepane.h"

#include "theme/changeshades.h"
#include "theme/contrast.h"

#include <QTest>

using namespace patch;
using namespace patch::ui;
using patch::test::Pane;

namespace {

QImage grabbed(const Pane& pane)
{
    return pane.view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The columns of `row` that hold the match shade.
std::pair<int, int> shadeColumns(const QImage& image, const QRect& row, const QColor& shade)
{
    return test::columnsWhere(image.copy(row), [&shade](const QColor& c) { return c.rgb() == shade.rgb(); });
}

}  // namespace

class TestTreeFindCounts : public QObject {
    Q_OBJECT
private slots:
    void countsAtTheRowsRight_data();
    void countsAtTheRowsRight();
    void narrowRowsGiveWayFirst();
};

void TestTreeFindCounts::countsAtTheRowsRight_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("selected");
    for (bool dark : {false, true})
        for (bool selected : {false, true})
            QTest::addRow("%s%s", dark ? "dark" : "light", selected ? " selected" : "") << dark << selected;
}

void TestTreeFindCounts::countsAtTheRowsRight()
{
    QFETCH(bool, dark);
    QFETCH(bool, selected);
    Pane pane;
    pane.widget.resize(420, 300);
    pane.widget.setDark(dark);
    pane.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane.widget));
    if (selected)
        pane.widget.selectFile(0);
    const QColor shade = foundMatch(false, dark);
    QCOMPARE(test::pixelsOf(grabbed(pane), shade), 0);  // not counting: no box

    // src/ui/a.c 12, src/ui/b.c 3, top.txt 1234; docs/readme.md none.
    pane.widget.startFindCounts();
    pane.widget.addFindCounts({{0, 12}, {3, 1234}});
    pane.widget.addFindCounts({{1, 3}});
    const QImage image = grabbed(pane);
    const auto* model = static_cast<const FileTreeModel*>(pane.view->model());
    const QModelIndex a = pane.fileIndex(0);
    const QModelIndex folder = a.parent();
    QCOMPARE(model->data(folder, FileTreeModel::FindCountRole).toLongLong(), qint64(15));
    QCOMPARE(model->data(pane.fileIndex(2), FileTreeModel::FindCountRole).toLongLong(), qint64(0));
    for (const QModelIndex& row : {a, pane.fileIndex(1), pane.fileIndex(3), folder}) {
        const QRect rect = pane.view->visualRect(row);
        const auto [left, right] = shadeColumns(image, rect, shade);
        QVERIFY2(left >= 0, qPrintable(row.data().toString()));
        // At the right, past the middle of the row.
        QVERIFY(left > rect.width() / 2);
        const QRect box(rect.left() + left, rect.top(), right - left + 1, rect.height());
        QVERIFY(test::dominant(image, box.adjusted(0, 4, 0, -4)) == shade);
        const double ratio = test::farthest(image, box.adjusted(0, 4, 0, -4), shade);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
        // The change squares, where a file has them, stay right of it.
        if (row == a)
            QVERIFY(rect.left() + right < rect.right() - 30);
    }
    // A file with no match shows no box.
    QCOMPARE(shadeColumns(image, pane.view->visualRect(pane.fileIndex(2)), shade).first, -1);
    // The widest number takes the widest box.
    const auto wide = shadeColumns(image, pane.view->visualRect(pane.fileIndex(3)), shade);
    const auto narrow = shadeColumns(image, pane.view->visualRect(pane.fileIndex(1)), shade);
    QVERIFY(wide.second - wide.first > narrow.second - narrow.first);

    pane.widget.stopFindCounts();
    QCOMPARE(model->data(a, FileTreeModel::FindCountRole).toLongLong(), qint64(-1));
    QCOMPARE(test::pixelsOf(grabbed(pane), shade), 0);
}

void TestTreeFindCounts::narrowRowsGiveWayFirst()
{
    // Too narrow for the change squares beside the rest: they give way,
    // the box stays.
    Pane pane;
    pane.widget.resize(140, 300);
    pane.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane.widget));
    pane.widget.startFindCounts();
    pane.widget.addFindCounts({{3, 7}});
    const QRect row = pane.view->visualRect(pane.fileIndex(3));  // top.txt, at the top level
    const QImage image = grabbed(pane);
    QVERIFY(shadeColumns(image, row, foundMatch(false, false)).first >= 0);
    // No red square of the deleted file's change bar is left at the end.
    const QRect end(row.right() - 40, row.top(), 40, row.height());
    QCOMPARE(test::pixelsWhere(image.copy(end), [](const QColor& c) { return c == red(false); }), 0);
    // With the bar closed the squares come back there.
    pane.widget.stopFindCounts();
    pane.widget.resize(420, 300);
    QVERIFY(QTest::qWaitFor([&] {
        const QRect wide = pane.view->visualRect(pane.fileIndex(3));
        const QImage again = grabbed(pane);
        return test::pixelsWhere(again.copy(QRect(wide.right() - 40, wide.top(), 40, wide.height())),
                                 [](const QColor& c) { return c == red(false); }) > 0;
    }));
}

QTEST_MAIN(TestTreeFindCounts)
#include "test_treefindcounts.moc"
