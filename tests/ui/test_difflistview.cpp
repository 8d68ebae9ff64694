// The diff list: rows of two heights, wrapped rows that follow the width,
// and the place kept when the width changes.
#include "diffview/difflistview.h"
#include "diffview/diffrowdelegate.h"
#include "diffview/diffrowmodel.h"
#include "theme/theme.h"

#include <QScrollBar>
#include <QTest>

#include <cmath>

#include "support/signfile.h"

using namespace patch;
using namespace patch::ui;
using patch::test::fileFromSigns;

namespace {

// The list, with the layout it may have put off for later run on request.
class FlushingList : public DiffListView {
public:
    using QAbstractItemView::executeDelayedItemsLayout;
};

// Counts how often the list asks for row heights.
class CountingDelegate : public DiffRowDelegate {
public:
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++hints;
        return DiffRowDelegate::sizeHint(option, index);
    }
    mutable int hints = 0;
};

// One hunk of `rows` added lines, each `length` characters long, in a list
// 800 by 400 pixels.
class ListScene {
public:
    ListScene(int rows, int length) : file(fileFromSigns({QString(rows, QLatin1Char('+'))}))
    {
        for (DiffRow& row : file.rows)
            row.text = QString(length, QLatin1Char('x'));
        delegate.setModel(&model);
        list.setItemDelegate(&delegate);
        list.setModel(&model);
        model.setContent(&file, ViewState{}, {});
        list.resize(800, 400);
        list.show();
        settle();
    }

    void setWrap(bool on)
    {
        ViewState view;
        view.wrap = on;
        delegate.setViewState(view);
        list.setWordWrap(on);
        settle();
    }

    void resizeTo(int width, int height = 400)
    {
        list.resize(width, height);
        settle();
    }

    void settle()
    {
        QCoreApplication::processEvents();
        list.viewport()->repaint();
    }

    // Wrapped lines of a row of `length` characters at the current width.
    int expectedLines(int length) const
    {
        const int area = delegate.textAreaWidth(list.viewport()->width());
        const double cell = delegate.charWidth();
        const int perLine = static_cast<int>(area / cell);
        // A line ending exactly at the edge would open an empty one.
        return length / perLine + (length % perLine ? 1 : 0) + (perLine * cell == area && length % perLine == 0);
    }

    int heightOf(int row) const { return list.visualRect(model.index(row)).height(); }

    FileRows file;
    DiffRowModel model;
    CountingDelegate delegate;
    FlushingList list;
};

}  // namespace

class TestDiffListView : public QObject {
    Q_OBJECT
private slots:
    void setUp();
    void rowsOfTwoHeights();
    void wrappedHeightsFollowTheWidth();
    void keepsTheTopRowWhenTheWidthChanges();
    void unwrappedResizeAsksOnlyVisibleRows();
    void paintsThroughTheDelegate();
};

void TestDiffListView::setUp()
{
    DiffListView list;
    QVERIFY(!list.uniformItemSizes());
    QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list.verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QCOMPARE(list.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(list.frameShape(), QFrame::NoFrame);
    QCOMPARE(list.spacing(), 0);
    QVERIFY(!list.wordWrap());
    QVERIFY(list.hasMouseTracking());
    QVERIFY(list.viewport()->hasMouseTracking());
}

void TestDiffListView::rowsOfTwoHeights()
{
    ListScene scene(3, 10);
    // Row 0 is the hunk header.
    QCOMPARE(scene.heightOf(0), 20);
    QCOMPARE(scene.heightOf(1), 18);
    QCOMPARE(scene.list.visualRect(scene.model.index(2)).top(), 38);
    QCOMPARE(scene.list.visualRect(scene.model.index(1)).width(), scene.list.viewport()->width());
}

void TestDiffListView::wrappedHeightsFollowTheWidth()
{
    ListScene scene(30, 300);
    QCOMPARE(scene.heightOf(5), 18);
    scene.setWrap(true);
    const int wide = scene.expectedLines(300);
    QVERIFY(wide > 1);
    QCOMPARE(scene.heightOf(5), wide * 18);

    // At once, not after a delay.
    scene.list.resize(500, 400);
    const int narrow = scene.expectedLines(300);
    QVERIFY(narrow > wide);
    QCOMPARE(scene.heightOf(5), narrow * 18);
    // The rows below moved down with it.
    QCOMPARE(scene.list.visualRect(scene.model.index(6)).top(),
             scene.list.visualRect(scene.model.index(5)).bottom() + 1);

    scene.setWrap(false);
    QCOMPARE(scene.heightOf(5), 18);
}

void TestDiffListView::keepsTheTopRowWhenTheWidthChanges()
{
    ListScene scene(400, 200);
    scene.setWrap(true);
    const QModelIndex target = scene.model.index(150);
    scene.list.scrollTo(target, QAbstractItemView::PositionAtTop);
    QScrollBar* bar = scene.list.verticalScrollBar();
    bar->setValue(bar->value() + 5);  // the row partly scrolled out
    scene.settle();
    QCOMPARE(scene.list.indexAt(QPoint(1, 1)), target);
    QCOMPARE(scene.list.visualRect(target).top(), -5);

    const int before = scene.heightOf(150);
    scene.resizeTo(450);
    QVERIFY(scene.heightOf(150) > before);
    QCOMPARE(scene.list.indexAt(QPoint(1, 1)), target);
    QCOMPARE(scene.list.visualRect(target).top(), -5);
}

void TestDiffListView::unwrappedResizeAsksOnlyVisibleRows()
{
    ListScene scene(3000, 40);
    scene.delegate.hints = 0;
    scene.resizeTo(700);
    scene.resizeTo(600);
    // Painting asks the rows it shows; nothing lays out all 3001 again.
    QVERIFY2(scene.delegate.hints < 1000, qPrintable(QString::number(scene.delegate.hints)));

    scene.setWrap(true);
    scene.delegate.hints = 0;
    scene.resizeTo(500);
    QVERIFY(scene.delegate.hints >= scene.model.rowCount());
    // Wrapped heights do not depend on the list's height.
    scene.delegate.hints = 0;
    scene.resizeTo(500, 300);
    // A layout the resize put off for later (the toolkit's list view waits
    // 100 ms) runs now, so it is counted however fast this runs.
    scene.list.executeDelayedItemsLayout();
    QVERIFY2(scene.delegate.hints < 1000, qPrintable(QString::number(scene.delegate.hints)));
}

void TestDiffListView::paintsThroughTheDelegate()
{
    ListScene scene(3, 10);
    scene.list.setCurrentIndex(scene.model.index(2));
    scene.settle();
    const QImage image = scene.list.grab().toImage();
    const QColor header = image.pixelColor(790, 10);
    const QColor band = window(false);
    const QColor blue = ui::blue(false);
    // The hunk header band: a tenth of the way from the window colour to blue.
    QCOMPARE(header.red(), static_cast<int>(std::lround(band.red() * 0.9 + blue.red() * 0.1)));
    QCOMPARE(header.blue(), static_cast<int>(std::lround(band.blue() * 0.9 + blue.blue() * 0.1)));
    // The current row is selected and filled flat.
    QCOMPARE(image.pixelColor(790, 20 + 18 + 9), selection(false));
}

QTEST_MAIN(TestDiffListView)
#include "test_difflistview.moc"
