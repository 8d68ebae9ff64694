// The diff pane's own look: its frame line in the theme's border colour and
// the margin inside it in the pane colour, in both themes and at any scale.

#include "fixtures.h"
#include "jobends.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "theme/theme.h"
#include "viewer/quillmere.h"

#include <QFrame>
#include <QImage>
#include <QTest>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;

// Grabs the pane around the diff list as an image and compares single pixels with the theme's
// colours. One small patch, made once in initTestCase, is loaded anew for each pairing of theme
// and scale, so four data rows run through the same checks.
class TestDiffPane : public QObject {
    Q_OBJECT
    GitRepo m_repo;
    QString m_patch;

private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        m_repo.write("a.txt", "1\n2\n");
        m_repo.commitAll("one");
        m_repo.write("a.txt", "1\n3\n");
        m_repo.commitAll("two");
        m_patch = m_repo.writeScratch("a.patch", m_repo.git({"format-patch", "--stdout", "HEAD~1"}));
    }

    void init() { useTemporarySettings({}); }

    void frameAndMargin_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("factor");
        for (const bool dark : {false, true}) {
            for (const double factor : {1.0, 2.0})
                QTest::addRow("%s, %.1f", dark ? "dark" : "light", factor) << dark << factor;
        }
    }
    void frameAndMargin()
    {
        QFETCH(bool, dark);
        QFETCH(double, factor);
        ViewerHarness h(m_patch, QSize(2400, 1200), dark ? 1 : 0, factor);
        h.viewer()->setMonoAdvanceForTesting(7.0);  // never compact here
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        // Lets calls still waiting in the event queue run before the pane is measured and grabbed.
        QVERIFY(test::drainQueuedCalls());
        QFrame* pane = nullptr;
        for (QFrame* f : h.viewer()->findChildren<QFrame*>()) {
            // Labels and the list itself are frames too, so the pane is recognised as an ancestor
            // of the list that draws a frame.
            if (f->isAncestorOf(h.viewer()->findChild<DiffListView*>()) && f->frameShape() != QFrame::NoFrame)
                pane = f;
        }
        QVERIFY(pane);
        const UiScale s{factor};
        // The line is never thinner than one pixel, whatever the scale gives.
        const int line = std::max(1, s.px(1));
        QCOMPARE(pane->frameWidth(), line);
        const QImage image = pane->grab().toImage();
        const int y = image.height() / 2;
        const int bottom = image.height() - 1;
        // Samples the sides at mid-height and the top and bottom at x = 40, away from the corners.
        for (const QPoint p : {QPoint(0, y), QPoint(line - 1, y), QPoint(image.width() - 1, y), QPoint(40, 0),
                               QPoint(40, bottom)})
            QCOMPARE(image.pixelColor(p).name(), border(dark).name());
        // The margin between the line and the list.
        for (const QPoint p : {QPoint(line, y), QPoint(line + s.px(10) - 1, y), QPoint(40, bottom - line)})
            QCOMPARE(image.pixelColor(p).name(), ui::pane(dark).name());
    }
};

QTEST_MAIN(TestDiffPane)
#include "test_diffpane.moc"
