// Where the keys go right after a load: the diff list, whenever the window
// becomes active (before the scan ends, while the first file's rows are
// still being built and the list is hidden, or after they are shown), so
// J and K move through the rows at once.

#include "fixtures.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "contract/viewcommand.h"
#include "viewer/quillmere.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QTest>
#include <QTimer>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;

namespace {

// When the window becomes active during a load.
enum class Activation {
    BeforeLoad,    // the usual case: active all along
    WhileScanning, // as soon as the load has started, the scan still running
    AtLoaded,      // in the very moment the viewer reports the load, the first file's rows being built
    AfterLoaded,   // a turn of the event loop after that
    AfterRows,     // once the rows are shown
};

}  // namespace

class TestLoadFocus : public QObject {
    Q_OBJECT
    GitRepo m_repo;
    QString m_patch;

private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        // A few folders ahead of the file shown first, so the tree, first in
        // the tab chain, has rows to take the keys with.
        const QByteArray base = test::numberedLines(40, "line");
        m_repo.write("a/first.txt", base);
        m_repo.write("b/second.txt", base);
        m_repo.commitAll("Initial");
        QByteArray changed = base;
        changed.replace("line 5\n", "line five\n");
        changed.replace("line 30\n", "line thirty\n");
        m_repo.write("a/first.txt", changed);
        m_repo.write("b/second.txt", changed);
        m_repo.commitAll("Two files");
        m_patch = m_repo.writeScratch("two.patch", m_repo.git({"format-patch", "--stdout", "HEAD~1"}));
    }

    void init() { useTemporarySettings({}); }

    void keysInTheListAfterEveryLoad()
    {
        // Another window holds the activation while the viewer loads,
        // as when the host's window is mapped after the viewer is made.
        QWidget other;
        other.resize(200, 100);
        const Activation moments[] = {Activation::BeforeLoad, Activation::WhileScanning, Activation::AtLoaded,
                                      Activation::AfterLoaded, Activation::AfterRows};
        for (int load = 0; load < 50; ++load) {
            const Activation moment = moments[load % 5];
            ViewerHarness h(m_patch, QSize(1200, 700));
            QWidget* window = h.window();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // The platform's own activations are all delivered here; the
            // moments below switch the activation on the spot.
            QWidget* first = moment == Activation::BeforeLoad ? window : &other;
            first->show();
            first->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(first));
            QVERIFY(QApplication::activeWindow() == (moment == Activation::BeforeLoad ? window : &other));
            Quillmere* viewer = h.viewer();
            bool rowsPending = false;
            connect(viewer, &ViewerBase::sigCommand, window, [&, moment, window](int type, const QVariant&) {
                if (type != LoadState)
                    return;
                rowsPending = viewer->hasWorker();
                if (moment == Activation::AtLoaded)
                    QApplication::setActiveWindow(window);
                else if (moment == Activation::AfterLoaded)
                    QTimer::singleShot(0, window, [window] { QApplication::setActiveWindow(window); });
            });
            viewer->load(qobject_cast<QBoxLayout*>(viewer->layout()), nullptr);
            viewer->setFocus(Qt::OtherFocusReason);
            auto* list = viewer->findChild<DiffListView*>();
            QVERIFY(list);
            if (moment == Activation::WhileScanning)
                QApplication::setActiveWindow(window);
            QVERIFY(waitUntil([&h] { return h.loadState() != 0; }));
            QCOMPARE(h.loadState(), int(Loaded));
            // The moments at the load come while the first file's rows are
            // still being built, with the list hidden.
            QVERIFY(rowsPending);
            QVERIFY(h.waitForRows());
            QVERIFY(waitUntil([list] { return list->isVisible(); }));
            if (moment == Activation::AfterRows)
                QApplication::setActiveWindow(window);
            QVERIFY(waitUntil([window] { return QApplication::activeWindow() == window; }));

            const QString where = QStringLiteral("load %1, focus on %2")
                                      .arg(load)
                                      .arg(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                       : "nothing");
            QVERIFY2(QApplication::focusWidget() == list, qPrintable(where));
            // J moves to the next row at once, K back.
            QVERIFY(list->model()->rowCount() > 2);
            const int before = list->currentIndex().isValid() ? list->currentIndex().row() : -1;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_J);
            QCOMPARE(list->currentIndex().row(), before + 1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_J);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_K);
            QCOMPARE(list->currentIndex().row(), before + 1);
        }
    }
};

QTEST_MAIN(TestLoadFocus)
#include "test_loadfocus.moc"
