// Faults around the viewer: destroyed while its workers run, the plugin
// unloaded under a running job, the patch changing on disk, and several
// viewers sharing the settings.

#include "fixtures.h"
#include "hostprocess.h"
#include "jobends.h"
#include "viewerharness.h"

#include "contract/viewerplugininterface.h"
#include "diffview/difflistview.h"
#include "filetree/filetree.h"
#include "settings/settings.h"
#include "viewer/quillmere.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPluginLoader>
#include <QTest>

using namespace patch;
using patch::test::GitRepo;
using patch::test::numberedLines;

namespace {

}  // namespace

// The repository and both patches are built once in initTestCase() and shared by the tests, which
// copy a patch before they damage it. Settings are set up anew before each test.
class TestFaults : public QObject {
    Q_OBJECT
    GitRepo m_repo;
    QString m_big;    // large enough that its workers are still busy when the viewer goes
    // Holds the second commit alone: one changed line in big.txt and one in small.txt, so two
    // files.
    QString m_small;

private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        m_repo.write("big.txt", numberedLines(150000, "line"));
        m_repo.write("small.txt", "a\n");
        m_repo.commitAll("one");
        QByteArray big = numberedLines(150000, "line");
        big.replace("line 5\n", "line five\n");
        m_repo.write("big.txt", big);
        m_repo.write("small.txt", "b\n");
        m_repo.commitAll("two");
        // With --root the first commit is taken in too, so this patch adds all 150000 lines of
        // big.txt; HEAD~1 below gives the last commit alone.
        m_big = m_repo.writeScratch("big.patch", m_repo.git({"format-patch", "--stdout", "--root", "HEAD"}));
        m_small = m_repo.writeScratch("small.patch", m_repo.git({"format-patch", "--stdout", "HEAD~1"}));
    }

    // Without this, the split mode that viewersShareTheSettings() saves could reach the tests
    // after it.
    void init() { useTemporarySettings({}); }

    void destroyedDuringScanAndMaterialization()
    {
        // The baseline for the end: after 200 rounds there must be no more threads than now.
        const int before = threadCount();
        for (int i = 0; i < 200; ++i) {
            ViewerHarness h(m_big);
            h.viewer()->load(nullptr, nullptr);
            // Even rounds destroy the viewer right after load(), odd ones once the load state has
            // left 0.
            if (i % 2) {
                // Let the scan finish so a materialization is under way.
                waitUntil([&] { return h.loadState() != 0; }, 20000);
                // Drops what the finished scan reported, since the check below takes any LoadState
                // command as sent by a destroyed viewer.
                h.clearCommands();
            }
            // Weak pointers watch the tasks without keeping them alive, and have to be taken while
            // the viewer still has its session.
            const std::weak_ptr<const TaskState> scan = h.viewer()->session()->scanTask();
            const std::weak_ptr<const TaskState> rows = h.viewer()->session()->rowsTask();
            h.destroyViewer();
            QVERIFY(test::waitForTaskEnd(scan));
            QVERIFY(test::waitForTaskEnd(rows));
            // Calls queued for this thread have to run before the commands are looked at, or a
            // late report would be missed.
            QVERIFY(test::drainQueuedCalls());
            for (const SentCommand& c : h.commands)
                QVERIFY2(c.type != LoadState, "a destroyed viewer reported its load");
        }
        QVERIFY(waitUntil([&] { return threadCount() <= before; }, 60000));
    }

    void pluginUnloadedWhileJobRuns()
    {
        const int before = threadCount();
        QPluginLoader loader(binPath(QStringLiteral("libQuillmere.so")));
        auto* factory = qobject_cast<ViewerPluginInterface*>(loader.instance());
        QVERIFY(factory);
        ViewerContext context;
        context.path = m_big;
        // The handle holds the address of the context, so both have to outlive their use by the
        // viewer. It is handed over before load(), as it carries the path.
        ViewerContextHandle handle{&context};
        ViewerBase* viewer = factory->createViewer(nullptr);
        QMetaObject::invokeMethod(viewer, "setContextHandle", Q_ARG(void*, &handle));
        viewer->load(qobject_cast<QBoxLayout*>(viewer->layout()), nullptr);
        delete viewer;           // the scan goes on, detached
        // Here instance() gives back the object that factory points to, so neither factory nor
        // viewer may be used from this point on.
        delete loader.instance();
        loader.unload();         // the host lets go of the library
        // The worker finishes inside code that stays mapped, and ends.
        QVERIFY(waitUntil([&] { return threadCount() <= before; }, 60000));
    }

    void sectionCopyAfterTruncationOrReplacement()
    {
        const QString path = m_repo.writeScratch("victim.patch", {});
        // QFile::copy() does not overwrite, so the empty file has to go first.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(m_small, path));
        ViewerHarness h(path);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        // A known text to compare with: a refused copy must leave the clipboard as it was.
        QGuiApplication::clipboard()->setText("kept");
        auto* tree = h.viewer()->findChild<ui::FileTree*>();
        {
            QFile f(path);
            QVERIFY(f.resize(f.size() / 2));  // truncated
        }
        emit tree->copySectionRequested(0);
        QCOMPARE(h.messages().last(),
                 QStringLiteral("This file changed after it was scanned. Reopen the preview to reload it."));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        // Replaced by another file (a new inode, another size).
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(m_big, path));
        emit tree->copySectionRequested(0);
        QCOMPARE(h.messages().last(),
                 QStringLiteral("This file changed after it was scanned. Reopen the preview to reload it."));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    void viewersShareTheSettings()
    {
        std::vector<std::unique_ptr<ViewerHarness>> viewers;
        for (int i = 0; i < 4; ++i) {
            viewers.push_back(std::make_unique<ViewerHarness>(m_small, QSize(1400, 800)));
            QVERIFY(viewers.back()->load());
        }
        viewers.front()->window()->activateWindow();
        // The shortcut is sent once the window is active, so that the list can take the focus.
        QVERIFY(QTest::qWaitForWindowActive(viewers.front()->window()));
        auto* list = viewers.front()->viewer()->findChild<ui::DiffListView*>();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_V, Qt::AltModifier);
        QVERIFY(viewers.front()->viewer()->isSplit());
        QCOMPARE(Settings::instance().viewMode(), QStringLiteral("split"));
        // Read from disk, as the value checked above could be held in memory alone.
        QFile ini(Settings::instance().filePath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains("ViewMode=split"));
        // A viewer made afterwards starts in the chosen mode.
        ViewerHarness later(m_small, QSize(1400, 800));
        QVERIFY(later.load());
        QVERIFY(later.viewer()->isSplit());
    }

    void corruptAndHugeSettingsFiles()
    {
        QByteArray junk;
        // Each line is 19 bytes, which makes 3.8 million in all, with stray quotes, brackets,
        // separators and bytes that are not text.
        for (int i = 0; i < 200000; ++i)
            junk += "\"[%General\\\x01\xff=;;==\n";
        // Replaces the empty settings from init(), and has to come before the viewer is made.
        useTemporarySettings(junk);
        ViewerHarness h(m_small);
        QVERIFY(h.load());
        QCOMPARE(h.loadState(), int(Loaded));
        QCOMPARE(Settings::instance().treeWidth(), 220);
        QVERIFY(Settings::instance().trimContext());
        auto* list = h.viewer()->findChild<ui::DiffListView*>();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_BracketRight);  // commands still work
        // The patch has two files, so one step on from the first lands on index 1.
        QCOMPARE(h.viewer()->currentFile(), 1);
    }
};

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
