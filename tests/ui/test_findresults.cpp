// The find bar's results in a viewer on a patch made by git: the tree's
// rows show the counts the bar counted (and git's diff of each file
// holds), folders the sum of their files; the shown file's matches are
// marked where its rows hold the word and painted in the list, the current
// one in its own shade, in the unified and the split layout; closing the
// bar takes both away, and a search stopped by closing delivers nothing.

#include "fixtures.h"
#include "hunkwords.h"
#include "jobends.h"
#include "pixels.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "diffview/diffpane.h"
#include "diffview/diffrowmodel.h"
#include "document/pathtree.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetreemodel.h"
#include "search/findjob.h"
#include "theme/changeshades.h"
#include "viewer/findbar.h"
#include "viewer/quillmere.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;

namespace {

// Occurrences of `word` in the rows of git's own diff of one file.
std::int64_t gitCount(const GitRepo& repo, const QString& path, const QByteArray& word)
{
    return test::hunkLineOccurrences(repo.git({"diff", "HEAD~1", "HEAD", "--", path}), word);
}

// Thirty numbered lines, "needle" after the numbers in `withNeedle`.
QByteArray needlesAt(std::initializer_list<int> withNeedle)
{
    QByteArrayList lines;
    for (int i = 1; i <= 30; ++i)
        lines << "line " + QByteArray::number(i) + (std::count(withNeedle.begin(), withNeedle.end(), i) ? " needle" : "");
    return lines.join('\n') + '\n';
}

// Every row of the tree's model, parents before children.
QModelIndexList allRows(const QAbstractItemModel* model, const QModelIndex& parent = {})
{
    QModelIndexList rows;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        rows << i << allRows(model, i);
    }
    return rows;
}

qint64 countShown(const QModelIndex& row)
{
    return row.data(FileTreeModel::FindCountRole).toLongLong();
}

struct Viewer {
    explicit Viewer(const QString& patch) : h(patch, QSize(1200, 700)) {}
    ViewerHarness h;
    FindBar* bar = nullptr;
    DiffListView* list = nullptr;
    DiffPane* pane = nullptr;
    FileTreeModel* tree = nullptr;

    bool open()
    {
        h.window()->show();
        if (!QTest::qWaitForWindowExposed(h.window()) || !h.load() || !h.waitForRows())
            return false;
        list = h.viewer()->findChild<DiffListView*>();
        pane = h.viewer()->findChild<DiffPane*>();
        tree = h.viewer()->findChild<FileTreeModel*>();
        if (!list || !pane || !tree)
            return false;
        list->setFocus(Qt::OtherFocusReason);
        if (!waitUntil([this] { return list->hasFocus(); }))
            return false;
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        bar = h.viewer()->findChild<FindBar*>();
        return bar && bar->isOpen();
    }

    bool find(const char* text)
    {
        QSignalSpy finished(bar, &FindBar::searchFinished);
        bar->box()->selectAll();
        QTest::keyClicks(bar->box(), QString::fromLatin1(text));
        return finished.wait(20000) || !finished.isEmpty();
    }

    QImage rows() const { return list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

}  // namespace

class TestFindResults : public QObject {
    Q_OBJECT
    GitRepo m_repo;
    QString m_patch;
    GitRepo m_bigRepo;
    QString m_bigPatch;

private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        // In the tree's order: a/one (1 match), b/two (2), c/none (0),
        // d/e/three (3, one of them on a context line).
        const QStringList paths{"a/one.txt", "b/two.txt", "c/none.txt", "d/e/three.txt"};
        for (const QString& p : paths)
            QVERIFY(m_repo.write(p, p.startsWith('d') ? needlesAt({11}) : needlesAt({})));
        QVERIFY(m_repo.commitAll("Initial"));
        QVERIFY(m_repo.write("a/one.txt", needlesAt({5})));
        QVERIFY(m_repo.write("b/two.txt", needlesAt({5, 7})));
        QVERIFY(m_repo.write("c/none.txt", needlesAt({}).replace("line 7\n", "line seven\n")));
        QVERIFY(m_repo.write("d/e/three.txt", needlesAt({10, 11, 12})));
        QVERIFY(m_repo.commitAll("Needles"));
        m_patch = m_repo.writeScratch("needles.patch", m_repo.git({"diff", "HEAD~1", "HEAD"}));

        // Enough that a search is still running when the bar closes, on
        // most machines; the check holds either way.
        QVERIFY(m_bigRepo.isValid());
        auto everyFileSays = [this](const char* word) {
            bool written = true;
            for (int f = 0; f < 200; ++f)
                written = written && m_bigRepo.write(QStringLiteral("f%1.txt").arg(f), test::numberedLines(400, word));
            return written && m_bigRepo.commitAll(QString::fromLatin1(word));
        };
        QVERIFY(everyFileSays("needle"));
        QVERIFY(everyFileSays("needles"));
        m_bigPatch = m_bigRepo.writeScratch("big.patch", m_bigRepo.git({"diff", "HEAD~1", "HEAD"}));
    }

    void init() { useTemporarySettings({}); }

    void treeShowsTheBarsCounts()
    {
        const ScanOutcome outcome = test::scanFile(m_patch);
        Viewer v(m_patch);
        QVERIFY(v.open());
        // Open and nothing searched yet: every row counts none.
        for (const QModelIndex& row : allRows(v.tree))
            QCOMPARE(countShown(row), qint64(0));
        QVERIFY(v.find("needle"));
        QCOMPARE(v.bar->total(), std::int64_t(6));
        const std::vector<std::int64_t>& counts = v.bar->fileCounts();
        int fileRows = 0;
        for (const QModelIndex& row : allRows(v.tree)) {
            const QVariant file = row.data(FileTreeModel::FileIndexRole);
            if (file.isValid()) {
                const int f = file.toInt();
                QCOMPARE(countShown(row), qint64(counts[std::size_t(f)]));
                QCOMPARE(countShown(row), qint64(gitCount(m_repo, outcome.files[f].newPath(), "needle")));
                ++fileRows;
                continue;
            }
            // A folder: the sum of the files below it.
            qint64 sum = 0;
            for (const QModelIndex& below : allRows(v.tree, row))
                if (below.data(FileTreeModel::FileIndexRole).isValid())
                    sum += countShown(below);
            QCOMPARE(countShown(row), sum);
        }
        QCOMPARE(fileRows, 4);
        // The file "d/e/three.txt" under two folders: both sum it.
        QCOMPARE(gitCount(m_repo, QStringLiteral("d/e/three.txt"), "needle"), std::int64_t(3));

        // Closed: no row shows a count; opened again: the same counts.
        QTest::keyClick(v.bar->box(), Qt::Key_Escape);
        QVERIFY(!v.bar->isOpen());
        for (const QModelIndex& row : allRows(v.tree))
            QCOMPARE(countShown(row), qint64(-1));
        QTest::keyClick(v.list, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(v.bar->isOpen());
        for (const QModelIndex& row : allRows(v.tree)) {
            const QVariant file = row.data(FileTreeModel::FileIndexRole);
            if (file.isValid())
                QCOMPARE(countShown(row), qint64(counts[std::size_t(file.toInt())]));
        }
    }

    void theFilterKeepsTheFoldersSums()
    {
        Viewer v(m_patch);
        QVERIFY(v.open());
        QVERIFY(v.find("needle"));
        auto* box = v.h.viewer()->findChild<FileFilterBox*>();
        QVERIFY(box);
        QLineEdit* filter = box->edit();
        filter->setText(QStringLiteral("two"));
        // The filter applies after its pause; the tree then shows b/two.txt alone.
        QVERIFY(waitUntil([&v] { return allRows(v.tree).size() == 2; }));
        const QModelIndexList rows = allRows(v.tree);
        QCOMPARE(countShown(rows[0]), qint64(2));  // the folder b
        QCOMPARE(countShown(rows[1]), qint64(2));
    }

    void marksAreWhereTheWordIs_data()
    {
        QTest::addColumn<bool>("split");
        QTest::newRow("unified") << false;
        QTest::newRow("split") << true;
    }

    void marksAreWhereTheWordIs()
    {
        QFETCH(bool, split);
        useTemporarySettings(split ? QByteArray("[%General]\nViewMode=split\n") : QByteArray());
        Viewer v(m_patch);
        QVERIFY(v.open());
        QCOMPARE(v.h.viewer()->isSplit(), split);
        QVERIFY(v.find("needle"));
        // To the third match: the second of b/two.txt, whose two matches
        // show, the second current.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(v.list, Qt::Key_F3);
        QVERIFY(v.h.waitForRows());
        QVERIFY(test::drainQueuedCalls());
        const FindMarks& marks = v.pane->findMarks();
        QVERIFY(!marks.empty());
        QCOMPARE(marks.spans->size(), std::size_t(2));
        QCOMPARE(marks.current, 1);
        const FileRows* rows = v.pane->model()->file();
        QVERIFY(rows);
        for (const FoundSpan& s : *marks.spans) {
            QVERIFY(s.row >= 0 && s.row < rows->rows.size());
            QCOMPARE(rows->rows[s.row].text.mid(s.start, s.length), QStringLiteral("needle"));
        }
        // Painted: both shades in the list. The current row is selected,
        // and its match keeps its shade there.
        const bool dark = v.h.viewer()->isDark();
        QVERIFY(waitUntil([&] { return test::pixelsOf(v.rows(), foundMatch(true, dark)) > 0; }));
        QVERIFY(test::pixelsOf(v.rows(), foundMatch(false, dark)) > 0);

        // Closed: nothing marked, nothing painted.
        QTest::keyClick(v.list, Qt::Key_Escape);
        QVERIFY(!v.bar->isOpen());
        QVERIFY(v.pane->findMarks().empty());
        const QImage closed = v.rows();
        QCOMPARE(test::pixelsOf(closed, foundMatch(true, dark)), 0);
        QCOMPARE(test::pixelsOf(closed, foundMatch(false, dark)), 0);
    }

    void aNewQueryTakesTheOldMarksAway()
    {
        Viewer v(m_patch);
        QVERIFY(v.open());
        QVERIFY(v.find("needle"));
        QTest::keyClick(v.list, Qt::Key_F3);
        QVERIFY(v.h.waitForRows());
        QVERIFY(!v.pane->findMarks().empty());
        // A word found nowhere: the old matches go when its search starts
        // (until then they are those the count still shows).
        QSignalSpy cleared(v.bar, &FindBar::resultsCleared);
        QSignalSpy finished(v.bar, &FindBar::searchFinished);
        QTest::keyClick(v.bar->box(), Qt::Key_Q);
        QVERIFY(cleared.wait(20000) || !cleared.isEmpty());
        QVERIFY(v.pane->findMarks().empty());
        QVERIFY(finished.wait(20000) || !finished.isEmpty());
        QVERIFY(v.pane->findMarks().empty());
        for (const QModelIndex& row : allRows(v.tree))
            QCOMPARE(countShown(row), qint64(0));
    }

    void pastTheKeptBoundTheTreeStillCounts()
    {
        // 1,200,000 matches in one file, three in another: the search keeps
        // a million; the tree shows every file's whole count.
        GitRepo repo;
        QVERIFY(repo.isValid());
        QByteArray before, after;
        for (int i = 0; i < 12; ++i) {
            before += "xxxxxxxxxx\n";
            after += QByteArray(100000, 'a') + '\n';
        }
        QVERIFY(repo.write("big.txt", before));
        QVERIFY(repo.write("small.txt", "x\n"));
        QVERIFY(repo.commitAll("Initial"));
        QVERIFY(repo.write("big.txt", after));
        QVERIFY(repo.write("small.txt", "a a a\n"));
        QVERIFY(repo.commitAll("Letters"));
        const QString patch = repo.writeScratch("letters.patch", repo.git({"diff", "HEAD~1", "HEAD"}));
        const ScanOutcome outcome = test::scanFile(patch);
        Viewer v(patch);
        QVERIFY(v.open());
        QVERIFY(v.find("a"));
        QVERIFY(v.bar->countText().contains(QLatin1String("1,000,000+")));
        std::size_t kept = 0;
        for (const QModelIndex& row : allRows(v.tree)) {
            const QVariant file = row.data(FileTreeModel::FileIndexRole);
            if (!file.isValid())
                continue;
            const int f = file.toInt();
            QCOMPARE(countShown(row), qint64(gitCount(repo, outcome.files[f].newPath(), "a")));
            kept += v.bar->keptMatchesOf(f).size();
        }
        QCOMPARE(gitCount(repo, QStringLiteral("big.txt"), "a"), std::int64_t(1200000));
        QVERIFY(kept <= std::size_t(kMaxKeptMatches));
        // Held as the batches brought them: a quarter over the matches'
        // own bytes at most.
        QVERIFY(v.bar->keptBytes() >= kept * sizeof(FindMatch));
        QVERIFY(v.bar->keptBytes() <= kept * sizeof(FindMatch) * 5 / 4);
        // The shown file's marks are its kept matches, on rows it has.
        QTest::keyClick(v.list, Qt::Key_F3);
        QVERIFY(v.h.waitForRows());
        const FindMarks& marks = v.pane->findMarks();
        QVERIFY(!marks.empty());
        const FileRows* rows = v.pane->model()->file();
        QVERIFY(rows);
        for (const FoundSpan& s : *marks.spans)
            QVERIFY(s.row >= 0 && s.row < rows->rows.size() && s.start + s.length <= rows->rows[s.row].text.size());
        QVERIFY(test::drainQueuedCalls());
        QVERIFY(test::pixelsOf(v.rows(), foundMatch(true, v.h.viewer()->isDark())) > 0);
    }

    void theBarKeepsWhatTheSearchFinds()
    {
        // Hundreds of batches, taken a turn at a time and counted once a
        // frame: the bar ends with every match the search itself reports,
        // file by file, each in row order.
        const ScanOutcome outcome = test::scanFile(m_bigPatch);
        std::vector<std::int64_t> counts(std::size_t(outcome.files.size()), 0);
        std::vector<std::vector<FindMatch>> matches(counts.size());
        int batches = 0;
        runFind(makeFindJob(m_bigPatch, outcome, FindQuery(QStringLiteral("e"), {})), nullptr, [&](FindBatch&& b) {
            ++batches;
            for (const FindFileCount& c : b.counts)
                counts[std::size_t(c.file)] += c.count;
            for (const FindMatch& m : b.matches)
                matches[std::size_t(m.file)].push_back(m);
        });
        QVERIFY(batches > 2);
        Viewer v(m_bigPatch);
        QVERIFY(v.open());
        QVERIFY(v.find("e"));
        QCOMPARE(v.bar->fileCounts(), counts);
        const auto same = [](const FindMatch& a, const FindMatch& b) {
            return a.file == b.file && a.commit == b.commit && a.hunk == b.hunk && a.row == b.row
                && a.start == b.start && a.length == b.length;
        };
        std::size_t kept = 0;
        for (std::size_t f = 0; f < matches.size(); ++f) {
            const KeptMatches got = v.bar->keptMatchesOf(int(f));
            QCOMPARE(got.size(), matches[f].size());
            QVERIFY(std::equal(got.begin(), got.end(), matches[f].begin(), same));
            kept += got.size();
        }
        QVERIFY(kept > 0);
        // And the tree counts the same, file by file.
        for (const QModelIndex& row : allRows(v.tree)) {
            const QVariant file = row.data(FileTreeModel::FileIndexRole);
            if (file.isValid())
                QCOMPARE(countShown(row), qint64(counts[std::size_t(file.toInt())]));
        }
    }

    void aSearchStoppedByClosingDeliversNothing()
    {
        Viewer v(m_bigPatch);
        QVERIFY(v.open());
        QTest::keyClicks(v.bar->box(), QStringLiteral("needle"));
        v.bar->searchNow();
        const std::weak_ptr<const TaskState> task = v.bar->searchTask();
        QVERIFY(!task.expired());
        QTest::keyClick(v.bar->box(), Qt::Key_Escape);
        QVERIFY(!v.bar->isOpen());
        QSignalSpy counted(v.bar, &FindBar::countsAdded);
        // The job's end: whatever it posted has run or been dropped.
        QVERIFY(test::waitForTaskEnd(task));
        QCOMPARE(counted.size(), 0);
        for (const QModelIndex& row : allRows(v.tree))
            QCOMPARE(countShown(row), qint64(-1));
        QVERIFY(v.pane->findMarks().empty());
        QCOMPARE(test::pixelsOf(v.rows(), foundMatch(false, v.h.viewer()->isDark())), 0);

        // Opened again, the bar searches again: it counts every match, and
        // so does the tree.
        QSignalSpy finished(v.bar, &FindBar::searchFinished);
        v.list->setFocus(Qt::OtherFocusReason);
        QVERIFY(waitUntil([&v] { return v.list->hasFocus(); }));
        QTest::keyClick(v.list, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(v.bar->isOpen());
        QVERIFY(finished.wait(20000) || !finished.isEmpty());
        const ScanOutcome outcome = test::scanFile(m_bigPatch);
        std::int64_t expected = 0;
        runFind(makeFindJob(m_bigPatch, outcome, FindQuery(QStringLiteral("needle"), {})), nullptr,
                [&expected](FindBatch&& b) {
                    for (const FindFileCount& c : b.counts)
                        expected += c.count;
                });
        QCOMPARE(v.bar->total(), expected);
        qint64 inTree = 0;
        for (const QModelIndex& row : allRows(v.tree))
            if (row.data(FileTreeModel::FileIndexRole).isValid())
                inTree += countShown(row);
        QCOMPARE(inTree, qint64(expected));
    }
};

QTEST_MAIN(TestFindResults)
#include "test_findresults.moc"
