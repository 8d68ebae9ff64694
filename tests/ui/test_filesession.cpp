// The load session without any widget: the scan's outcome and its failure,
// rows for the file asked for last, superseded and stopped jobs, and the
// rows of the three files requested last. Patches are made by git.

#include "fixtures.h"
#include "jobends.h"

#include "viewer/filesession.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace patch;
using patch::test::GitRepo;

namespace {

// Five files, each with one changed line, as a patch beside the repository.
QString fivePatch(GitRepo& repo)
{
    for (int i = 0; i < 5; ++i)
        repo.write(QStringLiteral("f%1.txt").arg(i), QByteArray("one\ntwo\nthree\n"));
    repo.commitAll(QStringLiteral("base"));
    for (int i = 0; i < 5; ++i)
        repo.write(QStringLiteral("f%1.txt").arg(i), QByteArray("one\nTWO\nthree\n"));
    const QString patch = repo.scratch(QStringLiteral("five.patch"));
    patch::test::writeFile(patch, repo.git({QStringLiteral("diff")}));
    return patch;
}

bool hasRows(const FileSession& s, int i)
{
    const std::shared_ptr<const FileRows> rows = s.rowsFor(i);
    return rows && !rows->rows.isEmpty();
}

}  // namespace

class TestFileSession : public QObject {
    Q_OBJECT
private slots:
    void loadsAndBuildsRows()
    {
        GitRepo repo;
        QVERIFY(repo.isValid());
        FileSession session;
        QSignalSpy loaded(&session, &FileSession::loaded);
        QSignalSpy ready(&session, &FileSession::fileReady);
        QVERIFY(session.startScan(fivePatch(repo)));
        QVERIFY(session.hasScanJob());
        QVERIFY(loaded.wait(10000));
        QVERIFY(!session.hasScanJob());
        QCOMPARE(session.outcome()->files.size(), 5);
        QVERIFY(session.takePathTree());  // built by the scan's worker
        QVERIFY(!session.takePathTree());  // once

        QVERIFY(session.needsRows(2));
        QCOMPARE(session.requestRows(2), FileSession::RowsRequest::Started);
        QVERIFY(ready.wait(10000));
        QCOMPARE(ready.last().at(0).toInt(), 2);
        QVERIFY(!session.hasRowsJob());
        const std::shared_ptr<const FileRows> rows = session.rowsFor(2);
        QVERIFY(rows);
        QCOMPARE(rows->rows.size(), 4);
        QCOMPARE(rows->rows.at(2).text, QStringLiteral("TWO"));
        QCOMPARE(session.encodingOf(2), QStringLiteral("UTF-8"));
        // Held rows are not built again.
        QVERIFY(!session.needsRows(2));
        QCOMPARE(session.requestRows(2), FileSession::RowsRequest::Held);
    }

    // The outcome's sentence goes with the failure; nothing is loaded.
    void failedScanSaysWhy()
    {
        GitRepo repo;
        const QString path = repo.scratch(QStringLiteral("missing.patch"));
        FileSession session;
        QSignalSpy loaded(&session, &FileSession::loaded);
        QSignalSpy failed(&session, &FileSession::failed);
        QVERIFY(session.startScan(path));
        QVERIFY(failed.wait(10000));
        QVERIFY(!failed.last().at(0).toString().isEmpty());
        QCOMPARE(loaded.count(), 0);
        QVERIFY(!session.outcome());
        QVERIFY(!session.startScan(QString()));
    }

    // Only the result of the current request counts.
    void staleAndStoppedResultsDropped()
    {
        GitRepo repo;
        FileSession session;
        QSignalSpy loaded(&session, &FileSession::loaded);
        QSignalSpy ready(&session, &FileSession::fileReady);
        QVERIFY(session.startScan(fivePatch(repo)));
        QVERIFY(loaded.wait(10000));
        QCOMPARE(session.requestRows(0), FileSession::RowsRequest::Started);
        const std::weak_ptr<const TaskState> first = session.rowsTask();
        QCOMPARE(session.requestRows(1), FileSession::RowsRequest::Started);  // stops the first
        QVERIFY(ready.wait(10000));
        QVERIFY(test::waitForTaskEnd(first));
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.last().at(0).toInt(), 1);
        QVERIFY(!session.rowsFor(0));

        auto fake = std::make_shared<FileRows>();
        fake->note = QStringLiteral("stale");
        const std::shared_ptr<const FileRows> held = session.rowsFor(1);
        session.onRowsBuilt(1, session.generation() - 1, fake);  // an older request
        session.onRowsBuilt(0, session.generation(), fake);      // another file
        session.onRowsBuilt(1, session.generation(), nullptr);   // no rows
        QCOMPARE(session.rowsFor(1), held);
        QVERIFY(!session.rowsFor(0));
        QCOMPARE(ready.count(), 1);

        // A stopped job delivers nothing.
        QCOMPARE(session.requestRows(3), FileSession::RowsRequest::Started);
        const std::weak_ptr<const TaskState> stopped = session.rowsTask();
        session.stop();
        QVERIFY(test::waitForTaskEnd(stopped));
        QCOMPARE(ready.count(), 1);
        QVERIFY(!session.rowsFor(3));
    }

    // Rows of the three files requested last stay; older ones are let go
    // and built again when asked for.
    void keepsThreeFilesRows()
    {
        GitRepo repo;
        FileSession session;
        QSignalSpy loaded(&session, &FileSession::loaded);
        QSignalSpy ready(&session, &FileSession::fileReady);
        QVERIFY(session.startScan(fivePatch(repo)));
        QVERIFY(loaded.wait(10000));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(session.requestRows(i), FileSession::RowsRequest::Started);
            QVERIFY(ready.wait(10000));
        }
        QCOMPARE(session.recentFiles(), (QList<int>{1, 2, 3}));
        QVERIFY(!session.rowsFor(0));
        QVERIFY(hasRows(session, 1) && hasRows(session, 2) && hasRows(session, 3));
        QVERIFY(session.needsRows(0));
        QCOMPARE(session.encodingOf(0), QStringLiteral("UTF-8"));  // kept for copying its section
        // Asking again moves a file to the end.
        QCOMPARE(session.requestRows(1), FileSession::RowsRequest::Held);
        QCOMPARE(session.recentFiles(), (QList<int>{2, 3, 1}));
    }

    // A file with nothing to build is held at once; without a patch path
    // nothing can be read.
    void nothingToBuild()
    {
        GitRepo repo;
        repo.write(QStringLiteral("a.bin"), QByteArray("\0\1\2", 3));
        repo.commitAll(QStringLiteral("base"));
        repo.write(QStringLiteral("a.bin"), QByteArray("\0\1\3", 3));
        const QString patch = repo.scratch(QStringLiteral("binary.patch"));
        patch::test::writeFile(patch, repo.git({QStringLiteral("diff")}));
        FileSession session;
        QSignalSpy loaded(&session, &FileSession::loaded);
        QVERIFY(session.startScan(patch));
        QVERIFY(loaded.wait(10000));
        QVERIFY(session.outcome()->files.at(0).binary);
        QVERIFY(!session.needsRows(0));
        QCOMPARE(session.requestRows(0), FileSession::RowsRequest::Held);
        QVERIFY(!session.hasRowsJob());
        QVERIFY(!session.needsRows(-1));
        QVERIFY(!session.needsRows(5));
    }

    // A reload's outcome replaces the old one whole: the old is alive while
    // `reloaded` runs, the rows held and the rows job in flight go with it,
    // and a rows result of the old outcome is never taken.
    void reloadReplacesTheStateWhole()
    {
        GitRepo repo;
        FileSession session;
        QSignalSpy loaded(&session, &FileSession::loaded);
        QSignalSpy ready(&session, &FileSession::fileReady);
        const QString patch = fivePatch(repo);
        QVERIFY(session.startScan(patch));
        QVERIFY(loaded.wait(10000));
        QVERIFY(session.takePathTree());
        QCOMPARE(session.requestRows(0), FileSession::RowsRequest::Started);
        QVERIFY(ready.wait(10000));
        QVERIFY(hasRows(session, 0));

        // Another version: two files only.
        repo.git({QStringLiteral("checkout"), QStringLiteral("f2.txt"), QStringLiteral("f3.txt"),
                  QStringLiteral("f4.txt")});
        QVERIFY(test::writeFile(patch, repo.git({QStringLiteral("diff")})));
        const ScanOutcome* old = session.outcome();
        int filesOfPrevious = -1;
        int filesSeenInSignal = -1;
        connect(&session, &FileSession::reloaded, this, [&](const ScanOutcome* previous) {
            QCOMPARE(previous, old);
            filesOfPrevious = int(previous->files.size());  // still alive here
            filesSeenInSignal = int(session.outcome()->files.size());
        });
        QSignalSpy reloaded(&session, &FileSession::reloaded);
        QVERIFY(session.startReload());
        QVERIFY(session.isReloading());
        // A rows job of the old outcome still running when the reload lands.
        QCOMPARE(session.requestRows(1), FileSession::RowsRequest::Started);
        const std::weak_ptr<const TaskState> oldRows = session.rowsTask();
        const int oldGeneration = session.generation();
        QVERIFY(reloaded.wait(10000));
        QCOMPARE(filesOfPrevious, 5);
        QCOMPARE(filesSeenInSignal, 2);
        QVERIFY(!session.isReloading());
        QVERIFY(session.generation() > oldGeneration);
        QVERIFY(!session.hasRowsJob());
        QVERIFY(session.recentFiles().isEmpty());
        QVERIFY(!session.rowsFor(0));
        QVERIFY(test::waitForTaskEnd(oldRows));
        QVERIFY(!session.rowsFor(1));
        // Whenever the old job's rows come, they are not taken.
        auto late = std::make_shared<FileRows>();
        late->note = QStringLiteral("of the old outcome");
        session.onRowsBuilt(1, oldGeneration, late);
        QVERIFY(!session.rowsFor(1));
        // The tree the reload's worker built is of the new outcome.
        const std::shared_ptr<PathTree> tree = session.takePathTree();
        QVERIFY(tree);
        QCOMPARE(tree->outcome(), session.outcome());
        QCOMPARE(session.totals().changed, 2);

        // A reload that finds the file empty or fails leaves everything as it was.
        const ScanOutcome* shown = session.outcome();
        QSignalSpy refused(&session, &FileSession::reloadFailed);
        QVERIFY(test::writeFile(patch, QByteArray()));
        QVERIFY(session.startReload());
        QVERIFY(refused.wait(10000));
        QCOMPARE(refused.last().at(0).toString(), QStringLiteral("This file is empty"));
        QVERIFY(QFile::remove(patch));
        QVERIFY(session.startReload());
        QVERIFY(refused.wait(10000));
        QCOMPARE(refused.last().at(0).toString(), QStringLiteral("The file could not be opened"));
        QCOMPARE(session.outcome(), shown);
        QCOMPARE(reloaded.count(), 1);

        // A stopped reload delivers nothing.
        QVERIFY(test::writeFile(patch, repo.git({QStringLiteral("diff")})));
        QVERIFY(session.startReload());
        const std::weak_ptr<const TaskState> stopped = session.reloadTask();
        session.stopReload();
        QVERIFY(!session.isReloading());
        QVERIFY(test::waitForTaskEnd(stopped));
        QCOMPARE(reloaded.count(), 1);
        QCOMPARE(refused.count(), 2);
        QCOMPARE(session.outcome(), shown);
    }
};

QTEST_GUILESS_MAIN(TestFileSession)
#include "test_filesession.moc"
