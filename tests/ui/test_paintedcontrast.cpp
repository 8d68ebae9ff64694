// Contrast measured on painted pixels: diff rows painted by the row
// painter, tree rows, scroll bars and the options menu painted by the real
// widgets. A region's background is its most common colour; the text's
// pixels are the ones farthest from it (a glyph's fully covered pixels
// carry the pen's colour, whatever the font). What is measured is compared
// with the ratios the rows must keep, never with expected pixel values.

#include "diffview/celllayout.h"
#include "diffview/difflistview.h"
#include "filetree/diffstatdelegate.h"
#include "fixtures.h"
#include "header/statsbar.h"
#include "theme/contrast.h"
#include "theme/theme.h"
#include "treefixtures.h"
#include "treepane.h"
#include "jobends.h"
#include "viewerharness.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cmath>

#include "pixels.h"
#include "rowscene.h"

using namespace patch;
using namespace patch::ui;
using patch::test::Pane;
using patch::test::Scene;
using patch::test::dominant;
using patch::test::farthest;

namespace {

// How many pixels of `area` stand at least `ratio` from `background`.
int pixelsAtLeast(const QImage& image, const QRect& area, const QColor& background, double ratio)
{
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += contrastRatio(QColor::fromRgb(image.pixel(x, y)), background) >= ratio;
    return n;
}

QString describe(double ratio, const QColor& background)
{
    return QStringLiteral("%1:1 on %2").arg(ratio, 0, 'f', 2).arg(background.name());
}

#define QVERIFY_RATIO(ratio, minimum, background)                                                             \
    QVERIFY2((ratio) >= (minimum), qPrintable(describe((ratio), (background))))

// The thumb and the track of a scroll bar as painted, the track taken
// beside the thumb.
struct BarColours {
    QColor thumb;
    QColor track;
};

// `onThumb`: as the style paints it with the pointer on the thumb.
BarColours barColours(QScrollBar* bar, bool onThumb = false)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.pageStep = bar->pageStep();
    opt.singleStep = bar->singleStep();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.upsideDown = bar->invertedAppearance();
    opt.subControls = QStyle::SC_All;
    const QRect slider = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
    QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (onThumb) {
        opt.activeSubControls = QStyle::SC_ScrollBarSlider;
        opt.state |= QStyle::State_MouseOver;
        QPainter p(&image);
        bar->style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, bar);
    }
    const bool vertical = bar->orientation() == Qt::Vertical;
    // Past the thumb's end, on the groove.
    const QRect rest = vertical ? QRect(groove.left(), slider.bottom() + 2, groove.width(), groove.bottom() - slider.bottom() - 2)
                                : QRect(slider.right() + 2, groove.top(), groove.right() - slider.right() - 2, groove.height());
    return {dominant(image, slider), dominant(image, rest)};
}

// Empty when `bar` is shown with room to move and its thumb stands 3:1
// from its track, at rest and under the pointer (where it changes); else
// what is wrong.
QString thumbFault(QScrollBar* bar)
{
    if (!bar->isVisible() || bar->maximum() <= 0)
        return QStringLiteral("the bar is not shown");
    const BarColours rest = barColours(bar);
    const BarColours hovered = barColours(bar, true);
    if (hovered.thumb == rest.thumb || hovered.track != rest.track)
        return QStringLiteral("the thumb shows no pointer over it");
    for (const BarColours& c : {rest, hovered}) {
        const double ratio = contrastRatio(c.thumb, c.track);
        if (ratio < 3.0)
            return QStringLiteral("thumb %1: %2").arg(c.thumb.name(), describe(ratio, c.track));
    }
    return QString();
}

void bothThemes()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

}  // namespace

class TestPaintedContrast : public QObject {
    Q_OBJECT
private slots:
    void init() { useTemporarySettings({}); }
    void diffRows_data();
    void diffRows();
    void splitTints_data();
    void splitTints();
    void treeRows_data();
    void treeRows();
    void treeScrollBar_data();
    void treeScrollBar();
    void diffScrollBars_data();
    void diffScrollBars();
    void optionsMenuBoxes_data();
    void optionsMenuBoxes();
};

void TestPaintedContrast::diffRows_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<bool>("selected");
    for (bool dark : {false, true}) {
        for (double factor : {1.0, 2.0}) {
            for (bool split : {false, true}) {
                for (const char* sign : {" ", "+", "-"}) {
                    for (bool selected : {false, true}) {
                        QTest::addRow("%s %.0fx %s %s%s", dark ? "dark" : "light", factor,
                                      split ? "split" : "unified",
                                      *sign == '+' ? "added" : *sign == '-' ? "removed" : "context",
                                      selected ? " selected" : "")
                            << dark << factor << split << QString::fromLatin1(sign) << selected;
                    }
                }
            }
        }
    }
}

// A row's plain text and, on a change row, its highlighted word.
void TestPaintedContrast::diffRows()
{
    QFETCH(bool, dark);
    QFETCH(double, factor);
    QFETCH(bool, split);
    QFETCH(QString, sign);
    QFETCH(bool, selected);
    Scene scene({sign}, split, dark);
    scene.delegate.setScale(UiScale{factor});
    DiffRow& row = scene.file.rows[0];
    row.text = QStringLiteral("EEEE HHHH EEEE");
    const bool change = row.kind != DiffRowKind::Context;
    if (change)
        scene.file.setSpans(0, InlineSpans{{5, 9}});
    scene.model.clear();
    scene.show();
    const int width = 1600;
    const QImage image = scene.paint(scene.rowShowing(0), width, selected);

    // An added row stands alone in the split layout's right column.
    const QRect rect(0, 0, width, image.height());
    const RowCells cellsOfRow = split ? splitCells(rect, scene.delegate.geometry())
                                      : unifiedCells(rect, scene.delegate.geometry());
    const bool right = split && row.kind == DiffRowKind::Added;
    const int textLeft = (right ? cellsOfRow.right : cellsOfRow.left).text.left();
    const double cell = scene.delegate.charWidth();
    const int lineHeight = image.height();
    auto cells = [&](int from, int to) {
        return QRect(static_cast<int>(std::ceil(textLeft + from * cell)), 0,
                     static_cast<int>(std::floor((to - from) * cell)), lineHeight);
    };
    const QRect plain = cells(0, 4);
    const QColor plainBack = dominant(image, plain);
    const double plainRatio = farthest(image, plain, plainBack);
    QVERIFY_RATIO(plainRatio, selected ? 4.5 : 7.0, plainBack);
    if (change) {
        const QRect word = cells(5, 9);
        const QColor band = dominant(image, word);
        QVERIFY2(band != plainBack, "the word has a band of its own");
        QVERIFY_RATIO(farthest(image, word, band), 4.5, band);
    }
}

void TestPaintedContrast::splitTints_data()
{
    bothThemes();
}

// In the split layout nothing but the tint tells a removed line from an
// added one: both apart from context and from each other.
void TestPaintedContrast::splitTints()
{
    QFETCH(bool, dark);
    Scene scene({QStringLiteral(" -+")}, true, dark);
    const int width = 801;
    const QImage context = scene.paint(scene.rowShowing(0), width);
    const QImage pair = scene.paint(scene.rowShowing(1), width);
    const QRect leftEnd(300, 2, 95, 14);
    const QRect rightEnd(700, 2, 95, 14);
    const QColor plain = dominant(context, leftEnd);
    const QColor removed = dominant(pair, leftEnd);
    const QColor added = dominant(pair, rightEnd);
    QVERIFY_RATIO(contrastRatio(removed, plain), 1.2, plain);
    QVERIFY_RATIO(contrastRatio(added, plain), 1.2, plain);
    QVERIFY_RATIO(contrastRatio(added, removed), 1.2, removed);
}

void TestPaintedContrast::treeRows_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("file");
    // Files of the sample: 0 modified, 1 added (green squares), 3 deleted
    // (red squares); 2 has no counted lines.
    for (bool dark : {false, true}) {
        for (double factor : {1.0, 2.0}) {
            for (int file : {0, 1, 3})
                QTest::addRow("%s %.0fx file %d", dark ? "dark" : "light", factor, file) << dark << factor << file;
        }
    }
}

// On a selected tree row: the status letter and the change squares.
void TestPaintedContrast::treeRows()
{
    QFETCH(bool, dark);
    QFETCH(double, factor);
    QFETCH(int, file);
    Pane pane;
    pane.widget.resize(400 * factor, 400 * factor);
    pane.widget.setScale(UiScale{factor});
    pane.widget.setDark(dark);
    pane.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane.widget));
    pane.widget.selectFile(file);
    const QRect row = pane.view->visualRect(pane.fileIndex(file));
    const QImage image = pane.view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor back = dominant(image, row);
    QCOMPARE(back, selection(dark));  // the row is selected

    const UiScale s{factor};
    const auto* delegate = qobject_cast<DiffstatDelegate*>(pane.view->itemDelegate());
    QVERIFY(delegate);
    const QRect letter(row.left() + s.px(4), row.top(), qRound(delegate->digitWidth() * 2), row.height());
    QVERIFY_RATIO(farthest(image, letter, back), 3.0, back);

    const int box = std::max(2, s.px(4));
    const int bar = 5 * box + 4 * s.px(1);
    const QRect squares(row.right() - s.px(6) - bar + 1, row.top(), bar, row.height());
    const int counted = pane.outcome.files[file].added + pane.outcome.files[file].removed;
    if (counted > 0) {
        // Every pixel of a square is the square's colour: at least one
        // whole square stands 3:1 from the selection.
        QVERIFY2(pixelsAtLeast(image, squares, back, 3.0) >= box * box,
                 qPrintable(describe(farthest(image, squares, back), back)));
    }
}

void TestPaintedContrast::treeScrollBar_data()
{
    bothThemes();
}

void TestPaintedContrast::treeScrollBar()
{
    QFETCH(bool, dark);
    ScanOutcome outcome;
    for (int i = 0; i < 80; ++i)
        outcome.files.append(patch::test::changedFile(QStringLiteral("f%1.c").arg(i), FileStatus::Modified, i, 1));
    Pane pane(outcome);
    pane.widget.resize(300, 200);
    pane.widget.setDark(dark);
    pane.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane.widget));
    const QString fault = thumbFault(pane.view->verticalScrollBar());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestPaintedContrast::diffScrollBars_data()
{
    bothThemes();
}

// The diff list's own bar and the sideways bar under it, in a viewer
// showing a real patch with many rows and a line wider than the window.
void TestPaintedContrast::diffScrollBars()
{
    QFETCH(bool, dark);
    patch::test::GitRepo repo;
    QVERIFY(repo.isValid());
    QByteArray before, after;
    for (int i = 0; i < 200; ++i) {
        before += QByteArray::number(i) + "\n";
        after += QByteArray::number(i) + (i % 7 == 0 ? " changed" : "") + "\n";
    }
    after += QByteArray(400, 'w') + "\n";
    QVERIFY(repo.write("a.txt", before));
    QVERIFY(repo.commitAll("one"));
    QVERIFY(repo.write("a.txt", after));
    QVERIFY(repo.commitAll("two"));
    const QString patchFile = repo.writeScratch("a.patch", repo.git({"diff", "-U200", "HEAD~1", "HEAD"}));
    ViewerHarness h(patchFile, QSize(1400, 600), dark ? 1 : 0, 1.0);
    QVERIFY(h.load());
    QVERIFY(h.waitForRows());
    QVERIFY(test::drainQueuedCalls());  // the pane has laid out the rows it got
    auto* list = h.viewer()->findChild<DiffListView*>();
    QVERIFY(list);
    QList<QScrollBar*> bars{list->verticalScrollBar()};
    for (QScrollBar* b : h.viewer()->findChildren<QScrollBar*>()) {
        if (b->orientation() == Qt::Horizontal && b->isVisible())
            bars.append(b);
    }
    QCOMPARE(bars.size(), 2);  // the list's and the sideways bar
    for (QScrollBar* bar : bars) {
        const QString fault = thumbFault(bar);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

void TestPaintedContrast::optionsMenuBoxes_data()
{
    bothThemes();
}

// Both check boxes of the options menu show a frame, the unchecked one too.
void TestPaintedContrast::optionsMenuBoxes()
{
    QFETCH(bool, dark);
    // A menu is a window of its own: left alone it takes the application's
    // palette, which a dark host makes dark, as the stand-in host does.
    const QPalette hostPalette = QApplication::palette();
    if (dark) {
        QPalette host;
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            host.setColor(role, QColor(0x20, 0x20, 0x20));
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            host.setColor(role, QColor(0xE0, 0xE0, 0xE0));
        QApplication::setPalette(host);
    }
    const auto restore = qScopeGuard([&hostPalette] { QApplication::setPalette(hostPalette); });
    StatsBar bar;
    bar.setDark(dark);
    bar.setWrapAvailability(true, QString());
    bar.show();
    QPushButton* options = nullptr;
    for (QPushButton* b : bar.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("\u2026"))
            options = b;
    }
    QVERIFY(options);
    QImage image;
    QList<QRect> boxes;
    bool checked[2] = {false, false};
    QTimer::singleShot(0, &bar, [&] {
        QMenu* menu = bar.findChild<QMenu*>();
        if (!menu)
            return;
        if (menu->isVisible()) {
            image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (int i = 0; i < 2 && i < menu->actions().size(); ++i) {
                const QRect entry = menu->actionGeometry(menu->actions().at(i));
                boxes.append(QRect(entry.left(), entry.top(), entry.height(), entry.height()));
                checked[i] = menu->actions().at(i)->isChecked();
            }
        }
        menu->close();
    });
    options->click();
    QCOMPARE(boxes.size(), 2);
    QVERIFY(checked[0]);   // trimming is on by default
    QVERIFY(!checked[1]);  // wrapping is off by default
    for (const QRect& box : boxes) {
        const QColor back = dominant(image, box);
        // A frame of four sides: at least a side's length of pixels.
        QVERIFY2(pixelsAtLeast(image, box, back, 3.0) >= box.height() / 2,
                 qPrintable(describe(farthest(image, box, back), back)));
    }
}

QTEST_MAIN(TestPaintedContrast)
#include "test_paintedcontrast.moc"
