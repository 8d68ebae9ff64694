// The viewer following its patch on disk. Every change is made by another
// process (a shell or python) while the viewer runs; every wait ends on a
// notice or a state, never on a fixed time. The quiet period and the
// longest wait are shortened through PatchWatch::setTimingForTesting.

#include "fixtures.h"
#include "jobends.h"
#include "viewerharness.h"

#include "diffview/diffpane.h"
#include "diffview/difflistview.h"
#include "diffview/diffrowmodel.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "header/statsbar.h"
#include "materialize/filerows.h"
#include "settings/settings.h"
#include "viewer/filesession.h"
#include "viewer/findbar.h"
#include "viewer/followflow.h"
#include "viewer/patchwatch.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;
using patch::test::runProcess;

namespace {

// `count` numbered lines with the word "needle" on the lines listed.
QByteArray linesWith(int count, std::initializer_list<int> needles)
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += (std::find(needles.begin(), needles.end(), i) != needles.end() ? "needle " : "line ")
            + QByteArray::number(i) + '\n';
    return out;
}

// Runs `script` in a shell, another process, with $P the patch and the
// other variables given; true when it exited 0.
bool shell(const QString& script, const QStringList& vars)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (int i = 0; i + 1 < vars.size(); i += 2)
        env.insert(vars.at(i), vars.at(i + 1));
    const test::ProcessResult r = runProcess(QStringLiteral("sh"), {QStringLiteral("-c"), script}, QString(), env);
    if (r.exitCode != 0)
        qWarning("%s: %s", qPrintable(script), r.err.constData());
    return r.started && r.exitCode == 0;
}

int indexOfPath(const ScanOutcome* o, const QString& path)
{
    for (int i = 0; o && i < o->files.size(); ++i)
        if (o->files.at(i).displayPath() == path)
            return i;
    return -1;
}

QString currentPath(Quillmere* v)
{
    const DiffFile* f = v->session()->file(v->currentFile());
    return f ? f->displayPath() : QString();
}

int countOf(const QStringList& list, const QString& text)
{
    return int(list.count(text));
}

// The rows shown for the current file, once its job has ended.
std::shared_ptr<const FileRows> shownRows(ViewerHarness& h)
{
    if (!h.waitForRows())
        return {};
    return h.viewer()->session()->rowsFor(h.viewer()->currentFile());
}

// A viewer on a patch of its own folder, loaded, its first file's rows in:
// a copy of `source`, or a link to it.
struct Shown {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<ViewerHarness> h;

    bool open(const QString& source, bool asLink = false)
    {
        path = dir.filePath(QStringLiteral("shown.patch"));
        if (!(asLink ? QFile::link(source, path) : QFile::copy(source, path)))
            return false;
        h = std::make_unique<ViewerHarness>(path);
        if (!h->load() || !h->waitForRows())
            return false;
        h->clearCommands();
        return true;
    }
    Quillmere* viewer() const { return h->viewer(); }
    bool noticed(const QString& notice) const
    {
        return waitUntil([this, notice] { return h->messages().contains(notice); });
    }
};

}  // namespace

class TestFollow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        QVERIFY(test::haveTool(QStringLiteral("python3")));
        // Five text files and a note; the second commit changes two lines
        // of each, far apart (a fold between them), the third changes c.txt
        // once more and adds a needle to it, and adds a file listed first.
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            m_repo.write(QString::fromLatin1(name), linesWith(40, {}));
        m_repo.write(QStringLiteral("notes.md"), "notes\n");
        QVERIFY(m_repo.commitAll(QStringLiteral("base")));
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            m_repo.write(QString::fromLatin1(name), linesWith(40, {5, 30}));
        m_repo.write(QStringLiteral("notes.md"), "notes, more\n");
        QVERIFY(m_repo.commitAll(QStringLiteral("needles")));
        m_repo.write(QStringLiteral("c.txt"), linesWith(40, {5, 12, 30}));
        m_repo.write(QStringLiteral("0.txt"), "new, listed first: every other file moves down one\n");
        QVERIFY(m_repo.commitAll(QStringLiteral("one more in c")));
        m_first = m_repo.writeScratch(QStringLiteral("first.patch"), m_repo.git({"diff", "-U25", "HEAD~2", "HEAD~1"}));
        m_second = m_repo.writeScratch(QStringLiteral("second.patch"), m_repo.git({"diff", "-U25", "HEAD~2", "HEAD"}));
        // A patch of other files: renamed away, nothing kept.
        m_other = m_repo.writeScratch(QStringLiteral("other.patch"),
                                      m_repo.git({"diff", "HEAD~2", "HEAD~1", "--", "notes.md"}));
        for (const QString& p : {m_first, m_second, m_other})
            QVERIFY(!test::scanFile(p).failed);  // and the scan in pieces agrees
    }

    void init()
    {
        useTemporarySettings({});
        PatchWatch::setTimingForTesting({50, 2000});
    }

    // A reload keeps the file, its row, the filter, the folds of a file
    // that kept its path and the find query; the host sees one load state.
    void reloadKeepsTheView()
    {
        const QString path = m_repo.scratch(QStringLiteral("kept.patch"));
        QVERIFY(QFile::copy(m_first, path));
        ViewerHarness h(path);
        QVERIFY(h.load());
        QCOMPARE(h.loadState(), int(Loaded));
        Quillmere* v = h.viewer();
        QVERIFY(v->follow()->watch().isFollowing());
        const ScanOutcome* before = v->outcome();
        auto* pane = v->findChild<DiffPane*>();
        auto* list = v->findChild<DiffListView*>();
        QVERIFY(pane && list);

        // A fold opened in d.txt.
        const int dBefore = indexOfPath(before, QStringLiteral("d.txt"));
        v->selectFile(dBefore);
        QVERIFY(shownRows(h));
        const DiffRowModel* model = pane->model();
        int fold = -1;
        for (int r = 0; r < model->rowCount() && fold < 0; ++r)
            if (model->isFold(r))
                fold = r;
        QVERIFY(fold >= 0);
        list->setCurrentIndex(model->index(fold, 0));
        QVERIFY(pane->expandCurrentFold());
        const QSet<std::uint64_t> openedInD = model->expandedKeys();
        QVERIFY(!openedInD.isEmpty());

        // c.txt shown, its fourth row current.
        v->selectFile(indexOfPath(before, QStringLiteral("c.txt")));
        QVERIFY(shownRows(h));
        list->setCurrentIndex(model->index(3, 0));
        const DiffPane::Place place = pane->place();
        QVERIFY(place.hasCurrent);

        // The filter keeps the text files; the find bar looks for needles.
        auto* box = v->findChild<FileFilterBox*>();
        QVERIFY(box);
        QLineEdit* filter = box->edit();
        auto* tree = v->findChild<FileTree*>();
        QVERIFY(filter && tree);
        filter->setText(QStringLiteral(".txt"));
        QVERIFY(waitUntil([tree] { return tree->matchCount() == 5; }));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        auto* bar = v->findChild<FindBar*>();
        QVERIFY(bar);
        QTest::keyClicks(bar->box(), QStringLiteral("needle"));
        QVERIFY(waitUntil([bar] { return !bar->isSearching() && bar->total() == 10; }));
        list->setFocus();

        // Another process writes the next version in place.
        h.clearCommands();
        QVERIFY(shell(QStringLiteral("cat \"$B\" > \"$P\""), {"P", path, "B", m_second}));
        QVERIFY(waitUntil([&h] { return h.messages().contains(QStringLiteral("Reloaded")); }));
        QCOMPARE(h.loadState(), 0);  // no load state after the first
        QCOMPARE(v->follow()->reloads(), 1);
        const ScanOutcome* after = v->outcome();
        QVERIFY(after != before);
        // What git itself counts in the patch now on disk.
        const QList<test::NumstatRow> numstat =
            test::parseNumstat(m_repo.git({"apply", "--numstat", m_second}));
        QCOMPARE(after->files.size(), numstat.size());
        for (const test::NumstatRow& row : numstat) {
            const DiffFile* f = v->session()->file(indexOfPath(after, row.path));
            QVERIFY2(f, qPrintable(row.path));
            QCOMPARE(f->added, row.added);
            QCOMPARE(f->removed, row.removed);
        }
        QCOMPARE(after->files.size(), 7);
        QCOMPARE(indexOfPath(after, QStringLiteral("d.txt")), dBefore + 1);
        const DiffFile* c = v->session()->file(indexOfPath(after, QStringLiteral("c.txt")));
        QVERIFY(c);
        QCOMPARE(c->added, 3);  // as git diff wrote it
        QCOMPARE(currentPath(v), QStringLiteral("c.txt"));
        QCOMPARE(filter->text(), QStringLiteral(".txt"));
        QCOMPARE(tree->matchCount(), 6);
        QCOMPARE(bar->box()->text(), QStringLiteral("needle"));
        QVERIFY(waitUntil([bar] { return !bar->isSearching() && bar->total() == 11; }));
        QVERIFY(shownRows(h));
        QVERIFY(waitUntil([pane, place] {
            const DiffPane::Place now = pane->place();
            return now.hasCurrent && now.current.hunkIndex == place.current.hunkIndex
                && now.current.offset == place.current.offset;
        }));
        const std::shared_ptr<const FileRows> rows = v->session()->rowsFor(v->currentFile());
        QVERIFY(rows && !rows->parseFailed);

        // d.txt kept its path and its fold.
        v->selectFile(indexOfPath(after, QStringLiteral("d.txt")));
        QVERIFY(shownRows(h));
        QCOMPARE(pane->model()->expandedKeys(), openedInD);
    }

    // A mailed series made again by git format-patch after its middle
    // commit changed: the file shown, a path the series changes in every
    // commit, stays that of the same commit.
    void seriesMadeAgain()
    {
        GitRepo repo;
        QVERIFY(repo.isValid());
        repo.write(QStringLiteral("a.txt"), linesWith(20, {}));
        repo.write(QStringLiteral("b.txt"), linesWith(20, {}));
        QVERIFY(repo.commitAll(QStringLiteral("base")));
        const QByteArray base = repo.git({"rev-parse", "HEAD"}).trimmed();
        auto commits = [&repo](bool changedMiddle) {
            repo.write(QStringLiteral("a.txt"), linesWith(20, {2}));
            repo.commitAll(QStringLiteral("first"));
            repo.write(QStringLiteral("a.txt"), linesWith(20, {2, 9}));
            repo.write(QStringLiteral("b.txt"), linesWith(20, {changedMiddle ? 4 : 3}));
            if (changedMiddle)
                repo.write(QStringLiteral("0.txt"), "added to the second commit\n");
            repo.commitAll(QStringLiteral("second"));
            repo.write(QStringLiteral("a.txt"), linesWith(20, {2, 9, 16}));
            repo.commitAll(QStringLiteral("third"));
        };
        commits(false);
        const QByteArray first = repo.git({"format-patch", "--stdout", QString::fromLatin1(base) + "..HEAD"});
        repo.git({"reset", "-q", "--hard", QString::fromLatin1(base)});
        commits(true);
        const QString again = repo.writeScratch(QStringLiteral("again.mbox"),
                                                repo.git({"format-patch", "--stdout", QString::fromLatin1(base) + "..HEAD"}));
        const QString firstPath = repo.writeScratch(QStringLiteral("first.mbox"), first);
        QCOMPARE(test::scanFile(firstPath).commits.size(), 3);
        QCOMPARE(test::scanFile(again).files.size(), 5);

        Shown s;
        QVERIFY(s.open(firstPath));
        Quillmere* v = s.viewer();
        int third = -1;
        for (int i = 0; i < v->outcome()->files.size(); ++i)
            if (v->outcome()->files.at(i).displayPath() == QLatin1String("a.txt"))
                third = i;
        QVERIFY(third >= 0);
        v->selectFile(third);
        QVERIFY(s.h->waitForRows());
        QVERIFY(shell(QStringLiteral("cat \"$B\" > \"$P\""), {"P", s.path, "B", again}));
        QVERIFY(s.noticed(QStringLiteral("Reloaded")));
        const DiffFile* shown = v->session()->file(v->currentFile());
        QVERIFY(shown);
        QCOMPARE(shown->displayPath(), QStringLiteral("a.txt"));
        QCOMPARE(shown->commitIndex, 2);
        QCOMPARE(v->currentFile(), third + 1);  // 0.txt came in before it
    }

    // Files keep their folds by display path and place among the files of
    // that path; a file whose path is gone keeps nothing.
    void filesKeptByPath_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<QList<int>>("expected");  // -1: none

        QTest::newRow("same list") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"} << QList<int>{0, 2}
                                   << QList<int>{0, 2};
        QTest::newRow("one removed before") << QStringList{"a", "b", "c"} << QStringList{"b", "c"}
                                            << QList<int>{0, 1, 2} << QList<int>{-1, 0, 1};
        QTest::newRow("series: a path once per commit")
            << QStringList{"x", "a", "x", "b", "x"} << QStringList{"x", "x", "b", "x"} << QList<int>{0, 2, 4}
            << QList<int>{0, 1, 3};
        QTest::newRow("fewer of the path than before")
            << QStringList{"x", "x", "x"} << QStringList{"x"} << QList<int>{0, 2} << QList<int>{0, -1};
        QTest::newRow("out of range asked") << QStringList{"a"} << QStringList{"a"} << QList<int>{-1, 5}
                                            << QList<int>{-1, -1};
    }

    void filesKeptByPath()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QList<int>, asked);
        QFETCH(QList<int>, expected);
        auto outcomeOf = [](const QStringList& paths) {
            ScanOutcome o;
            for (const QString& p : paths) {
                DiffFile f;
                f.setPaths(p, p, p);
                o.files.append(f);
            }
            return o;
        };
        const ScanOutcome b = outcomeOf(before);
        const ScanOutcome a = outcomeOf(after);
        const QHash<int, int> kept = patch::filesKeptByPath(b, a, asked);
        for (int i = 0; i < asked.size(); ++i)
            QCOMPARE(kept.value(asked.at(i), -1), expected.at(i));
    }

    // What another process does to the file, and what the viewer then shows.
    void badInput_data()
    {
        QTest::addColumn<bool>("link");     // the path is a link to the first patch
        QTest::addColumn<QString>("script");  // $P the path, $B and $O other patches
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("files");       // shown after it
        QTest::addColumn<QString>("rowsNote");  // of the old outcome's files; empty: reloaded

        const QString changed = QStringLiteral("This file changed after it was scanned.");
        const QString unopened = QStringLiteral("Not reloaded. The file could not be opened");
        const QString gone = QStringLiteral("The file could not be reopened");
        QTest::newRow("rewritten in place") << false << "cat \"$B\" > \"$P\"" << "Reloaded" << 7 << QString();
        QTest::newRow("replaced by a rename") << false << "cp \"$B\" \"$P.new\" && mv \"$P.new\" \"$P\""
                                              << "Reloaded" << 7 << QString();
        QTest::newRow("link swapped to another patch") << true << "ln -sfn \"$O\" \"$P\"" << "Reloaded" << 1
                                                       << QString();
        QTest::newRow("truncated to zero") << false << ": > \"$P\"" << "Not reloaded. This file is empty" << 6
                                           << changed;
        QTest::newRow("removed") << false << "rm \"$P\"" << unopened << 6 << gone;
        QTest::newRow("replaced by a FIFO") << false << "rm \"$P\" && mkfifo \"$P\"" << unopened << 6 << gone;
        QTest::newRow("replaced by a folder") << false << "rm \"$P\" && mkdir \"$P\"" << unopened << 6 << gone;
        QTest::newRow("grown past 128 MB") << false << "truncate -s 129M \"$P\""
                                           << "Not reloaded. This patch is larger than 128 MB" << 6 << changed;
    }

    void badInput()
    {
        QFETCH(bool, link);
        QFETCH(QString, script);
        QFETCH(QString, notice);
        QFETCH(QString, rowsNote);
        Shown s;
        QVERIFY(s.open(m_first, link));
        Quillmere* v = s.viewer();
        const ScanOutcome* before = v->outcome();
        const QString shown = currentPath(v);
        QVERIFY(shell(script, {"P", s.path, "B", m_second, "O", m_other}));
        QVERIFY2(s.noticed(notice), qPrintable(s.h->messages().join(QLatin1Char('|'))));
        QCOMPARE(s.h->loadState(), 0);
        QTEST(int(v->outcome()->files.size()), "files");
        if (rowsNote.isEmpty()) {
            QVERIFY(v->outcome() != before);
            QCOMPARE(v->follow()->reloads(), 1);
            // The same file where it is still there, else the first.
            QCOMPARE(currentPath(v), link ? QStringLiteral("notes.md") : shown);
            return;
        }
        // The old view stays, and no row is read from what is there now.
        QCOMPARE(v->outcome(), before);
        QCOMPARE(currentPath(v), shown);
        QCOMPARE(v->follow()->reloads(), 0);
        v->selectFile(indexOfPath(before, QStringLiteral("e.txt")));
        const std::shared_ptr<const FileRows> rows = shownRows(*s.h);
        QVERIFY(rows);
        QVERIFY(rows->rows.isEmpty());
        QVERIFY2(rows->note.startsWith(rowsNote), qPrintable(rows->note));
    }

    // Removed, then written again: the watch finds it in its folder.
    void backAfterRemoval()
    {
        Shown s;
        QVERIFY(s.open(m_first));
        QVERIFY(shell(QStringLiteral("rm \"$P\""), {"P", s.path}));
        QVERIFY(s.noticed(QStringLiteral("Not reloaded. The file could not be opened")));
        QVERIFY(shell(QStringLiteral("cp \"$B\" \"$P\""), {"P", s.path, "B", m_second}));
        QVERIFY(s.noticed(QStringLiteral("Reloaded")));
        QCOMPARE(s.viewer()->outcome()->files.size(), 7);
        QVERIFY(s.viewer()->follow()->watch().hasFileWatch());
    }

    // Written without pause: the view reloads when the longest wait has
    // passed and once the writing stops, no more, and ends on what was
    // written last.
    void rewrittenWithoutPause()
    {
        // The writing lasts 1.6 times the longest wait.
        PatchWatch::setTimingForTesting({300, 1000});
        Shown s;
        QVERIFY(s.open(m_first));
        Quillmere* v = s.viewer();
        const QString writer = QStringLiteral(
            "import sys, time\n"
            "a, b, last, path = [open(p, 'rb').read() for p in sys.argv[1:4]] + [sys.argv[4]]\n"
            "end = time.monotonic() + 1.6\n"
            "n = 0\n"
            "while time.monotonic() < end:\n"
            "    open(path, 'wb').write(a if n % 2 else b)\n"
            "    n += 1\n"
            "    time.sleep(0.01)\n"
            "open(path, 'wb').write(last)\n");
        const test::ProcessResult r = runProcess(QStringLiteral("python3"),
                                                 {QStringLiteral("-c"), writer, m_first, m_second, m_other, s.path});
        QCOMPARE(r.exitCode, 0);
        // The last version shows at the end.
        QVERIFY(waitUntil([v] { return v->outcome()->files.size() == 1 && !v->follow()->watch().isWaiting()
                                       && !v->session()->isReloading(); }));
        QVERIFY2(v->follow()->reloads() >= 1 && v->follow()->reloads() <= 2,
                 qPrintable(QString::number(v->follow()->reloads())));
        QCOMPARE(countOf(s.h->messages(), QStringLiteral("Reloaded")), v->follow()->reloads());
        QCOMPARE(s.h->loadState(), 0);
    }

    // With the setting off nothing follows; turning it on in the stats bar
    // reloads a patch that changed meanwhile, and stores the choice.
    void settingOff()
    {
        useTemporarySettings("[%General]\nFollowChanges=false\n");
        Shown s;
        QVERIFY(s.open(m_first));
        Quillmere* v = s.viewer();
        QVERIFY(!v->follow()->watch().isFollowing());
        const ScanOutcome* before = v->outcome();
        QVERIFY(shell(QStringLiteral("cat \"$B\" > \"$P\""), {"P", s.path, "B", m_second}));
        // The definite event: a file's rows job finds the patch changed.
        v->selectFile(indexOfPath(before, QStringLiteral("e.txt")));
        const std::shared_ptr<const FileRows> rows = shownRows(*s.h);
        QVERIFY(rows && rows->note.startsWith(QStringLiteral("This file changed after it was scanned.")));
        QVERIFY(!v->follow()->watch().isWaiting());
        QVERIFY(!v->session()->isReloading());
        QCOMPARE(v->outcome(), before);
        QVERIFY(!s.h->messages().contains(QStringLiteral("Reloaded")));

        auto* bar = v->findChild<StatsBar*>();
        QVERIFY(bar);
        emit bar->followChangesToggled(true);
        QVERIFY(Settings::instance().followChanges());
        QVERIFY(s.noticed(QStringLiteral("Reloaded")));
        QVERIFY(v->outcome() != before);
        QCOMPARE(currentPath(v), QStringLiteral("e.txt"));

        emit bar->followChangesToggled(false);
        QVERIFY(!Settings::instance().followChanges());
        QVERIFY(!v->follow()->watch().isFollowing());
    }

    // Turned off while a change waits to settle: it is never read.
    void turnedOffWhileWaiting()
    {
        PatchWatch::setTimingForTesting({60000, 60000});  // never settles within the test
        Shown s;
        QVERIFY(s.open(m_first));
        Quillmere* v = s.viewer();
        const ScanOutcome* before = v->outcome();
        QVERIFY(shell(QStringLiteral("cat \"$B\" > \"$P\""), {"P", s.path, "B", m_second}));
        QVERIFY(waitUntil([v] { return v->follow()->watch().isWaiting(); }));
        auto* bar = v->findChild<StatsBar*>();
        QVERIFY(bar);
        emit bar->followChangesToggled(false);
        QVERIFY(!v->follow()->watch().isWaiting());
        QVERIFY(!v->session()->isReloading());
        v->selectFile(indexOfPath(before, QStringLiteral("e.txt")));
        const std::shared_ptr<const FileRows> rows = shownRows(*s.h);
        QVERIFY(rows && rows->note.startsWith(QStringLiteral("This file changed after it was scanned.")));
        QCOMPARE(v->outcome(), before);
        QCOMPARE(v->follow()->reloads(), 0);
    }

private:
    GitRepo m_repo;
    QString m_first;
    QString m_second;
    QString m_other;
};

QTEST_MAIN(TestFollow)
#include "test_follow.moc"
