// The compact layout, split and wrap availability, horizontal scrolling and
// the saved tree width.

#include "fixtures.h"
#include "jobends.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "diffview/diffrowdelegate.h"
#include "diffview/diffrowmodel.h"
#include "cardlabels.h"
#include "scalerows.h"
#include "header/commitcard.h"
#include "header/statsbar.h"
#include "settings/settings.h"
#include "viewer/adaptivelayout.h"
#include "viewer/quillmere.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;

namespace {

QString addedFilePatch(GitRepo& repo, const QString& name, int lines, int width = 10)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += QByteArray(width, 'a' + i % 26) + '\n';
    repo.write(name, text);
    repo.commitAll(name);
    return repo.writeScratch(name + ".patch", repo.git({"format-patch", "--stdout", "-1", "HEAD"}));
}

// Two files; the first has lines several times as wide as the pane.
QString longLinesPatch(GitRepo& repo)
{
    QByteArray wide, small;
    for (int i = 0; i < 12; ++i)
        wide += "row " + QByteArray::number(i) + ' ' + QByteArray(300 + 37 * i, 'a' + i) + '\n';
    small = "x\ny\n";
    repo.write("a-wide.txt", wide);
    repo.write("b-small.txt", small);
    repo.commitAll("base");
    wide.replace("row 3 ", "row three ");
    wide.replace("row 8 ", "row eight ");
    repo.write("a-wide.txt", wide);
    repo.write("b-small.txt", "x\nz\n");
    repo.commitAll("change");
    return repo.writeScratch("wide-lines.patch", repo.git({"format-patch", "--stdout", "HEAD~1"}));
}

// Where the list placed each row, and the height the painter asks for it.
QList<std::pair<int, int>> rowPlaces(DiffListView* list)
{
    // The option carries the viewport's width because the height of a wrapped row depends on the
    // width it is given; the height of 1 is a placeholder.
    QList<std::pair<int, int>> out;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, list->viewport()->width(), 1);
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        const QModelIndex idx = list->model()->index(r, 0);
        out.append({list->visualRect(idx).top(), list->itemDelegate()->sizeHint(option, idx).height()});
    }
    return out;
}

// Processing the events lets the viewer take the new size before it is checked. The check also
// makes sure that the viewer fills the window, so the width given here can be held against the
// compact threshold.
void resizeViewer(ViewerHarness& h, int width)
{
    h.window()->resize(width, 700);
    QCoreApplication::processEvents();
    QCOMPARE(h.viewer()->width(), width);
}

}  // namespace

class TestAdaptiveLayout : public QObject {
    Q_OBJECT
    GitRepo m_repo;

private slots:
    void init() { useTemporarySettings({}); }

    void compactThreshold()
    {
        ViewerHarness h(addedFilePatch(m_repo, "small.txt", 5));
        h.viewer()->setMonoAdvanceForTesting(7.0);  // threshold 2 × (420 + 42) + 1 = 925
        QVERIFY(h.load());
        // 924 is the last compact width and 925 the first that is not, so the threshold is pinned
        // to the pixel.
        resizeViewer(h, 924);
        QVERIFY(h.viewer()->isCompact());
        auto* combo = h.viewer()->findChild<QComboBox*>();
        QVERIFY(!combo->isHidden());
        resizeViewer(h, 925);
        QVERIFY(!h.viewer()->isCompact());
        QVERIFY(combo->isHidden());
    }

    void splitRefusedWhileCompact()
    {
        ViewerHarness h(addedFilePatch(m_repo, "s.txt", 5));
        h.viewer()->setMonoAdvanceForTesting(7.0);
        QVERIFY(h.load());
        resizeViewer(h, 600);
        QVERIFY(h.viewer()->isCompact());
        // Drops what loading sent, so that the message compared below comes from the key alone.
        h.clearCommands();
        auto* list = h.viewer()->findChild<DiffListView*>();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_V, Qt::AltModifier);
        QCOMPARE(h.messages(), QStringList{"Split view needs a wider window"});
        QVERIFY(!h.viewer()->isSplit());
        // A refused key stores nothing. If it did, widening the window below would switch to split
        // although the request was turned down.
        QCOMPARE(Settings::instance().viewMode(), QString());
        resizeViewer(h, 1400);
        QVERIFY(!h.viewer()->isSplit());  // the setting never asked for split

        // With split stored, leaving the compact layout brings it back.
        Settings::instance().setViewMode("split");
        // The window is already wide, so it has to become narrow first: the step under test is
        // leaving the compact layout.
        resizeViewer(h, 600);
        QVERIFY(!h.viewer()->isSplit());
        resizeViewer(h, 1400);
        QVERIFY(h.viewer()->isSplit());
        QCOMPARE(Settings::instance().viewMode(), QStringLiteral("split"));
    }

    void oneViewState()
    {
        // Mode, wrapping and trimming reach the model and the painter as the
        // one value the viewer holds, through every way they change.
        ViewerHarness h(longLinesPatch(m_repo));
        h.viewer()->setMonoAdvanceForTesting(7.0);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        resizeViewer(h, 1400);
        auto* delegate = h.viewer()->findChild<DiffRowDelegate*>();
        auto* model = h.viewer()->findChild<DiffRowModel*>();
        auto* bar = h.viewer()->findChild<StatsBar*>();
        QVERIFY(delegate && model && bar);
        // Checks the viewer's state against the expected values, then the copies against the
        // viewer. The delegate holds a whole ViewState; the model's options are compared by split
        // and trimContext. Painter and model must also point at the same file, or rows would be
        // painted from another file's text.
        const auto agree = [&](ViewMode mode, bool wrap, bool trim) {
            const ViewState& view = h.viewer()->viewState();
            return view.mode == mode && view.wrap == wrap && view.trimContext == trim
                && delegate->viewState() == view && model->options().split == view.split()
                && model->options().trimContext == view.trimContext && delegate->file() == model->file()
                && h.viewer()->isSplit() == view.split() && h.viewer()->isWrapping() == view.wrap;
        };
        QVERIFY(agree(ViewMode::Unified, false, true));
        // Emitting the bar's signals by hand drives the viewer without depending on how the bar's
        // buttons look or are laid out.
        emit bar->modeChanged(true);
        QVERIFY(agree(ViewMode::Split, false, true));
        QCOMPARE(Settings::instance().preferredMode(), ViewMode::Split);
        emit bar->wrapToggled(true);
        QVERIFY(agree(ViewMode::Split, true, true));
        emit bar->trimContextToggled(false);
        QVERIFY(agree(ViewMode::Split, true, false));
        // The compact layout shows the unified layout and keeps the choice.
        resizeViewer(h, 600);
        // 600 is below the threshold of 925, so the mode shown is unified while the stored one
        // stays split. Wrapping and trimming are not affected by the width.
        QVERIFY(agree(ViewMode::Unified, true, false));
        QCOMPARE(Settings::instance().preferredMode(), ViewMode::Split);
        resizeViewer(h, 1400);
        QVERIFY(agree(ViewMode::Split, true, false));
        emit bar->modeChanged(false);
        QVERIFY(agree(ViewMode::Unified, true, false));
        QCOMPARE(Settings::instance().viewMode(), QStringLiteral("unified"));
    }

    void wrapLimit_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("5000 rows") << 4999 << true;   // a header row and 4999 lines
        QTest::newRow("5001 rows") << 5000 << false;
    }
    void wrapLimit()
    {
        QFETCH(int, lines);
        QFETCH(bool, allowed);
        ViewerHarness h(addedFilePatch(m_repo, QStringLiteral("w%1.txt").arg(lines), lines));
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        h.clearCommands();
        emit h.viewer()->findChild<StatsBar*>()->wrapToggled(true);
        if (allowed) {
            QVERIFY(h.messages().isEmpty());
            QVERIFY(Settings::instance().wrap());
            QVERIFY(h.viewer()->isWrapping());
            // Wrapped rows never need the sideways bar.
            for (QScrollBar* bar : h.viewer()->findChildren<QScrollBar*>()) {
                if (bar->orientation() == Qt::Horizontal)
                    QTRY_VERIFY(!bar->isVisible());
            }
        } else {
            QCOMPARE(h.messages(),
                     QStringList{"Wrap is disabled for files over 5000 rows or 10000 characters per line"});
            QVERIFY(!Settings::instance().wrap());
            QVERIFY(!h.viewer()->isWrapping());
        }
    }

    void wrapSavedOnLaysOutTheFirstFile_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("unified") << QByteArray("unified");
        QTest::newRow("split") << QByteArray("split");
    }
    void wrapSavedOnLaysOutTheFirstFile()
    {
        QFETCH(QByteArray, mode);
        ViewerHarness h(longLinesPatch(m_repo));
        useTemporarySettings("[%General]\nWrap=true\nViewMode=" + mode + "\n");
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        QVERIFY(test::drainQueuedCalls());
        QVERIFY(h.viewer()->isWrapping());
        QCOMPARE(h.viewer()->isSplit(), mode == "split");
        auto* list = h.viewer()->findChild<DiffListView*>();
        const QList<std::pair<int, int>> atLoad = rowPlaces(list);
        const QImage shownAtLoad = list->viewport()->grab().toImage();
        // Each row starts where the one above it ends: none overprints another.
        int tall = 0;
        for (qsizetype r = 1; r < atLoad.size(); ++r) {
            QCOMPARE(atLoad.at(r).first, atLoad.at(r - 1).first + atLoad.at(r - 1).second);
            tall += atLoad.at(r).second > atLoad.first().second;
        }
        QVERIFY2(tall > 0, "no row wraps: the fixture does not test wrapping");

        // Leaving the file and coming back lays it out from scratch.
        h.viewer()->selectFile(1);
        QVERIFY(h.waitForRows());
        h.viewer()->selectFile(0);
        QVERIFY(h.waitForRows());
        QVERIFY(test::drainQueuedCalls());
        QCOMPARE(rowPlaces(list), atLoad);
        QVERIFY(list->viewport()->grab().toImage() == shownAtLoad);
    }

    void horizontalScrollAndWheel()
    {
        ViewerHarness h(addedFilePatch(m_repo, "wide.txt", 20, 3000));
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        QScrollBar* bar = nullptr;
        // The viewer has several scroll bars; the one wanted is horizontal, not hidden, and has
        // something to scroll.
        for (QScrollBar* b : h.viewer()->findChildren<QScrollBar*>()) {
            if (b->orientation() == Qt::Horizontal && !b->isHidden() && b->maximum() > 0)
                bar = b;
        }
        QVERIFY(bar);
        // Starting in the middle leaves room on both sides, so neither end of the range cuts off a
        // step.
        bar->setValue(bar->maximum() / 2);
        const int start = bar->value();
        const int step = bar->singleStep();
        auto* list = h.viewer()->findChild<DiffListView*>();
        const QPointF at(10, 10);
        // A wheel notch is 120, so 240 is two notches. Shift turns the vertical wheel sideways,
        // and a positive delta moves left: the bar drops by two steps.
        QWheelEvent left(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                         Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->viewport(), &left);
        QCOMPARE(bar->value(), start - 2 * step);
        // Fine deltas add up: two of 60 make one step to the right.
        for (int i = 0; i < 2; ++i) {
            QWheelEvent right(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(-60, 0), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(list->viewport(), &right);
        }
        // Two steps left and one back to the right leave the bar one step below where it started.
        QCOMPARE(bar->value(), start - step);

        // With wrapping on, the bar is hidden and the offset is 0.
        emit h.viewer()->findChild<StatsBar*>()->wrapToggled(true);
        QVERIFY(h.viewer()->isWrapping());
        QVERIFY(bar->isHidden());
    }

    void treeWidthFollowsTheScale()
    {
        ViewerHarness h(addedFilePatch(m_repo, "scaled.txt", 3), QSize(1600, 800), 0, 2.0);
        useTemporarySettings("[%General]\nTreeWidth=200\n");
        h.viewer()->setMonoAdvanceForTesting(7.0);  // compact below 1010 pixels at scale 2
        QVERIFY(h.load());
        auto* splitter = h.viewer()->findChild<QSplitter*>();
        QVERIFY(!h.viewer()->isCompact());
        QCOMPARE(splitter->sizes().first(), 400);  // stored at scale 1, shown at scale 2

        // A drag is saved at scale 1, with the same clamps.
        splitter->setSizes({500, 1000});
        // QSplitter::setSizes does not emit splitterMoved, so the test emits it to stand for a
        // drag. 500 pixels at scale 2 are saved as 250.
        emit splitter->splitterMoved(500, 1);
        QTRY_COMPARE_WITH_TIMEOUT(Settings::instance().treeWidth(), 250, 2000);
        splitter->setSizes({90, 1000});
        // 90 pixels at scale 2 would be 45, which is under the smallest width kept, so 120 is
        // saved.
        emit splitter->splitterMoved(90, 1);
        QTRY_COMPARE_WITH_TIMEOUT(Settings::instance().treeWidth(), 120, 2000);

        // A new scale shows the stored width at that scale; a drag still
        // waiting is saved at the scale it was made in.
        splitter->setSizes({300, 1000});
        emit splitter->splitterMoved(300, 1);
        // The width is compared right after this call without waiting, so setScale itself has to
        // save the pending drag, and before it takes the new scale: 300 / 2 = 150. Dividing by the
        // new scale would give 300.
        h.viewer()->setScale(1.0);
        QCOMPARE(Settings::instance().treeWidth(), 150);
        QCOMPARE(splitter->sizes().first(), 150);
        h.viewer()->setScale(1.5);
        // The stored 150 is shown as 150 × 1.5 = 225; changing the scale does not change what is
        // stored.
        QCOMPARE(splitter->sizes().first(), 225);
    }

    void unusableHostScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("1e300") << 1e300;
    }
    void unusableHostScale()
    {
        // Falls back to scale 1 everywhere: sizes stay sizes.
        QFETCH(double, scale);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Negative|nvalid|overflow")));
        ViewerHarness h(addedFilePatch(m_repo, "odd-scale.txt", 3), QSize(1200, 800), 0, scale);
        QCOMPARE(h.viewer()->contentSize(), QSize(960, 680));
        QVERIFY(h.load());
        QCOMPARE(h.loadState(), int(Loaded));
        QVERIFY(h.waitForRows());
        QCOMPARE(h.viewer()->scaleFactor(), 1.0);
        QCOMPARE(h.viewer()->findChild<QSplitter*>()->sizes().first(), Settings::instance().treeWidth());
        h.viewer()->setScale(scale);
        QCOMPARE(h.viewer()->scaleFactor(), 1.0);
        // The layout and the paint the new scale queued run under the same
        // watch for warnings.
        QVERIFY(test::drainQueuedCalls());
    }

    void narrowWindowWithACommitCard_data()
    {
        addScaleRows();
    }

    // A mailed commit with a long author, e-mail and path: the window keeps
    // the narrowest compact width and 700 px at every scale, and the card's
    // details fit beside its counts.
    void narrowWindowWithACommitCard()
    {
        QFETCH(double, scale);
        const QString path = QStringLiteral("src/a/rather/deep/folder/with-a-long-file-name-%1.txt").arg(scale);
        m_repo.write(path, "one\ntwo\n");
        bool ok = false;
        m_repo.git({"add", "-A"}, &ok);
        QVERIFY(ok);
        m_repo.git({"commit", "-q", "-m", "A subject long enough to be elided in a narrow window of the viewer",
                    "--author=Maximiliane Wilhelmina von Hohenzollern-Sigmaringen "
                    "<maximiliane.wilhelmina@mail.hohenzollern-sigmaringen.example.org>"},
                   &ok);
        QVERIFY(ok);
        const QString patch = m_repo.writeScratch(QStringLiteral("long-author.patch"),
                                                  m_repo.git({"format-patch", "--stdout", "-1", "HEAD"}));
        ViewerHarness h(patch, QSize(1200, 700), 0, scale);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* card = h.viewer()->findChild<CommitCard*>();
        QVERIFY(card && !card->isHidden());
        const int narrowest = compactNarrowest(scale);
        for (const int width : {narrowest, 700}) {
            h.window()->resize(width, 700);
            QTRY_VERIFY(h.viewer()->isCompact());
            QCOMPARE(h.window()->width(), width);
            QCOMPARE(h.viewer()->width(), width);
            QVERIFY2(h.viewer()->minimumSizeHint().width() <= narrowest,
                     qPrintable(QStringLiteral("%1").arg(h.viewer()->minimumSizeHint().width())));
            // Nothing of the card stands out past the window.
            const QPoint cardRight = card->mapTo(h.window(), QPoint(card->width(), 0));
            QVERIFY(cardRight.x() <= width);
            // Once the row is laid out again, each label holds its text.
            for (QLabel* label : cardDetailLabels(*card)) {
                const QFontMetricsF m(label->font());
                QTRY_VERIFY2(std::ceil(m.horizontalAdvance(label->text())) <= label->width(), qPrintable(label->text()));
            }
            // The filter box in the stats bar stays wide enough to type in.
            auto* filter = h.viewer()->findChild<QLineEdit*>();
            QVERIFY(filter && filter->isVisible());
            QVERIFY2(filter->width() >= UiScale::fromHost(scale).px(80), qPrintable(QString::number(filter->width())));
        }
    }

    void treeWidthSavedOnce()
    {
        ViewerHarness h(addedFilePatch(m_repo, "t.txt", 3));
        QVERIFY(h.load());
        auto* splitter = h.viewer()->findChild<QSplitter*>();
        QVERIFY(splitter);
        const int before = Settings::instance().treeWidth();
        // Drags that follow each other before the event loop runs again
        // (so before any pause can have ended, however slow the machine)
        // save nothing; the last one is saved once they rest.
        for (int w : {300, 310, 90}) {
            splitter->setSizes({w, 800});
            emit splitter->splitterMoved(w, 1);
            QCOMPARE(Settings::instance().treeWidth(), before);
        }
        QTRY_COMPARE_WITH_TIMEOUT(Settings::instance().treeWidth(), 120, 2000);
    }
};

QTEST_MAIN(TestAdaptiveLayout)
#include "test_adaptivelayout.moc"
