// The viewer's load flow on real patches: the first file shown, switching
// files, the rows kept in memory, stale results, and destruction while a
// worker runs.

#include "fixtures.h"
#include "jobends.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "filetree/filefilterbox.h"
#include "viewer/filesession.h"
#include "viewer/quillmere.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

using namespace patch;
using patch::test::GitRepo;
using patch::test::numberedLines;

namespace {

// The session holds built rows for file `i`.
bool hasRows(const Quillmere* v, int i)
{
    // A null pointer means the session does not hold the file. The shared pointer keeps the rows
    // alive while they are looked at, even if the session lets go of them.
    const std::shared_ptr<const FileRows> rows = v->session()->rowsFor(i);
    return rows && !rows->rows.isEmpty();
}

// A mailed series of three commits touching five files.
QString makeSeries(GitRepo& repo)
{
    // This commit stays out of the series; it is there so that HEAD~3 exists.
    repo.write("README", "hello\n");
    repo.commitAll("Initial");
    repo.write("src/a.c", numberedLines(40, "a line"));
    repo.write("src/b.c", numberedLines(40, "b line"));
    repo.commitAll("Add a and b");
    QByteArray a = numberedLines(40, "a line");
    a.replace("a line 20\n", "a line twenty\n");
    repo.write("src/a.c", a);
    repo.write("docs/c.txt", numberedLines(10, "c"));
    repo.commitAll("Change a, add c");
    // One line more than before, so the change is a single line added at the end.
    repo.write("src/b.c", numberedLines(41, "b line"));
    repo.write("d.txt", "d\n");
    repo.commitAll("Grow b, add d");
    const QByteArray series = repo.git({"format-patch", "--stdout", "HEAD~3"});
    return repo.writeScratch("series.patch", series);
}

}  // namespace

// Drives the viewer inside the test process through ViewerHarness, which records the commands
// meant for the host. load() comes first and ends when the scan has succeeded or been refused; the
// rows of the current file are built afterwards, so tests that look at them call waitForRows().
// Each new request for rows has a generation number, by which late results are told apart. The
// destruction tests hold only weak references to the running tasks, to see them end without
// keeping them alive.
class TestLoadFlow : public QObject {
    Q_OBJECT
private slots:
    void firstRealFileAndRows()
    {
        GitRepo repo;
        QVERIFY(repo.isValid());
        ViewerHarness h(makeSeries(repo));
        QVERIFY(h.load());
        QCOMPARE(h.loadState(), int(Loaded));
        Quillmere* v = h.viewer();
        QVERIFY(v->outcome());
        QCOMPARE(v->outcome()->commits.size(), 3);
        QCOMPARE(v->currentFile(), 0);
        // A finished load means only that the patch was scanned, so the rows have to be waited for
        // separately.
        QVERIFY(h.waitForRows());
        QVERIFY(hasRows(v, 0));
        auto* list = v->findChild<ui::DiffListView*>();
        QVERIFY(list);
        // isHidden() asks whether the list itself was hidden; isVisible() would also depend on its
        // parent windows being shown.
        QVERIFY(!list->isHidden());
        QVERIFY(list->model()->rowCount() > 0);
    }

    void onlyInEntriesAreSkipped()
    {
        QTemporaryDir dir;
        // QFile creates no directories, so both must exist before put() writes into them.
        QDir(dir.path()).mkpath("old");
        QDir(dir.path()).mkpath("new");
        const auto put = [&](const QString& rel, const QByteArray& bytes) {
            QFile f(dir.filePath(rel));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is closed when the lambda returns, so the bytes are on disk before diff or
            // the viewer reads them.
            f.write(bytes);
        };
        // The name sorts before m.txt, which puts the "Only in" line at the very start of the
        // diff.
        put("old/aaa-only.txt", "x\n");
        put("old/m.txt", "1\n2\n");
        put("new/m.txt", "1\n3\n");
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start("diff", {"-ru", "old", "new"});
        QVERIFY(p.waitForFinished(10000));
        const QByteArray patch = p.readAllStandardOutput();
        // Checks the wording and order of the installed diff, on which the file numbers below
        // rest.
        QVERIFY(patch.startsWith("Only in old: aaa-only.txt"));
        put("only.diff", patch);
        ViewerHarness h(dir.filePath("only.diff"));
        QVERIFY(h.load());
        QCOMPARE(h.loadState(), int(Loaded));
        // The entry keeps its place in the list as file 0; just the choice of the first file
        // passes over it.
        QCOMPARE(h.viewer()->outcome()->files.at(0).status, FileStatus::Unknown);
        QCOMPARE(h.viewer()->currentFile(), 1);

        // Only "Only in" entries: file 0 is shown, with its sentence.
        put("onlyonly.diff", "Only in old: a.txt\nOnly in new: b.txt\n");
        ViewerHarness h2(dir.filePath("onlyonly.diff"));
        QVERIFY(h2.load());
        QCOMPARE(h2.loadState(), int(Loaded));
        QCOMPARE(h2.viewer()->currentFile(), 0);
        // Hidden labels are skipped, as one may hold the sentence without the user seeing it.
        const auto sentenceShown = [&h2] {
            for (QLabel* l : h2.viewer()->findChildren<QLabel*>()) {
                if (!l->isHidden() && l->text() == QStringLiteral("Only in old"))
                    return true;
            }
            return false;
        };
        // Polls while events run, since the label may be filled in only after load() has returned.
        QTRY_VERIFY(sentenceShown());
    }

    void oneFileCount()
    {
        // diff -ru of trees with three changed files and one "Only in" entry:
        // the stats bar and the filter counter count the same files.
        QTemporaryDir dir;
        for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
            QVERIFY(test::writeFile(dir.filePath(QStringLiteral("old/") + name), "a\n"));
            QVERIFY(test::writeFile(dir.filePath(QStringLiteral("new/") + name), "b\n"));
        }
        QVERIFY(test::writeFile(dir.filePath("old/gone.txt"), "x\n"));
        const QByteArray patch = test::runProcess("diff", {"-ru", "old", "new"}, dir.path()).out;
        QVERIFY(patch.contains("Only in old: gone.txt"));
        QVERIFY(test::writeFile(dir.filePath("tree.diff"), patch));
        ViewerHarness h(dir.filePath("tree.diff"));
        QVERIFY(h.load());
        // All four entries are listed, though the "Only in" one is left out of both counts below.
        QCOMPARE(h.viewer()->outcome()->files.size(), 4);
        QLabel* stats = nullptr;
        for (QLabel* l : h.viewer()->findChildren<QLabel*>()) {
            if (l->text().startsWith("3 files"))
                stats = l;
        }
        QVERIFY(stats);
        auto* filter = h.viewer()->findChild<ui::FileFilterBox*>();
        QVERIFY(filter);
        QVERIFY(filter->countLabel()->isHidden());  // nothing filtered out
        // "gone.txt" contains "one" as well, so 1/3 also shows that the "Only in" entry counts
        // neither as a match nor in the total.
        filter->edit()->setText("one");
        QTRY_COMPARE(filter->countLabel()->text(), QStringLiteral("1/3"));
        filter->edit()->setText("o");  // one, two and the "Only in" entry
        QTRY_COMPARE(filter->countLabel()->text(), QStringLiteral("2/3"));
        filter->edit()->clear();
        QTRY_VERIFY(filter->countLabel()->isHidden());
    }

    void reselectWhileWorkingStartsNothing()
    {
        GitRepo repo;
        ViewerHarness h(makeSeries(repo));
        QVERIFY(h.load());
        Quillmere* v = h.viewer();
        // The first file is being materialized: selecting it again is harmless.
        const int gen = v->generation();
        // On a fast machine the rows may be finished by now. This half is then passed over, and
        // the check after waitForRows() still holds.
        if (v->hasWorker()) {
            v->selectFile(v->currentFile());
            QCOMPARE(v->generation(), gen);
        }
        QVERIFY(h.waitForRows());
        v->selectFile(v->currentFile());
        QCOMPARE(v->generation(), gen);  // rows are there: nothing to do
    }

    void keepsRowsOfThreeFiles()
    {
        GitRepo repo;
        ViewerHarness h(makeSeries(repo));
        QVERIFY(h.load());
        Quillmere* v = h.viewer();
        QVERIFY(v->outcome()->files.size() >= 4);
        // Each file is waited for before the next is selected, so all four sets of rows are really
        // built and the order of use is certain.
        for (int i : {0, 1, 2, 3}) {
            v->selectFile(i);
            QVERIFY(h.waitForRows());
            QVERIFY2(hasRows(v, i), qPrintable(QString::number(i)));
        }
        // Oldest first: selecting the fourth file pushed out file 0, the one used longest ago.
        QCOMPARE(v->recentFiles(), (QList<int>{1, 2, 3}));
        QVERIFY(!hasRows(v, 0));
        QVERIFY(hasRows(v, 1));
        QVERIFY(hasRows(v, 3));
        // File 0 has to be built again, and that pushes out file 1, by now the oldest.
        v->selectFile(0);
        QVERIFY(h.waitForRows());
        QVERIFY(hasRows(v, 0));
        QVERIFY(!hasRows(v, 1));
    }

    void staleResultsDropped()
    {
        GitRepo repo;
        ViewerHarness h(makeSeries(repo));
        QVERIFY(h.load());
        Quillmere* v = h.viewer();
        QVERIFY(h.waitForRows());
        // Makes file 1 the current one, so that the calls below differ from a valid result in just
        // one respect each.
        v->selectFile(1);
        QVERIFY(h.waitForRows());
        // Held to compare by address: the session must keep this very object, not merely equal
        // rows.
        const std::shared_ptr<const FileRows> held = v->session()->rowsFor(1);
        auto fake = std::make_shared<FileRows>();
        // Marks the fake, so it can be recognized wherever it might turn up.
        fake->note = QStringLiteral("stale");
        fake->parseFailed = true;
        v->session()->onRowsBuilt(1, v->generation() - 1, fake);  // an older request
        v->session()->onRowsBuilt(0, v->generation(), fake);      // another file
        v->session()->onRowsBuilt(1, v->generation(), nullptr);   // no file
        QCOMPARE(v->session()->rowsFor(1), held);
        QVERIFY(held->note.isEmpty());
        // File 0 was shown earlier and its rows may still be in memory; either way they must not
        // be the fake ones.
        QVERIFY(!v->session()->rowsFor(0) || v->session()->rowsFor(0)->note.isEmpty());
    }

    void destroyedWhileMaterializing()
    {
        GitRepo repo;
        // A big file so the worker is still busy when the viewer goes.
        repo.write("big.txt", numberedLines(200000, "line"));
        repo.commitAll("big");
        QByteArray big = numberedLines(200000, "line");
        big.replace("line 7\n", "line seven\n");
        repo.write("big.txt", big);
        repo.commitAll("change");
        const QString path = repo.writeScratch("big.patch", repo.git({"format-patch", "--stdout", "HEAD~1"}));
        // Taken before the viewer exists, so that its threads count as extra ones at the end.
        const int before = threadCount();
        ViewerHarness h(path);
        QVERIFY(h.load());
        // Commands from the successful load are expected; from here on each one recorded would be
        // a late one.
        h.clearCommands();
        // Must be fetched before destroyViewer(), as the session is reached through the viewer. A
        // weak pointer lets the test watch the task without prolonging its life.
        const std::weak_ptr<const TaskState> rows = h.viewer()->session()->rowsTask();
        h.destroyViewer();
        // Nothing arrives once the rows job has let go of its task and what
        // it may have queued has been reached.
        QVERIFY(test::waitForTaskEnd(rows));
        QVERIFY(test::drainQueuedCalls());
        QVERIFY(h.commands.isEmpty());
        // Threads may take a moment to finish after the task is released, so the count is polled.
        // Fewer than before is fine too, as unrelated ones may have ended.
        QVERIFY(waitUntil([&] { return threadCount() <= before; }, 20000));
    }

    void destroyedWhileScanning()
    {
        GitRepo repo;
        repo.write("big.txt", numberedLines(300000, "line"));
        repo.commitAll("big");
        // With --root the only commit is written in full, so the patch holds all 300000 lines and
        // gives the scan real work.
        const QString path = repo.writeScratch("big.patch", repo.git({"format-patch", "--stdout", "--root", "HEAD"}));
        const int before = threadCount();
        // How far the scan gets before the viewer goes differs from run to run, so several rounds
        // cover more of the possible moments.
        for (int i = 0; i < 5; ++i) {
            ViewerHarness h(path);
            h.window()->show();
            QMetaObject::invokeMethod(&h, [] {}, Qt::QueuedConnection);
            // Calls the viewer directly, because h.load() would wait for the result and leave no
            // scan to interrupt.
            h.viewer()->load(nullptr, nullptr);
            const std::weak_ptr<const TaskState> scan = h.viewer()->session()->scanTask();
            h.destroyViewer();
            QVERIFY(test::waitForTaskEnd(scan));
            QVERIFY(test::drainQueuedCalls());
            // Other commands are allowed; what must not arrive is word that the load succeeded.
            for (const SentCommand& c : h.commands)
                QVERIFY(c.type != LoadState || c.data.toInt() != Loaded);
        }
        QVERIFY(waitUntil([&] { return threadCount() <= before; }, 20000));
    }

    void failedScanReportsOnce_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray("empty") << QStringLiteral("This file is empty");
        QTest::newRow("diff -c") << QByteArray("context") << QStringLiteral("Context diffs (diff -c) are not supported");
        QTest::newRow("no diff") << QByteArray("prose") << QStringLiteral("This file does not contain a unified diff");
    }
    void failedScanReportsOnce()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("refused.patch");
        // Stays empty for the "empty" kind, which has no branch below and so writes a file of zero
        // bytes.
        QByteArray bytes;
        if (kind == "context") {
            QVERIFY(test::writeFile(dir.filePath("old/a.txt"), "1\n2\n3\n"));
            QVERIFY(test::writeFile(dir.filePath("new/a.txt"), "1\ntwo\n3\n"));
            bytes = test::runProcess("diff", {"-rc", "old", "new"}, dir.path()).out;
            // Makes sure diff really wrote the context format, with *** before the old name,
            // before the viewer is blamed for its answer.
            QVERIFY(bytes.startsWith("diff -rc old/a.txt new/a.txt\n*** old/a.txt"));
        } else if (kind == "prose") {
            bytes = "Notes for the release.\nNothing here is a patch.\n";
        }
        QVERIFY(test::writeFile(path, bytes));
        ViewerHarness h(path);
        // True even though the file is refused: it says the load came to an end, and loadState()
        // says how.
        QVERIFY(h.load());
        // Whatever the refusal queued has run by then.
        QVERIFY(test::drainQueuedCalls());
        // The refusal's sentence first, so the host can show it with its
        // own fallback; then the one load state.
        QCOMPARE(h.commands.size(), 2);
        QCOMPARE(h.commands.at(0).type, int(Message));
        QCOMPARE(h.commands.at(0).data.toString(), message);
        QCOMPARE(h.commands.at(1).type, int(LoadState));
        QCOMPARE(h.loadState(), int(LoadFailed));
        // A refused file has nothing to report, so the request must go unanswered. The queue is
        // drained once more to catch an answer sent late.
        h.viewer()->requestInfo();
        QVERIFY(test::drainQueuedCalls());
        for (const SentCommand& c : h.commands)
            QVERIFY(c.type != InfoList);
    }
};

// The widgets live in this process, so the full application object is needed.
QTEST_MAIN(TestLoadFlow)
#include "test_loadflow.moc"
