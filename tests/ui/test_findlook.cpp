// The find bar's look: the order its row gives way in (a pure function of
// widths), its parts never overlapping or clipped at the window's widths,
// scales and themes, the painted contrast of its count, notices and
// toggles in both themes, and tool-tips that name the keys in force.

#include "fixtures.h"
#include "pixels.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "document/pathtree.h"
#include "scan/records.h"
#include "theme/contrast.h"
#include "theme/theme.h"
#include "viewer/findbar.h"
#include "viewer/findbarbutton.h"
#include "viewer/findbarfit.h"
#include "viewer/findbarlook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include "document/pathtree.h"

#include <QTest>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;
using patch::test::dominant;
using patch::test::farthest;

Q_DECLARE_METATYPE(patch::ui::FindBarWidths)

namespace {

// How far a fit has given way, in the written order: 0 nothing, 1 the
// count shortened, 2 the toggles too, 3 the count moved below the row.
int stepOf(const FindBarFit& f)
{
    if (f.count == CountForm::Below)
        return 3;
    if (f.shortToggles)
        return 2;
    return f.count == CountForm::Short ? 1 : 0;
}

int keptWidth(const FindBarWidths& w, const FindBarFit& f)
{
    const int count = f.count == CountForm::Full ? w.countFull : f.count == CountForm::Short ? w.countShort : 0;
    return w.fixed + count + (f.shortToggles ? w.togglesShort : w.togglesFull) + f.boxWidth;
}

// The visible parts of the bar: none overlaps another or leaves the bar,
// and each is as wide as what it shows. Empty when so; else what is wrong.
QString rowFault(const FindBar* bar)
{
    QList<const QWidget*> parts;
    for (const QWidget* c : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isVisible())
            parts << c;
    for (const QWidget* c : parts) {
        if (!bar->rect().contains(c->geometry()))
            return c->objectName() + QStringLiteral(" leaves the bar");
        for (const QWidget* d : parts)
            if (c != d && c->geometry().intersects(d->geometry()))
                return c->objectName() + QStringLiteral(" overlaps ") + d->objectName();
        if (const auto* label = qobject_cast<const QLabel*>(c)) {
            const QFontMetrics fm(label->font());
            if (!label->wordWrap() && fm.horizontalAdvance(label->text()) > label->width())
                return QStringLiteral("\"%1\" is clipped").arg(label->text());
            if (label->wordWrap() && label->heightForWidth(label->width()) > label->height())
                return QStringLiteral("\"%1\" is cut below").arg(label->text());
        }
        if (const auto* b = qobject_cast<const FindBarButton*>(c))
            if (b->width() < b->sizeHint().width() || b->height() < QFontMetrics(b->font()).height())
                return b->objectName() + QStringLiteral(" is clipped");
    }
    return QString();
}

// The most common colour of `w` as painted, and the pixel of it that
// stands farthest from that: a glyph's fully covered pixels carry the
// pen's colour.
struct Painted {
    QColor back;
    double text = 1;
};

Painted paintedOf(QWidget* w)
{
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Painted p;
    p.back = dominant(image, image.rect());
    p.text = farthest(image, image.rect(), p.back);
    return p;
}

}  // namespace

class TestFindLook : public QObject {
    Q_OBJECT
    GitRepo m_repo;
    QString m_patch;

    // The viewer at `size`, `theme` and `scale` with "queue" searched and
    // the first match current: the count at its longest form.
    FindBar* openAndFind(ViewerHarness& h)
    {
        h.window()->show();
        if (!QTest::qWaitForWindowExposed(h.window()))
            return nullptr;
        h.window()->activateWindow();
        if (!QTest::qWaitForWindowActive(h.window()) || !h.load() || !h.waitForRows())
            return nullptr;
        auto* list = h.viewer()->findChild<DiffListView*>();
        if (!list)
            return nullptr;
        list->setFocus(Qt::OtherFocusReason);
        if (!waitUntil([list] { return list->hasFocus(); }))
            return nullptr;
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        auto* bar = h.viewer()->findChild<FindBar*>();
        if (!bar)
            return nullptr;
        QSignalSpy finished(bar, &FindBar::searchFinished);
        QTest::keyClicks(bar->box(), QStringLiteral("queue"));
        if (!finished.wait(20000) && finished.isEmpty())
            return nullptr;
        QTest::keyClick(bar->box(), Qt::Key_Return);
        if (!h.waitForRows() || !bar->countText().startsWith(QLatin1String("1 of ")))
            return nullptr;
        QApplication::processEvents();
        return bar;
    }

private slots:
    void initTestCase();
    void init() { useTemporarySettings({}); }
    void fitOrder_data();
    void fitOrder();
    void fitAtEveryRoom_data();
    void fitAtEveryRoom();
    void rowInViewer_data();
    void rowInViewer();
    void followsScaleAndTheme();
    void givesWayInOrder();
    void paintedContrast_data();
    void paintedContrast();
    void toolTipsNameKeys();
    void closeButton();
};

void TestFindLook::initTestCase()
{
    QVERIFY(m_repo.isValid());
    QVERIFY(m_repo.write(QStringLiteral("README"), "start\n"));
    QVERIFY(m_repo.commitAll(QStringLiteral("start")));
    // Twelve files of 110 lines with the word: a four-figure count over
    // files in two figures, the count's longest common form.
    for (int f = 0; f < 12; ++f) {
        QByteArray text;
        for (int i = 0; i < 110; ++i)
            text += "push to the queue " + QByteArray::number(i) + '\n';
        QVERIFY(m_repo.write(QStringLiteral("src/queue%1.txt").arg(f), text));
    }
    QVERIFY(m_repo.commitAll(QStringLiteral("queues")));
    bool ok = false;
    const QByteArray diff = m_repo.git({QStringLiteral("diff"), QStringLiteral("HEAD~1"), QStringLiteral("HEAD")}, &ok);
    QVERIFY(ok);
    m_patch = m_repo.writeScratch(QStringLiteral("queues.patch"), diff);
    // What git itself counts: the bar must say the same.
    const QByteArray numstat =
        m_repo.git({QStringLiteral("diff"), QStringLiteral("--numstat"), QStringLiteral("HEAD~1"), QStringLiteral("HEAD")});
    QCOMPARE(numstat.count('\n'), 12);
    // Every added line holds the word once: git's added lines are the count.
    int added = 0;
    for (const QByteArray& line : numstat.split('\n'))
        added += line.split('\t').value(0).toInt();
    QCOMPARE(added, 1320);
    QCOMPARE(test::scanFile(m_patch).files.size(), 12);
}

void TestFindLook::fitOrder_data()
{
    QTest::addColumn<FindBarWidths>("widths");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("box");
    // box least, count full and short, toggles full and short, fixed.
    const FindBarWidths w{120, 200, 80, 150, 70, 60};
    const int all = 60 + 200 + 150 + 120;  // 530
    QTest::newRow("room for all: the box takes the rest") << w << 800 << 0 << 800 - 410;
    QTest::newRow("exactly room for all") << w << all << 0 << 120;
    QTest::newRow("a pixel short: the count shortens first") << w << all - 1 << 1 << all - 1 - 290;
    QTest::newRow("short count fits exactly") << w << all - 120 << 1 << 120;
    QTest::newRow("then the toggles' labels") << w << all - 121 << 2 << all - 121 - 210;
    QTest::newRow("both short fit exactly") << w << 330 << 2 << 120;
    QTest::newRow("then the count moves below") << w << 329 << 3 << 329 - 130;
    QTest::newRow("the box narrows last") << w << 200 << 3 << 70;
    QTest::newRow("no room at all: never below 0") << w << 10 << 3 << 0;
    const FindBarWidths noCount{120, 0, 0, 150, 70, 60};
    QTest::newRow("nothing typed: the toggles first") << noCount << 329 << 2 << 199;
    QTest::newRow("nothing typed, room for all") << noCount << 330 << 0 << 120;
    // "No matches" has one form: it is kept until the toggles are short.
    const FindBarWidths oneForm{120, 90, 90, 150, 70, 60};
    QTest::newRow("one form: toggles before the count moves") << oneForm << 419 << 2 << 199;
    QTest::newRow("one form: moved last") << oneForm << 339 << 3 << 209;
}

void TestFindLook::fitOrder()
{
    QFETCH(FindBarWidths, widths);
    QFETCH(int, room);
    QFETCH(int, step);
    QFETCH(int, box);
    const FindBarFit fit = fitFindBar(widths, room);
    QCOMPARE(stepOf(fit), step);
    QCOMPARE(fit.boxWidth, box);
}

void TestFindLook::fitAtEveryRoom_data()
{
    QTest::addColumn<FindBarWidths>("widths");
    QTest::newRow("scale 1") << FindBarWidths{120, 180, 60, 110, 60, 50};
    QTest::newRow("scale 2") << FindBarWidths{240, 360, 120, 220, 120, 100};
    QTest::newRow("a long notice-free count") << FindBarWidths{120, 900, 90, 110, 60, 50};
}

void TestFindLook::fitAtEveryRoom()
{
    QFETCH(FindBarWidths, widths);
    int last = 0;
    for (int room = 2000; room >= 0; --room) {
        const FindBarFit fit = fitFindBar(widths, room);
        // Narrower never gives back what a wider row gave way.
        QVERIFY2(stepOf(fit) >= last, qPrintable(QString::number(room)));
        last = stepOf(fit);
        QVERIFY(fit.boxWidth >= 0);
        if (widths.fixed + widths.togglesShort <= room)
            QVERIFY2(keptWidth(widths, fit) <= room, qPrintable(QString::number(room)));
        // The box keeps its least width until nothing else can go.
        if (widths.fixed + widths.togglesShort + widths.boxLeast <= room)
            QVERIFY2(fit.boxWidth >= widths.boxLeast, qPrintable(QString::number(room)));
        // No step is taken while the row fits without it.
        if (stepOf(fit) > 0) {
            FindBarFit less = fit;
            less.count = stepOf(fit) == 1 ? CountForm::Full : stepOf(fit) == 3 ? CountForm::Short : fit.count;
            less.shortToggles = stepOf(fit) == 2 ? false : fit.shortToggles;
            less.boxWidth = widths.boxLeast;
            QVERIFY2(keptWidth(widths, less) > room, qPrintable(QString::number(room)));
        }
    }
}

void TestFindLook::rowInViewer_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("theme");
    // 400 px is below the window's least width at each scale: the window
    // keeps that one.
    for (const int width : {400, 700, 1000, 1400})
        for (const double scale : {1.0, 1.5, 2.0})
            for (const int theme : {0, 1})
                QTest::addRow("%d px, scale %.1f, %s", width, scale, theme ? "dark" : "light")
                    << width << scale << theme;
}

void TestFindLook::rowInViewer()
{
    QFETCH(int, width);
    QFETCH(double, scale);
    QFETCH(int, theme);
    ViewerHarness h(m_patch, QSize(width, 1000), theme, scale);
    FindBar* bar = openAndFind(h);
    QVERIFY(bar);
    const QString fault = rowFault(bar);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The bar lies inside the window, the box keeps its usable width even
    // at the window's least, and from 700 px on the count stays in the row.
    const QRect inWindow(bar->mapTo(h.window(), QPoint(0, 0)), bar->size());
    QVERIFY(h.window()->rect().contains(inWindow));
    QVERIFY(bar->box()->width() >= UiScale{scale}.px(kFindBoxLeast));
    if (width >= 700)
        QVERIFY(bar->fit().count != CountForm::Below);
    QCOMPARE(bar->isDark(), theme == 1);
    // The count is shown in the row or below it; a shortened one keeps the
    // whole in its tool-tip.
    auto* count = bar->findChild<QLabel*>(QStringLiteral("findCount"));
    QVERIFY(count && count->isVisible());
    if (bar->fit().count == CountForm::Below)
        QVERIFY(count->text() == bar->countText() || count->text() == bar->shortCountText());
    else
        QCOMPARE(count->text(), bar->fit().count == CountForm::Short ? bar->shortCountText() : bar->countText());
    if (bar->fit().count == CountForm::Below)
        QVERIFY(count->geometry().top() >= bar->box()->geometry().bottom());
    QCOMPARE(count->toolTip(), bar->countText());
}

void TestFindLook::followsScaleAndTheme()
{
    // Made at scale 1 in the light theme, then the host changes both.
    ViewerHarness h(m_patch, QSize(700, 1000), 0, 1.0);
    FindBar* bar = openAndFind(h);
    QVERIFY(bar);
    const int rowAtOne = bar->box()->height();
    QCOMPARE(bar->fit().count, CountForm::Full);
    h.viewer()->setScale(2.0);
    h.viewer()->setTheme(1);
    QApplication::processEvents();
    QVERIFY(bar->isDark());
    QCOMPARE(bar->box()->font().pixelSize(), smallUiFont(UiScale{2.0}).pixelSize());
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("findCount"))->font().pixelSize(),
             smallUiFont(UiScale{2.0}).pixelSize());
    QVERIFY(bar->box()->height() >= 2 * rowAtOne - 2);
    QCOMPARE(QColor::fromRgb(bar->grab().toImage().pixel(1, 1)), ui::window(true));
    // The row gave way for the larger scale, and nothing overlaps.
    QVERIFY(bar->fit().count != CountForm::Full);
    const QString fault = rowFault(bar);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestFindLook::givesWayInOrder()
{
    const ScanOutcome outcome = test::scanFile(m_patch);
    PathTree tree;
    tree.build(&outcome);
    FindBar bar;
    bar.applyLook(UiScale{2.0}, false);
    bar.setPatch(m_patch, &outcome, &tree);
    bar.resize(1600, bar.heightForWidth(1600));
    bar.open();
    QSignalSpy finished(&bar, &FindBar::searchFinished);
    bar.box()->setText(QStringLiteral("queue"));
    bar.searchNow();
    QVERIFY(finished.wait(20000) || !finished.isEmpty());
    QVERIFY(bar.step(+1).file >= 0);
    QCOMPARE(bar.shortCountText(), QStringLiteral("1 / 1,320"));
    QCOMPARE(bar.countText(), QStringLiteral("1 of 1,320 matches in 12 files"));
    // Narrowing the bar pixel by pixel meets every step in the written
    // order, none given back, with the parts apart at every width.
    QList<int> seen;
    for (int w = 1600; w >= 200; --w) {
        bar.resize(w, bar.heightForWidth(w));
        const int step = stepOf(bar.fit());
        if (seen.isEmpty() || seen.last() != step)
            seen << step;
        // Past the last step only the box is left to give: once it has
        // nothing more the row no longer fits (narrower than any pane).
        const QString fault = bar.box()->width() > 0 ? rowFault(&bar) : QString();
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("%1 px: %2").arg(w).arg(fault)));
        if (step < 3)
            QVERIFY2(bar.box()->width() >= UiScale{2.0}.px(kFindBoxLeast), qPrintable(QString::number(w)));
        // Moved below the row, the count is shown (whole where the line is
        // wide enough) and the bar taller.
        auto* count = bar.findChild<QLabel*>(QStringLiteral("findCount"));
        if (step == 3 && bar.box()->width() > 0) {
            QVERIFY(count->isVisible());
            QVERIFY(count->text() == bar.countText() || count->text() == bar.shortCountText());
            QVERIFY(count->geometry().top() >= bar.box()->geometry().bottom());
            QVERIFY(bar.height() > bar.box()->geometry().bottom() + count->height());
        }
    }
    QCOMPARE(seen, QList<int>({0, 1, 2, 3}));
    auto* caseToggle = bar.findChild<FindBarButton*>(QStringLiteral("findCase"));
    QVERIFY(caseToggle && caseToggle->isShort() && caseToggle->text() == QLatin1String("Aa"));
}

void TestFindLook::paintedContrast_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestFindLook::paintedContrast()
{
    QFETCH(bool, dark);
    const ScanOutcome outcome = test::scanFile(m_patch);
    FindBar bar;
    bar.applyLook(UiScale{1.0}, dark);
    bar.setPatch(m_patch, &outcome, nullptr);
    bar.resize(900, bar.heightForWidth(900));
    bar.open();
    QSignalSpy finished(&bar, &FindBar::searchFinished);
    const auto search = [&](const QString& text) {
        finished.clear();
        bar.box()->setText(text);
        bar.searchNow();
        return finished.wait(20000) || !finished.isEmpty();
    };
    auto* count = bar.findChild<QLabel*>(QStringLiteral("findCount"));
    auto* notice = bar.findChild<QLabel*>(QStringLiteral("findNotice"));
    QVERIFY(count && notice);
    // The bar's own background, in its margin beside the box.
    const QColor barBack = QColor::fromRgb(bar.grab().toImage().pixel(1, 1));
    QCOMPARE(barBack, ui::window(dark));

    QVERIFY(search(QStringLiteral("queue")));
    Painted p = paintedOf(count);
    QVERIFY2(p.text >= 4.5, qPrintable(QStringLiteral("count %1:1").arg(p.text)));
    // Nothing found: the count in another colour, as readable.
    const QImage found = count->grab().toImage();
    QVERIFY(search(QStringLiteral("nowhere in the patch")));
    QCOMPARE(bar.countText(), QStringLiteral("No matches"));
    p = paintedOf(count);
    QVERIFY2(p.text >= 4.5, qPrintable(QStringLiteral("no matches %1:1").arg(p.text)));
    QCOMPARE(count->palette().color(QPalette::WindowText), ui::red(dark));
    QVERIFY(found != count->grab().toImage());

    // A query past the first line: the notice on a line of its own.
    QVERIFY(search(QStringLiteral("queue\nline")));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("(first line only)"));
    bar.resize(900, bar.heightForWidth(900));
    const QString fault = rowFault(&bar);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    p = paintedOf(notice);
    QCOMPARE(p.back, ui::window(dark));
    QVERIFY2(p.text >= 4.5, qPrintable(QStringLiteral("notice %1:1").arg(p.text)));

    // The toggles: the label ≥ 4.5:1 on its fill in either state, and the
    // two states ≥ 3:1 apart against the bar (the checked fill, the
    // unchecked frame).
    for (const char* name : {"findCase", "findWholeWord"}) {
        auto* toggle = bar.findChild<FindBarButton*>(QLatin1String(name));
        QVERIFY(toggle);
        for (const bool on : {false, true}) {
            toggle->setChecked(on);
            const QImage image = toggle->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QColor fill = dominant(image, image.rect());
            const double label = farthest(image, image.rect().adjusted(2, 2, -2, -2), fill);
            QVERIFY2(label >= 4.5,
                     qPrintable(QStringLiteral("%1 %2: label %3:1").arg(QLatin1String(name)).arg(on).arg(label)));
            if (on) {
                QVERIFY2(contrastRatio(fill, barBack) >= 3.0, qPrintable(fill.name()));
            } else {
                QCOMPARE(fill, barBack);
                const QColor frame = QColor::fromRgb(image.pixel(0, image.height() / 2));
                QVERIFY2(contrastRatio(frame, barBack) >= 3.0, qPrintable(frame.name()));
            }
        }
    }
}

void TestFindLook::toolTipsNameKeys()
{
    const ScanOutcome outcome = test::scanFile(m_patch);
    const auto tipsOf = [&outcome, this] {
        FindBar bar;
        bar.setPatch(m_patch, &outcome, nullptr);
        bar.open();
        auto* close = bar.findChild<FindBarButton*>(QStringLiteral("findClose"));
        return QStringList{bar.box()->toolTip(), close ? close->toolTip() : QString()};
    };
    QStringList tips = tipsOf();
    QVERIFY2(tips[0].contains(QLatin1String("Next match (F3)")), qPrintable(tips[0]));
    QVERIFY2(tips[0].contains(QLatin1String("Previous match (Shift+F3)")), qPrintable(tips[0]));
    QVERIFY2(tips[0].contains(QLatin1String("Close (Esc)")), qPrintable(tips[0]));
    QCOMPARE(tips[1], QStringLiteral("Close find (Esc)"));
    // Keys bound in the settings file are the ones named.
    useTemporarySettings("[Shortcuts]\nFindNext=Ctrl+G\nCloseFind=Ctrl+W\n");
    tips = tipsOf();
    QVERIFY2(tips[0].contains(QLatin1String("Next match (Ctrl+G)")), qPrintable(tips[0]));
    QCOMPARE(tips[1], QStringLiteral("Close find (Ctrl+W)"));
}

void TestFindLook::closeButton()
{
    ViewerHarness h(m_patch, QSize(1000, 800), 0, 1.0);
    FindBar* bar = openAndFind(h);
    QVERIFY(bar);
    auto* list = h.viewer()->findChild<DiffListView*>();
    QVERIFY(list);
    auto* close = bar->findChild<FindBarButton*>(QStringLiteral("findClose"));
    QVERIFY(close);
    QSignalSpy shown(bar, &FindBar::shownChanged);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!bar->isOpen());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toBool(), false);
    // The keys go to the diff again, as after Esc (the focus leaves the
    // hidden bar for the list): J moves the current row.
    QVERIFY(waitUntil([list] { return list->hasFocus(); }));
    const int row = list->currentIndex().row();
    QTest::keyClick(list, Qt::Key_J);
    QVERIFY(list->currentIndex().row() != row);
}

QTEST_MAIN(TestFindLook)
#include "test_findlook.moc"
