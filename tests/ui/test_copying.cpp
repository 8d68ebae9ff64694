// Copying rows, hunks, paths and file sections, in both layouts, and the
// section copy's cap and file-changed check.

#include "fixtures.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "diffview/diffrowmodel.h"
#include "filetree/filetree.h"
#include "viewer/filesession.h"
#include "viewer/quillmere.h"
#include "viewer/sectioncopy.h"
#include "scan/scanjob.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;

namespace {

// Loads patches into a viewer, copies from it and checks the clipboard text, mostly with the
// message that goes with it; one test calls the section copy directly. initTestCase builds a
// two-commit repository whose patch several tests load, while the tests of big, edited or coloured
// sections write their own input. init resets the settings before each test, so a test that wants
// another layout sets it before building its viewer. The clipboard is shared by the tests, so some
// put a known text there first.
QString clipboard()
{
    return QGuiApplication::clipboard()->text();
}

// Asks the file tree for a section copy, as its context menu does.
void copySection(Quillmere* v, int file)
{
    emit v->findChild<FileTree*>()->copySectionRequested(file);
}

// Opens the diff list's context menu at `pos` and chooses `entry`.
void chooseFromDiffMenu(DiffListView* list, const QPoint& pos, const QString& entry)
{
    // Queued before the signal is emitted, because a menu that runs its own event loop would hold
    // up the emit until it closes; the timer then fires inside that loop. The entry is captured by
    // value, so the callback does not depend on the caller's string.
    QTimer::singleShot(50, [entry] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions()) {
            if (a->text() == entry) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // With no matching entry the menu is closed rather than left waiting, and the caller's own
        // checks then show that nothing was copied.
        menu->close();
    });
    emit list->customContextMenuRequested(pos);
}

}  // namespace

class TestCopying : public QObject {
    Q_OBJECT
    GitRepo m_repo;
    // Path of the second commit's patch alone: one hunk in f.txt that turns "two" into "TWO" and
    // adds "five".
    QString m_patch;

    // Selects the display rows for which `pick` holds.
    static void selectRows(DiffListView* list, const std::function<bool(const DisplayRow&)>& pick)
    {
        auto* model = static_cast<DiffRowModel*>(list->model());
        // The Select flag below only adds rows, so a second call in the same test would otherwise
        // keep the rows of the first.
        list->selectionModel()->clearSelection();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (pick(model->displayRows().at(r)))
                list->selectionModel()->select(model->index(r, 0), QItemSelectionModel::Select);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        m_repo.write("f.txt", "one\ntwo\nthree\nfour\n");
        m_repo.commitAll("Initial");
        m_repo.write("f.txt", "one\nTWO\nthree\nfour\nfive");  // no final newline
        m_repo.commitAll("Change");
        m_patch = m_repo.writeScratch("c.patch", m_repo.git({"format-patch", "--stdout", "HEAD~1"}));
    }

    void init() { useTemporarySettings({}); }

    void copyPathWithoutSelection()
    {
        ViewerHarness h(m_patch);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        // A known text, so that a copy that does nothing cannot pass on what an earlier test left
        // behind.
        QGuiApplication::clipboard()->setText("before");
        h.viewer()->copy();
        QCOMPARE(clipboard(), QStringLiteral("f.txt"));
        QCOMPARE(h.messages(), QStringList{"Copied path"});
    }

    void selectionUnifiedAndPrefixes()
    {
        ViewerHarness h(m_patch);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* list = h.viewer()->findChild<DiffListView*>();
        const FileRows& f = *h.viewer()->session()->rowsFor(0);
        // Takes the hunk header and the old-side rows "two" and "three". "TWO" stays out because
        // the match is case-sensitive, so the expected text has a gap where the added line stood,
        // and its lines carry no "-" or space prefix.
        selectRows(list, [&](const DisplayRow& d) {
            return d.kind == DisplayRowKind::HunkHeader
                || (d.leftRow >= 0 && f.rows.at(d.leftRow).text.startsWith('t'));
        });
        h.viewer()->copy();
        QCOMPARE(clipboard(), QStringLiteral("@@ -1,4 +1,5 @@\ntwo\nthree"));
        QCOMPARE(h.messages().last(), QStringLiteral("Copied selection"));
    }

    void splitPairCopiesBothSides()
    {
        // Replaces the empty settings from init, and must come before the viewer is built; the
        // next test's init clears it again.
        useTemporarySettings("[%General]\nViewMode=split\n");
        ViewerHarness h(m_patch, QSize(1600, 800));
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        QVERIFY(h.viewer()->isSplit());
        auto* list = h.viewer()->findChild<DiffListView*>();
        // A context line has the same row on both sides, so asking for different rows leaves just
        // the changed pair. Its two sides are joined by a tab.
        selectRows(list, [](const DisplayRow& d) { return d.kind == DisplayRowKind::Pair && d.leftRow != d.rightRow; });
        h.viewer()->copy();
        QCOMPARE(clipboard(), QStringLiteral("two\tTWO"));
        // An added line alone copies alone.
        selectRows(list, [](const DisplayRow& d) { return d.kind == DisplayRowKind::Single && d.leftRow < 0; });
        h.viewer()->copy();
        QCOMPARE(clipboard(), QStringLiteral("five"));
    }

    void sectionCapAndChangedFile()
    {
        // A section of 5 MiB: one added file of long lines.
        GitRepo repo;
        QByteArray big;
        const QByteArray line(1023, 'x');
        // Each pass adds 1024 bytes, so the loop stops after 5120 lines at exactly 5 MiB; the "+"
        // before each line in the diff makes the section larger still.
        while (big.size() < 5 * 1024 * 1024)
            big += line + '\n';
        repo.write("big.txt", big);
        repo.commitAll("big");
        // With --root, HEAD means the whole history up to it; without it, format-patch would take
        // HEAD as the starting point and write nothing.
        const QString path = repo.writeScratch("big.patch", repo.git({"format-patch", "--stdout", "--root", "HEAD"}));
        ViewerHarness h(path);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        const FileRows& f = *h.viewer()->session()->rowsFor(0);
        QVERIFY(f.sectionEnd - f.sectionStart > 4 * 1024 * 1024);
        copySection(h.viewer(), 0);
        QCOMPARE(h.messages().last(), QStringLiteral("Copied the first 4 MB of the file section"));
        // The text is plain ASCII, so the character count equals the byte count of the cap.
        QCOMPARE(clipboard().size(), 4 * 1024 * 1024);
        QVERIFY(clipboard().startsWith("diff --git a/big.txt b/big.txt\n"));

        // Edited on disk after the scan: a sentence, and the clipboard stays.
        QGuiApplication::clipboard()->setText("kept");
        {
            // One byte added at the end leaves the section's own bytes as they were, yet the copy
            // must be refused. The inner block closes the file, so the byte is on disk before the
            // copy is asked for.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Append));
            file.write("\n");
        }
        copySection(h.viewer(), 0);
        QCOMPARE(h.messages().last(),
                 QStringLiteral("This file changed after it was scanned. Reopen the preview to reload it."));
        QCOMPARE(clipboard(), QStringLiteral("kept"));
        // Deleted: it cannot be read.
        QVERIFY(QFile::remove(path));
        copySection(h.viewer(), 0);
        QCOMPARE(h.messages().last(), QStringLiteral("The file could not be read"));
        QCOMPARE(clipboard(), QStringLiteral("kept"));
    }

    // A patch rewritten in place whose stamp the scan of the new bytes
    // took (as within one tick of the change time's clock): the lines read
    // are compared with the scan's, and only the new scan's are the file's.
    void sectionCopyComparesTheLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("lines.patch");
        const QByteArray section = "--- a/x\n+++ b/x\n@@ -1,2 +1,2 @@\n-one\n+One\n two\n";
        QVERIFY(test::writeFile(path, section));
        const std::shared_ptr<ScanOutcome> first = runScan(path, nullptr);
        QByteArray other = section;
        // replace() edits the array in place, so "other" holds the new bytes for the comparison
        // below. "+One" and "+Two" are equally long, which leaves the file's size and the
        // section's offsets unchanged.
        QVERIFY(test::writeFile(path, other.replace("+One", "+Two")));
        const std::shared_ptr<ScanOutcome> again = runScan(path, nullptr);
        QCOMPARE(first->files.size(), 1);
        QCOMPARE(again->files.size(), 1);
        QVERIFY(first->files.at(0).contentDigest != again->files.at(0).contentDigest);

        const SectionCopy own = copyOfSection(path, *again, again->files.at(0), QString());
        QVERIFY(own.copied);
        QCOMPARE(own.text, QString::fromLatin1(other));
        // The scan passed in matches the file on disk and just the file entry is from the older
        // scan, so only the difference in the lines can give it away.
        const SectionCopy old = copyOfSection(path, *again, first->files.at(0), QString());
        QVERIFY(!old.copied);
        QVERIFY(old.text.isEmpty());
        QCOMPARE(old.message, QString::fromLatin1(kFileChangedMessage));
    }

    void sectionOfExactlyFourMiB()
    {
        // A hand-made unified diff whose only section is exactly 4 MiB.
        QTemporaryDir dir;
        QByteArray patch = "--- a/x\n+++ b/x\n";
        const QByteArray line = "+" + QByteArray(1022, 'y') + "\n";
        const int lines = 4096 - 1;
        QByteArray body;
        for (int i = 0; i < lines; ++i)
            body += line;
        // Built before the last line because its own length counts towards the total; it announces
        // one line more than the loop wrote.
        QByteArray header = "@@ -0,0 +1," + QByteArray::number(lines + 1) + " @@\n";
        const qsizetype rest = 4 * 1024 * 1024 - patch.size() - header.size() - body.size();
        body += "+" + QByteArray(rest - 2, 'z') + "\n";
        patch += header + body;
        QCOMPARE(patch.size(), 4 * 1024 * 1024);
        QFile f(dir.filePath("exact.patch"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(patch);
        f.close();
        ViewerHarness h(dir.filePath("exact.patch"));
        QVERIFY(h.load());
        QCOMPARE(h.loadState(), int(Loaded));
        copySection(h.viewer(), 0);
        // The cap is inclusive: a section of exactly 4 MiB is copied whole, without the message
        // about the first 4 MB.
        QCOMPARE(h.messages().last(), QStringLiteral("Copied file section"));
        QCOMPARE(clipboard().size(), 4 * 1024 * 1024);
    }

    // A section of output coloured by git is copied as the same section
    // without colours: the plain diff's text, byte for byte.
    void colouredSectionWithoutColours()
    {
        const QByteArray plain = m_repo.git({"diff", "HEAD~1", "HEAD"});
        // Colour has to be forced, since git leaves it out by default when its output is not a
        // terminal.
        const QByteArray coloured = m_repo.git({"diff", "--color=always", "HEAD~1", "HEAD"});
        // Without escape codes in the input, the comparison at the end would prove nothing about
        // removing them.
        QVERIFY(coloured.contains('\x1b'));
        ViewerHarness h(m_repo.writeScratch("coloured.patch", coloured));
        QVERIFY(h.load());
        QCOMPARE(h.loadState(), int(Loaded));
        copySection(h.viewer(), 0);
        QCOMPARE(h.messages().last(), QStringLiteral("Copied file section"));
        QCOMPARE(clipboard(), QString::fromUtf8(plain));
    }

    void hunkWithNoNewlineMarker()
    {
        ViewerHarness h(m_patch);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* list = h.viewer()->findChild<DiffListView*>();
        list->setCurrentIndex(list->model()->index(1, 0));
        // Clearing the selection keeps the current index, so the hunk has to be found from the
        // current row and not from selected rows.
        list->selectionModel()->clearSelection();
        // Opened over another row, the menu still copies the current row's hunk.
        chooseFromDiffMenu(list, QPoint(5, 5), QStringLiteral("Copy hunk"));
        QCOMPARE(h.messages().last(), QStringLiteral("Copied hunk"));
        // Unlike a copied selection, a hunk keeps its prefixes and the no-newline line, so it
        // still reads as a diff.
        QCOMPARE(clipboard(), QStringLiteral("@@ -1,4 +1,5 @@\n one\n-two\n+TWO\n three\n four\n+five\n\\ No newline at end of file"));
    }
};

QTEST_MAIN(TestCopying)
#include "test_copying.moc"
