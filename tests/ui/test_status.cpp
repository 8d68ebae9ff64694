// What the diff pane shows for each state of the selected file.

#include "fixtures.h"
#include "jobends.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "diffview/diffrowmodel.h"
#include "filetree/filetree.h"
#include "platform/thread.h"
#include "viewer/filesession.h"
#include "viewer/quillmere.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;

namespace {

// Loads patches made by real git commits into a viewer and checks whether the diff pane shows its
// row list or a message in its place. Most tests wait for the first file's rows, disturb
// something, then select the second file, whose rows are only built at that point. The message
// label is recognised by its word wrap and top-left alignment, so a change to either in the viewer
// makes this helper return null. It tests the hidden flag rather than visibility, which would also
// depend on the parent windows.
QLabel* visibleStatus(Quillmere* v)
{
    for (QLabel* l : v->findChildren<QLabel*>()) {
        if (!l->isHidden() && l->wordWrap() && l->alignment() == (Qt::AlignLeft | Qt::AlignTop))
            return l;
    }
    return nullptr;
}

// A one-commit patch that changes two small files.
QString twoFilePatch(GitRepo& repo, const QString& name)
{
    repo.write("a.txt", "1\n");
    repo.write("b.txt", "1\n");
    repo.commitAll("one");
    repo.write("a.txt", "2\n");
    repo.write("b.txt", "2\n");
    repo.commitAll("two");
    // Only the second commit is written out, so each file has one removed and one added line. In
    // the patch a.txt is file 0 and b.txt is file 1.
    return repo.writeScratch(name, repo.git({"format-patch", "--stdout", "HEAD~1"}));
}

}  // namespace

// Each test builds its own repository and viewer; the only state they share is process-wide,
// namely the settings and the thread failure switch.
class TestStatus : public QObject {
    Q_OBJECT
private slots:
    void init() { useTemporarySettings({}); }

    void binaryFile()
    {
        GitRepo repo;
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end. That zero byte is also what makes git treat the file as binary.
        repo.write("x.bin", QByteArray("\0\1\2", 3));
        repo.commitAll("bin");
        // The repository has a single commit with no parent. Without --root, git would take HEAD
        // as the starting point and write no patch.
        ViewerHarness h(repo.writeScratch("b.patch", repo.git({"format-patch", "--stdout", "--root", "HEAD"})));
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        QLabel* status = visibleStatus(h.viewer());
        QVERIFY(status);
        QVERIFY2(status->text().startsWith("Binary"), qPrintable(status->text()));
        QVERIFY(h.viewer()->findChild<DiffListView*>()->isHidden());
    }

    void changedBeforeMaterializing()
    {
        GitRepo repo;
        const QString path = twoFilePatch(repo, "c.patch");
        ViewerHarness h(path);
        QVERIFY(h.load());
        // The first file is finished before the patch is touched, so the error below can only come
        // from selecting the second.
        QVERIFY(h.waitForRows());
        {
            // The inner block closes the file, so the added text is on disk before the selection.
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write("trailing text\n");
        }
        h.viewer()->selectFile(1);
        QVERIFY(h.waitForRows());
        QLabel* status = visibleStatus(h.viewer());
        QVERIFY(status);
        QCOMPARE(status->text(),
                 QStringLiteral("Parse error · This file changed after it was scanned. Reopen the preview to reload it."));
    }

    // The patch replaced after the scan by one of the same size and time
    // whose second file says something else, as each tool leaves it: the
    // rows job and the section copy refuse it; untouched, both go on.
    void replacedKeepingSizeAndTime_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("untouched") << "none";
        QTest::newRow("mv") << "mv";
        QTest::newRow("cp -p") << "cp";
        QTest::newRow("tar x") << "tar";
    }

    void replacedKeepingSizeAndTime()
    {
        QFETCH(QString, tool);
        GitRepo repo;
        const QString path = twoFilePatch(repo, "r.patch");
        const QByteArray scanned = test::readFile(path);
        ViewerHarness h(path);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());

        QByteArray other = scanned;
        // The last match belongs to b.txt, the second file. The match begins at the line break, so
        // the digit is two places on; swapping 2 for 3 keeps the size.
        const qsizetype second = other.lastIndexOf("\n+2\n");
        QVERIFY(second > 0);
        other[second + 2] = '3';
        const QString otherDir = repo.scratch("other");
        const QString otherPath = otherDir + "/r.patch";
        QVERIFY(test::writeFile(otherPath, other));
        const auto run = [](const QString& program, const QStringList& arguments) {
            return test::runProcess(program, arguments).exitCode == 0;
        };
        // Gives the altered copy the scanned file's modification time, which the tools below then
        // carry over.
        QVERIFY(run("touch", {"-r", path, otherPath}));
        const QFileInfo before(path);
        if (tool == "mv") {
            QVERIFY(run("mv", {otherPath, path}));
        } else if (tool == "cp") {
            // cp writes into the existing file, while mv within one file system puts another file
            // under the name; the change has to be noticed in both cases.
            QVERIFY(run("cp", {"-p", otherPath, path}));
        } else if (tool == "tar") {
            const QString archive = repo.scratch("other.tar");
            // Stored under its bare name, so that unpacking in the patch's directory replaces the
            // patch itself.
            QVERIFY(run("tar", {"-cf", archive, "-C", otherDir, "r.patch"}));
            QVERIFY(run("tar", {"-xf", archive, "-C", QFileInfo(path).absolutePath()}));
        }
        const QFileInfo after(path);
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.lastModified(), before.lastModified());
        // Proves the set-up: the content differs for every tool and is the same only in the
        // untouched row.
        QCOMPARE(test::readFile(path) == scanned, tool == "none");

        h.viewer()->selectFile(1);
        QVERIFY(h.waitForRows());
        const std::shared_ptr<const FileRows> rows = h.viewer()->session()->rowsFor(1);
        QVERIFY(rows);
        QLabel* status = visibleStatus(h.viewer());
        // Sent straight from the tree, in place of a user's menu choice. The copy reads the patch
        // for itself, so it needs its own check besides the rows.
        emit h.viewer()->findChild<FileTree*>()->copySectionRequested(1);
        if (tool == "none") {
            QCOMPARE(rows->rows.size(), 2);
            QVERIFY(!rows->parseFailed);
            QCOMPARE(h.messages().last(), QStringLiteral("Copied file section"));
            return;
        }
        // A refused file still gets a rows object, but an empty one; the null check above does not
        // tell the two cases apart.
        QVERIFY(rows->rows.isEmpty());
        QVERIFY(status);
        QCOMPARE(status->text(),
                 QStringLiteral("Parse error · This file changed after it was scanned. Reopen the preview to reload it."));
        QCOMPARE(h.messages().last(),
                 QStringLiteral("This file changed after it was scanned. Reopen the preview to reload it."));
    }

    void workerFailsToStart()
    {
        GitRepo repo;
        ViewerHarness h(twoFilePatch(repo, "w.patch"));
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        // This switch affects the whole process, so it is on for the one call only. It goes off
        // before any check, because a failing check leaves the function at once and would keep it
        // on for later tests.
        platform::setThreadCreationFailsForTesting(true);
        h.viewer()->selectFile(1);
        platform::setThreadCreationFailsForTesting(false);
        QLabel* status = visibleStatus(h.viewer());
        QVERIFY(status);
        QCOMPARE(status->text(), QStringLiteral("Unable to start the parse worker"));
        QVERIFY(h.viewer()->findChild<DiffListView*>()->isHidden());
        // The file header names the file that could not be shown, and its
        // place among the files.
        QStringList headers;
        // All matching labels are collected, so the comparison fails for a second header as well
        // as for a missing one.
        for (QLabel* l : h.viewer()->findChildren<QLabel*>()) {
            if (l->text().startsWith("M  "))
                headers << l->text();
        }
        // The place counts from 1, so file index 1 of two reads "2 / 2".
        QCOMPARE(headers, QStringList{"M  b.txt  \u00B7  2 / 2"});
    }

    void rapidSwitchingEndsOnLastFile()
    {
        GitRepo repo;
        const QByteArray big = test::numberedLines(20000, "row");
        repo.write("one.txt", big);
        repo.write("two.txt", big);
        repo.commitAll("one");
        // One file changes at its end and the other at its start, so their rows differ and a
        // mix-up would show.
        repo.write("one.txt", big + "x\n");
        repo.write("two.txt", "y\n" + big);
        repo.commitAll("two");
        ViewerHarness h(repo.writeScratch("r.patch", repo.git({"format-patch", "--stdout", "HEAD~1"})));
        QVERIFY(h.load());
        // The loop ends with i = 24, which is file 0, so the selection after it is a real switch
        // and not a repeat.
        for (int i = 0; i < 25; ++i)
            h.viewer()->selectFile(i % 2);
        h.viewer()->selectFile(1);
        QVERIFY(h.waitForRows());
        QVERIFY(test::drainQueuedCalls());  // a superseded job's delivery, if any, has been dropped
        auto* list = h.viewer()->findChild<DiffListView*>();
        QVERIFY(!list->isHidden());
        QCOMPARE(h.viewer()->currentFile(), 1);
        const auto* model = static_cast<DiffRowModel*>(list->model());
        // Compares addresses, not content: the list must show the very object the session holds
        // for file 1.
        QCOMPARE(model->file(), h.viewer()->session()->rowsFor(1).get());
        QCOMPARE(visibleStatus(h.viewer()), nullptr);
    }
};

QTEST_MAIN(TestStatus)
#include "test_status.moc"
