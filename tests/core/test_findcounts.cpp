// The find bar's match counts on the tree's rows, on a patch made by git:
// each file's count is what the search counted and what git's own diff of
// that file holds; each folder's the sum of the files below it that the
// filter keeps, made again from scratch after every batch and every filter.

#include "document/findcounts.h"
#include "document/pathtree.h"
#include "fixtures.h"
#include "hunkwords.h"
#include "search/findjob.h"

#include <QTest>

#include <map>

using namespace patch;
using patch::test::GitRepo;

namespace {

// Occurrences of `word` in the rows of git's own diff of one file.
std::int64_t gitCount(const GitRepo& repo, const QString& path, const QByteArray& word)
{
    return test::hunkLineOccurrences(repo.git({"diff", "HEAD~1", "HEAD", "--", path}), word);
}

// What every row should show, made from scratch: a file's own count, a
// folder's or a commit's the sum over the kept files below it.
std::vector<std::int64_t> expectedSums(const PathTree& tree, const std::map<int, std::int64_t>& perFile)
{
    std::vector<std::int64_t> sums(std::size_t(tree.nodeCount()), 0);
    for (int n = 0; n < tree.nodeCount(); ++n) {
        const int file = tree.fileOf(n);
        if (file < 0)
            continue;
        const auto it = perFile.find(file);
        const std::int64_t count = it == perFile.end() ? 0 : it->second;
        sums[std::size_t(n)] = count;
        if (!tree.isVisible(n))
            continue;
        for (int up = tree.parentOf(n); up >= 0; up = tree.parentOf(up))
            sums[std::size_t(up)] += count;
    }
    return sums;
}

bool sameAsExpected(const FindCounts& counts, const PathTree& tree, const std::map<int, std::int64_t>& perFile)
{
    const std::vector<std::int64_t> sums = expectedSums(tree, perFile);
    for (int n = 0; n < tree.nodeCount(); ++n) {
        if (counts.ofNode(n) != sums[std::size_t(n)]) {
            qWarning("node %d (%s): %lld, expected %lld", n, qPrintable(tree.pathOf(n)),
                     static_cast<long long>(counts.ofNode(n)), static_cast<long long>(sums[std::size_t(n)]));
            return false;
        }
    }
    return true;
}

}  // namespace

class TestFindCounts : public QObject {
    Q_OBJECT
    GitRepo m_repo;
    QString m_patch;
    const QStringList m_paths{"src/core/a.c", "src/core/b.c", "src/ui/c.c", "docs/guide.md", "top.txt",
                              "src/core/deep/d.c"};

private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        QByteArray before;
        for (int i = 0; i < 60; ++i)
            before += "line " + QByteArray::number(i) + "\n";
        for (const QString& p : m_paths)
            QVERIFY(m_repo.write(p, before));
        QVERIFY(m_repo.commitAll("Initial"));
        // A different number of needles in each file, some on context lines.
        for (int f = 0; f < m_paths.size(); ++f) {
            QByteArray after;
            for (int i = 0; i < 60; ++i) {
                after += "line " + QByteArray::number(i);
                if (i % (f + 3) == 0)
                    after += " needle";
                if (i == 30 && f % 2 == 0)
                    after += " needle needle";
                after += "\n";
            }
            QVERIFY(m_repo.write(m_paths[f], after));
        }
        QVERIFY(m_repo.commitAll("Needles"));
        m_patch = m_repo.writeScratch("needles.patch", m_repo.git({"diff", "HEAD~1", "HEAD"}));
    }

    void foldersSumTheirKeptFiles()
    {
        const ScanOutcome outcome = test::scanFile(m_patch);
        QCOMPARE(outcome.files.size(), m_paths.size());
        PathTree tree;
        tree.build(&outcome);
        FindCounts counts;
        QVERIFY(!counts.counting());
        QCOMPARE(counts.ofNode(0), std::int64_t(-1));
        counts.start(tree);
        QVERIFY(counts.counting());
        std::map<int, std::int64_t> perFile;
        QVERIFY(sameAsExpected(counts, tree, perFile));  // all 0 before any batch

        // The engine's batches, added as the bar adds them.
        std::vector<FindBatch> batches;
        runFind(makeFindJob(m_patch, outcome, FindQuery(QStringLiteral("needle"), {})), nullptr,
                [&](FindBatch&& b) { batches.push_back(std::move(b)); });
        for (const FindBatch& batch : batches) {
            for (const FindFileCount& c : batch.counts) {
                counts.add(c.file, c.count);
                if (c.file >= 0)
                    perFile[c.file] += c.count;
            }
            QVERIFY(sameAsExpected(counts, tree, perFile));
        }
        // Each file's count is what git's diff of it holds.
        for (int f = 0; f < outcome.files.size(); ++f) {
            const QString path = outcome.files[f].newPath();
            QCOMPARE(counts.ofFile(f), gitCount(m_repo, path, "needle"));
            QVERIFY2(counts.ofFile(f) > 0, qPrintable(path));
        }
        // A folder's sum follows the filter.
        for (const char* filter : {"src", "core", "c.c", "guide", "nothing here", ""}) {
            tree.setFilter(QString::fromLatin1(filter));
            counts.refilter();
            QVERIFY2(sameAsExpected(counts, tree, perFile), filter);
        }
        // A file the tree has no row for, and nothing, add nothing.
        counts.add(-1, 5);
        counts.add(int(outcome.files.size()), 5);
        counts.add(0, 0);
        QVERIFY(sameAsExpected(counts, tree, perFile));

        counts.stop();
        for (int n = 0; n < tree.nodeCount(); ++n)
            QCOMPARE(counts.ofNode(n), std::int64_t(-1));
        // Started again: from none.
        counts.start(tree);
        QVERIFY(sameAsExpected(counts, tree, {}));
    }

    void aSeriesCountsUnderItsCommits()
    {
        // Two mailed commits: each commit row sums its own files.
        GitRepo repo;
        QVERIFY(repo.isValid());
        QVERIFY(repo.write("a.txt", "one\n"));
        QVERIFY(repo.write("b.txt", "two\n"));
        QVERIFY(repo.commitAll("Initial"));
        QVERIFY(repo.write("a.txt", "one needle\n"));
        QVERIFY(repo.commitAll("First"));
        QVERIFY(repo.write("b.txt", "two needle needle\n"));
        QVERIFY(repo.write("a.txt", "one needle needle needle\n"));
        QVERIFY(repo.commitAll("Second"));
        const QString series = repo.writeScratch("series.mbox", repo.git({"format-patch", "--stdout", "HEAD~2"}));
        const ScanOutcome outcome = test::scanFile(series);
        QCOMPARE(outcome.commits.size(), 2);
        PathTree tree;
        tree.build(&outcome);
        FindCounts counts;
        counts.start(tree);
        std::map<int, std::int64_t> perFile;
        runFind(makeFindJob(series, outcome, FindQuery(QStringLiteral("needle"), {})), nullptr,
                [&](FindBatch&& b) {
                    for (const FindFileCount& c : b.counts) {
                        counts.add(c.file, c.count);
                        if (c.file >= 0)
                            perFile[c.file] += c.count;
                    }
                });
        QVERIFY(sameAsExpected(counts, tree, perFile));
        std::vector<std::int64_t> commitSums;
        for (int n = 0; n < tree.nodeCount(); ++n)
            if (tree.kindOf(n) == PathNodeKind::CommitNode)
                commitSums.push_back(counts.ofNode(n));
        // "one needle" against "one": 1; then "one needle" against the
        // three, and "two needle needle": 4 + 2.
        QCOMPARE(commitSums, (std::vector<std::int64_t>{1, 6}));
    }
};

QTEST_MAIN(TestFindCounts)
#include "test_findcounts.moc"
