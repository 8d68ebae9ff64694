// The file tree's node list: directory rows, chain merging, commit rows,
// change-bar squares and the filter.

#include "document/pathtree.h"
#include "fixtures.h"
#include "treefixtures.h"

#include <QtTest>

using namespace patch;
using patch::test::changedFile;
using patch::test::commitOf;
using patch::test::onlyInEntry;
using patch::test::outcomeOf;

namespace {

// The reachable rows, one line each: kind letter, indentation by depth, name.
void dumpNode(const PathTree& tree, int n, int depth, QStringList& out)
{
    const PathTreeNode& node = tree.node(n);
    const char* kind = node.kind == PathNodeKind::DirectoryNode ? "D"
        : node.kind == PathNodeKind::CommitNode                ? "C"
                                                                : "F";
    out.append(QString(depth * 2, QLatin1Char(' ')) + QLatin1String(kind) + QLatin1Char(' ')
               + node.name);
    for (const int c : node.children) {
        QVERIFY2(c > n, "a child comes after its parent");
        QCOMPARE(tree.node(c).parent, n);
        dumpNode(tree, c, depth + 1, out);
    }
}

CommitInfo coverLetter(const QString& subject)
{
    CommitInfo c = commitOf(subject, {}, QString());
    c.coverLetter = true;
    return c;
}

QStringList dump(const PathTree& tree)
{
    QStringList out;
    for (const int n : tree.topLevelNodes())
        dumpNode(tree, n, 0, out);
    return out;
}

}  // namespace

class TestPathTree : public QObject {
    Q_OBJECT
private slots:
    void directories_data();
    void directories();
    void mergedChainKeepsFullPath();
    void commits_data();
    void commits();
    void coverLetterUnderFilter();
    void onlyInEntries();
    void squares_data();
    void squares();
    void squaresFromBuild();
    void filter_data();
    void filter();
    void filterFoldsLikeLowerCase();
    void filterNothingThenClear();
    void filterKeyUnchanged();
    void filterAfterRebuild();
    void tooltips_data();
    void tooltips();
    void lookupsOutOfRange();
    void nodesReadFromRecords();
};

void TestPathTree::directories_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("no files") << QStringList() << QStringList();
    QTest::newRow("top-level file") << QStringList{"README"} << QStringList{"F README"};
    QTest::newRow("directory returns after another")
        << QStringList{"a/x.txt", "b.txt", "a/y.txt"}
        << QStringList{"D a", "  F x.txt", "F b.txt", "D a", "  F y.txt"};
    QTest::newRow("chain merged")
        << QStringList{"src/lib/deep/x.txt", "src/lib/deep/y.txt"}
        << QStringList{"D src/lib/deep", "  F x.txt", "  F y.txt"};
    QTest::newRow("directory with one file stays")
        << QStringList{"docs/a.md"} << QStringList{"D docs", "  F a.md"};
    QTest::newRow("chain stops at a fork")
        << QStringList{"a/b/c/x", "a/b/y"}
        << QStringList{"D a/b", "  D c", "    F x", "  F y"};
    QTest::newRow("two branches under one root")
        << QStringList{"src/ui/w.cpp", "src/core/s.cpp"}
        << QStringList{"D src", "  D ui", "    F w.cpp", "  D core", "    F s.cpp"};
    QTest::newRow("same name, other case, is another directory")
        << QStringList{"Src/a", "src/b"} << QStringList{"D Src", "  F a", "D src", "  F b"};
    QTest::newRow("leading slash gives no empty directory")
        << QStringList{"/etc"} << QStringList{"F etc"};
    QTest::newRow("leading slash before a directory")
        << QStringList{"/etc/hosts"} << QStringList{"D /etc", "  F hosts"};
    QTest::newRow("doubled slash keeps the empty segment")
        << QStringList{"a//b/x"} << QStringList{"D a//b", "  F x"};
    QTest::newRow("directories of equal length differ")
        << QStringList{"ab/x", "cd/y"} << QStringList{"D ab", "  F x", "D cd", "  F y"};
    QTest::newRow("longer name is another directory")
        << QStringList{"src/ui/a", "src/uix/b"}
        << QStringList{"D src", "  D ui", "    F a", "  D uix", "    F b"};
    QTest::newRow("inner directory differs, outer shared")
        << QStringList{"a/bc/x", "a/de/y", "a/de/z"}
        << QStringList{"D a", "  D bc", "    F x", "  D de", "    F y", "    F z"};
    QTest::newRow("a file beside a deeper chain")
        << QStringList{"a/b/c/d/x", "a/b/y"}
        << QStringList{"D a/b", "  D c/d", "    F x", "  F y"};
    QTest::newRow("file named like the next directory")
        << QStringList{"a/b", "a/b/c"} << QStringList{"D a", "  F b", "  D b", "    F c"};
}

void TestPathTree::directories()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, rows);
    const ScanOutcome outcome = outcomeOf(paths);
    PathTree tree;
    tree.build(&outcome);
    QCOMPARE(dump(tree), rows);
    QCOMPARE(tree.fileCount(), paths.size());
    QCOMPARE(tree.matchCount(), paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        const int n = tree.nodeForFile(i);
        QVERIFY(n >= 0);
        QCOMPARE(tree.node(n).fileIndex, i);
        QCOMPARE(tree.node(n).path, paths.at(i));
    }
}

void TestPathTree::mergedChainKeepsFullPath()
{
    const ScanOutcome outcome = outcomeOf({"src/lib/deep/x.txt", "src/lib/deep/y.txt"});
    PathTree tree;
    tree.build(&outcome);
    const QList<int> top = tree.topLevelNodes();
    QCOMPARE(top.size(), 1);
    const PathTreeNode& dir = tree.node(top.front());
    QCOMPARE(dir.path, QStringLiteral("src/lib/deep"));
    // The absorbed src/lib and src/lib/deep nodes stay behind, childless.
    QCOMPARE(tree.nodeCount(), 5);
    int childless = 0;
    for (int n = 0; n < tree.nodeCount(); ++n) {
        if (tree.node(n).kind == PathNodeKind::DirectoryNode && tree.node(n).children.isEmpty())
            ++childless;
    }
    QCOMPARE(childless, 2);
}

void TestPathTree::commits_data()
{
    QTest::addColumn<QList<CommitInfo>>("commits");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("visibleFiles");

    // Files: 0 a/x.c, 1 a/y.c, 2 b.c, 3 c.c
    QTest::newRow("one commit shows no commit row")
        << QList<CommitInfo>{commitOf("[PATCH] one", {0, 1, 2, 3})}
        << QStringList{"D a", "  F x.c", "  F y.c", "F b.c", "F c.c"} << QList<int>{0, 1, 2, 3};
    QTest::newRow("two commits")
        << QList<CommitInfo>{commitOf("[PATCH 1/2] first", {0, 1}), commitOf("[PATCH 2/2] second", {2, 3})}
        << QStringList{"C first", "  D a", "    F x.c", "    F y.c", "C second", "  F b.c", "  F c.c"}
        << QList<int>{0, 1, 2, 3};
    QTest::newRow("commit without files gets no row")
        << QList<CommitInfo>{commitOf("first", {0, 1, 2, 3}), commitOf("empty", {})}
        << QStringList{"C first", "  D a", "    F x.c", "    F y.c", "  F b.c", "  F c.c"}
        << QList<int>{0, 1, 2, 3};
    QTest::newRow("files of no commit follow the commits")
        << QList<CommitInfo>{commitOf("first", {1}), commitOf("second", {2})}
        << QStringList{"C first", "  D a", "    F y.c", "C second", "  F b.c", "D a", "  F x.c", "F c.c"}
        << QList<int>{0, 1, 2, 3};
    QTest::newRow("cover letter first, then the commits")
        << QList<CommitInfo>{coverLetter("[PATCH 0/2] The series"), commitOf("[PATCH 1/2] first", {0, 1}),
                             commitOf("[PATCH 2/2] second", {2, 3})}
        << QStringList{"C Cover letter: The series", "C first", "  D a", "    F x.c", "    F y.c", "C second",
                       "  F b.c", "  F c.c"}
        << QList<int>{0, 1, 2, 3};
    QTest::newRow("cover letter and one commit: the files at the top")
        << QList<CommitInfo>{coverLetter("[PATCH 0/1] The series"), commitOf("[PATCH 1/1] one", {0, 1, 2, 3})}
        << QStringList{"C Cover letter: The series", "D a", "  F x.c", "  F y.c", "F b.c", "F c.c"}
        << QList<int>{0, 1, 2, 3};
    QTest::newRow("indices out of range are skipped")
        << QList<CommitInfo>{commitOf("first", {-1, 0, 9}), commitOf("second", {1, 2, 3})}
        << QStringList{"C first", "  D a", "    F x.c", "C second", "  D a", "    F y.c", "  F b.c", "  F c.c"}
        << QList<int>{0, 1, 2, 3};
}

void TestPathTree::commits()
{
    QFETCH(QList<CommitInfo>, commits);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, visibleFiles);
    ScanOutcome outcome = outcomeOf({"a/x.c", "a/y.c", "b.c", "c.c"});
    outcome.commits = commits;
    PathTree tree;
    tree.build(&outcome);
    QCOMPARE(dump(tree), rows);
    QCOMPARE(tree.visibleFileIndices(), visibleFiles);
    QCOMPARE(tree.fileCount(), 4);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(tree.nodeForFile(i) >= 0, "every file stays reachable");
    for (const int n : tree.topLevelNodes())
        QVERIFY2(tree.isVisible(n), "every row is shown without a filter");
}

// A cover letter's row has no file for a filter to find: it is shown only
// while nothing is filtered.
void TestPathTree::coverLetterUnderFilter()
{
    ScanOutcome outcome = outcomeOf({"a/x.c", "a/y.c", "b.c", "c.c"});
    outcome.commits = {coverLetter("[PATCH 0/2] The series"), commitOf("[PATCH 1/2] first", {0, 1}),
                       commitOf("[PATCH 2/2] second", {2, 3})};
    PathTree tree;
    tree.build(&outcome);
    QCOMPARE(tree.node(0).name, QStringLiteral("Cover letter: The series"));
    QCOMPARE(tree.node(0).commitIndex, 0);
    QVERIFY(tree.isVisible(0));
    tree.setFilter(QStringLiteral("b.c"));
    QVERIFY(!tree.isVisible(0));
    QCOMPARE(tree.visibleFileIndices(), QList<int>{2});
    tree.setFilter(QString());
    QVERIFY(tree.isVisible(0));
}

void TestPathTree::onlyInEntries()
{
    ScanOutcome outcome;
    outcome.files.append(onlyInEntry("Only in old/src: gone.c"));
    outcome.files.append(changedFile("src/kept.c"));
    outcome.files.append(onlyInEntry("Only in new/src/ui: added.c"));
    // A file whose name happens to start like the sentence is still a path.
    outcome.files.append(changedFile("Only in x/y"));
    PathTree tree;
    tree.build(&outcome);
    QCOMPARE(dump(tree), (QStringList{"F Only in old/src: gone.c", "D src", "  F kept.c",
                                      "F Only in new/src/ui: added.c", "D Only in x", "  F y"}));
    QVERIFY(tree.node(tree.nodeForFile(2)).parent < 0);

    tree.setFilter(QStringLiteral("added"));
    QCOMPARE(tree.visibleFileIndices(), QList<int>{2});
}

void TestPathTree::squares_data()
{
    QTest::addColumn<qint64>("added");
    QTest::addColumn<qint64>("removed");
    QTest::addColumn<qint64>("maxChurn");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("red");

    QTest::newRow("one of a hundred") << 1LL << 0LL << 100LL << 1 << 0;
    QTest::newRow("even split of the largest") << 3LL << 3LL << 6LL << 3 << 2;
    QTest::newRow("mostly removed") << 1LL << 3LL << 4LL << 1 << 4;
    QTest::newRow("small share rounds up") << 200LL << 1LL << 1000LL << 2 << 0;
    QTest::newRow("only removed") << 0LL << 5LL << 5LL << 0 << 5;
    QTest::newRow("nothing changed") << 0LL << 0LL << 10LL << 0 << 0;
    QTest::newRow("no churn anywhere") << 4LL << 1LL << 0LL << 0 << 0;
    QTest::newRow("negative counts") << -3LL << 1LL << 10LL << 0 << 0;
    QTest::newRow("more than the maximum clamps to five") << 50LL << 50LL << 10LL << 3 << 2;
    QTest::newRow("products beyond 32 bits") << 1500000000LL << 1500000000LL << 3000000000LL << 3 << 2;
}

void TestPathTree::squares()
{
    QFETCH(qint64, added);
    QFETCH(qint64, removed);
    QFETCH(qint64, maxChurn);
    QFETCH(int, green);
    QFETCH(int, red);
    const auto [g, r] = PathTree::squares(added, removed, maxChurn);
    QCOMPARE(g, green);
    QCOMPARE(r, red);
}

void TestPathTree::squaresFromBuild()
{
    ScanOutcome outcome;
    outcome.files.append(changedFile("big", FileStatus::Modified, 60, 40));
    outcome.files.append(changedFile("small", FileStatus::Added, 10, 0));
    outcome.files.append(changedFile("none", FileStatus::Modified, 0, 0, true));
    PathTree tree;
    tree.build(&outcome);
    QCOMPARE(tree.maxChurn(), 100);
    const PathTreeNode& big = tree.node(tree.nodeForFile(0));
    QCOMPARE(big.greenSquares, 3);
    QCOMPARE(big.redSquares, 2);
    const PathTreeNode& small = tree.node(tree.nodeForFile(1));
    QCOMPARE(small.greenSquares, 1);
    QCOMPARE(small.redSquares, 0);
    QCOMPARE(small.status, FileStatus::Added);
    const PathTreeNode& none = tree.node(tree.nodeForFile(2));
    QCOMPARE(none.greenSquares + none.redSquares, 0);
    QVERIFY(none.binary);

    ScanOutcome flat = outcomeOf({"a", "b"});
    tree.build(&flat);
    QCOMPARE(tree.maxChurn(), 0);
    for (int n = 0; n < tree.nodeCount(); ++n)
        QCOMPARE(tree.node(n).greenSquares + tree.node(n).redSquares, 0);
}

void TestPathTree::filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("files");
    QTest::addColumn<QStringList>("rows");

    // Files: 0 src/a.txt, 1 src/ui/widget.txt, 2 docs/README.md, 3 Makefile
    QTest::newRow("empty") << QString() << QList<int>{0, 1, 2, 3}
                           << QStringList{"D src", "  F a.txt", "  D ui", "    F widget.txt", "D docs",
                                          "  F README.md", "F Makefile"};
    QTest::newRow("only blanks hide nothing") << QStringLiteral("   ") << QList<int>{0, 1, 2, 3}
                                              << QStringList{"D src", "  F a.txt", "  D ui", "    F widget.txt",
                                                             "D docs", "  F README.md", "F Makefile"};
    QTest::newRow("trimmed and lower-cased") << QStringLiteral("  SRC ") << QList<int>{0, 1}
                                             << QStringList{"D src", "  F a.txt", "  D ui", "    F widget.txt"};
    QTest::newRow("inner blank is part of the key") << QStringLiteral("src a") << QList<int>{}
                                                    << QStringList{};
    QTest::newRow("across the slash") << QStringLiteral("ui/w") << QList<int>{1}
                                      << QStringList{"D src", "  D ui", "    F widget.txt"};
    QTest::newRow("file name upper case") << QStringLiteral("readme") << QList<int>{2}
                                          << QStringList{"D docs", "  F README.md"};
    QTest::newRow("directory name alone") << QStringLiteral("docs") << QList<int>{2}
                                          << QStringList{"D docs", "  F README.md"};
    QTest::newRow("nothing") << QStringLiteral("zzz") << QList<int>{} << QStringList{};
}

namespace {

QStringList dumpVisible(const PathTree& tree, int n, int depth)
{
    QStringList out;
    if (!tree.isVisible(n))
        return out;
    const PathTreeNode& node = tree.node(n);
    out.append(QString(depth * 2, QLatin1Char(' '))
               + QLatin1String(node.kind == PathNodeKind::FileNode ? "F " : "D ") + node.name);
    for (const int c : node.children)
        out += dumpVisible(tree, c, depth + 1);
    return out;
}

QStringList dumpVisible(const PathTree& tree)
{
    QStringList out;
    for (const int n : tree.topLevelNodes())
        out += dumpVisible(tree, n, 0);
    return out;
}

}  // namespace

void TestPathTree::filter()
{
    QFETCH(QString, filter);
    QFETCH(QList<int>, files);
    QFETCH(QStringList, rows);
    const ScanOutcome outcome = outcomeOf({"src/a.txt", "src/ui/widget.txt", "docs/README.md", "Makefile"});
    PathTree tree;
    tree.build(&outcome);
    tree.setFilter(filter);
    QCOMPARE(tree.filterText(), filter);
    QCOMPARE(tree.visibleFileIndices(), files);
    QCOMPARE(tree.matchCount(), files.size());
    QCOMPARE(dumpVisible(tree), rows);
}

void TestPathTree::filterFoldsLikeLowerCase()
{
    // Paths are searched lower-cased in one block: ASCII ones are lowered by
    // a rule of their own, and no match may run from one path into the next
    // ("x/ab" then "cd/y"); all must match as the lower-cased path would.
    const QStringList paths = {"Src/ABC@[`{.c", "plain/lower.txt", QString::fromUtf8("Stra\u00dfe/\u00dcbersicht.TXT"),
                               QString::fromUtf8("\u212Aelvin/Zed.md"), QString::fromUtf8("\u0130stanbul/x.c"),
                               "MiXeD/CaSe/ZZ.h", "x/ab", "cd/y", "abab/ba"};
    const QStringList keys = {"abc",     "@[",  "`{",       "src/",  "z",   "zz.h", "K", "kelvin", "\u00fcbersicht",
                              "stra\u00dfe", "i",   "istanbul", "mixed", "case/", "ed", "[",   "@",      "q",
                              "abcd",    "bc",  "y/x",      "bab",   "b/b", "ab/"};
    const ScanOutcome outcome = outcomeOf(paths);
    PathTree tree;
    tree.build(&outcome);
    for (const QString& key : keys) {
        QList<int> expected;
        for (int i = 0; i < paths.size(); ++i) {
            if (paths.at(i).toLower().contains(key.toLower()))
                expected.append(i);
        }
        tree.setFilter(key);
        QVERIFY2(tree.visibleFileIndices() == expected, qPrintable(key));
        QCOMPARE(tree.matchCount(), expected.size());
    }
}

void TestPathTree::filterNothingThenClear()
{
    const ScanOutcome outcome = outcomeOf({"a/b/c.txt", "d.txt"});
    PathTree tree;
    tree.build(&outcome);
    tree.setFilter(QStringLiteral("nomatch"));
    for (int n = 0; n < tree.nodeCount(); ++n)
        QVERIFY(!tree.isVisible(n));
    tree.setFilter(QString());
    QCOMPARE(tree.matchCount(), 2);
    for (const int n : tree.topLevelNodes())
        QVERIFY(tree.isVisible(n));

    // A new build starts unfiltered.
    tree.setFilter(QStringLiteral("nomatch"));
    tree.build(&outcome);
    QCOMPARE(tree.filterText(), QString());
    QCOMPARE(tree.matchCount(), 2);
}

void TestPathTree::filterKeyUnchanged()
{
    const ScanOutcome outcome = outcomeOf({"src/a.txt", "docs/b.md"});
    PathTree tree;
    tree.build(&outcome);
    tree.setFilter(QStringLiteral("src"));
    const std::uint64_t revision = tree.revision();
    // The same key from another text keeps the rows but not the text.
    tree.setFilter(QStringLiteral(" SRC  "));
    QCOMPARE(tree.filterText(), QStringLiteral(" SRC  "));
    QCOMPARE(tree.filterKey(), QStringLiteral("src"));
    QCOMPARE(tree.revision(), revision);
    QCOMPARE(tree.visibleFileIndices(), QList<int>{0});
    QCOMPARE(tree.matchCount(), 1);
    tree.setFilter(QStringLiteral("b"));
    QVERIFY(tree.revision() != revision);
    QCOMPARE(tree.visibleFileIndices(), QList<int>{1});
}

void TestPathTree::filterAfterRebuild()
{
    // The lower-cased paths of one build must not serve the next.
    const ScanOutcome first = outcomeOf({"Alpha/x.c", "beta/y.c"});
    const ScanOutcome second = outcomeOf({"gamma/z.c", "ALPHA/w.c", "delta/v.c"});
    PathTree tree;
    tree.build(&first);
    tree.setFilter(QStringLiteral("alpha"));
    QCOMPARE(tree.visibleFileIndices(), QList<int>{0});
    const std::uint64_t revision = tree.revision();
    tree.build(&second);
    QVERIFY(tree.revision() != revision);
    QCOMPARE(tree.matchCount(), 3);
    tree.setFilter(QStringLiteral("alpha"));
    QCOMPARE(tree.visibleFileIndices(), QList<int>{1});
    QCOMPARE(dumpVisible(tree), (QStringList{"D ALPHA", "  F w.c"}));
    tree.setFilter(QStringLiteral("A/"));
    QCOMPARE(tree.visibleFileIndices(), (QList<int>{0, 1, 2}));
}

void TestPathTree::tooltips_data()
{
    QTest::addColumn<QString>("oldPath");
    QTest::addColumn<QString>("newPath");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("rename") << "lib/old.c" << "src/new.c" << int(FileStatus::Renamed)
                            << QStringLiteral("lib/old.c \u2192 src/new.c");
    QTest::newRow("rename without old path") << QString() << "src/new.c" << int(FileStatus::Renamed)
                                             << "src/new.c";
    QTest::newRow("copy") << "lib/tmpl.c" << "src/copy.c" << int(FileStatus::Copied)
                          << QStringLiteral("lib/tmpl.c \u2192 src/copy.c");
    QTest::newRow("modified") << "src/m.c" << "src/m.c" << int(FileStatus::Modified) << "src/m.c";
    QTest::newRow("arg markers in paths stay") << "%2.c" << "%1.c" << int(FileStatus::Renamed)
                                               << QStringLiteral("%2.c \u2192 %1.c");
}

void TestPathTree::tooltips()
{
    QFETCH(QString, oldPath);
    QFETCH(QString, newPath);
    QFETCH(int, status);
    QFETCH(QString, tooltip);
    ScanOutcome outcome;
    DiffFile f = changedFile(newPath, static_cast<FileStatus>(status));
    f.setOldPath(oldPath);
    outcome.files.append(f);
    PathTree tree;
    tree.build(&outcome);
    QCOMPARE(tree.node(tree.nodeForFile(0)).tooltip, tooltip);
}

void TestPathTree::lookupsOutOfRange()
{
    PathTree tree;
    tree.build(nullptr);
    QCOMPARE(tree.nodeCount(), 0);
    QCOMPARE(tree.matchCount(), 0);
    QCOMPARE(tree.nodeForFile(0), -1);

    const ScanOutcome outcome = outcomeOf({"x"});
    tree.build(&outcome);
    QCOMPARE(tree.nodeForFile(-1), -1);
    QCOMPARE(tree.nodeForFile(1), -1);
    QVERIFY(!tree.isVisible(-1));
    QVERIFY(!tree.isVisible(tree.nodeCount()));
    QVERIFY(tree.isVisible(0));
}

// The tree keeps little per node and reads its texts from the scan's
// records: on a patch git makes, with renames, directories and several
// commits, every node's single fields equal its whole record, and a file's
// name, path and tooltip are the ones its record gives.
void TestPathTree::nodesReadFromRecords()
{
    test::GitRepo repo;
    QVERIFY(repo.isValid());
    QVERIFY(repo.write(QStringLiteral("src/ui/old.c"), "int a;\n"));
    QVERIFY(repo.write(QStringLiteral("src/core/s.c"), "int b;\n"));
    QVERIFY(repo.write(QStringLiteral("docs/x.md"), "x\n"));
    QVERIFY(repo.commitAll(QStringLiteral("base")));
    QVERIFY(repo.write(QStringLiteral("src/core/s.c"), "int b2;\n"));
    QVERIFY(repo.write(QStringLiteral("lib/deep/er/n.c"), "n\n"));
    QVERIFY(repo.commitAll(QStringLiteral("first change")));
    bool ok = false;
    repo.git({QStringLiteral("mv"), QStringLiteral("src/ui/old.c"), QStringLiteral("src/ui/new.c")}, &ok);
    QVERIFY(ok);
    QVERIFY(repo.write(QStringLiteral("README"), "r\n"));
    QVERIFY(repo.commitAll(QStringLiteral("second change")));
    const QByteArray series = repo.git({QStringLiteral("format-patch"), QStringLiteral("-M"),
                                        QStringLiteral("--stdout"), QStringLiteral("HEAD~2")}, &ok);
    QVERIFY(ok);
    const ScanOutcome outcome = test::scanBytes(series);
    QCOMPARE(outcome.commits.size(), 2);
    PathTree tree;
    tree.build(&outcome);
    QCOMPARE(dump(tree), (QStringList{"C first change", "  D lib/deep/er", "    F n.c", "  D src/core", "    F s.c",
                                      "C second change", "  F README", "  D src/ui", "    F new.c"}));

    int renamed = 0;
    for (int n = 0; n < tree.nodeCount(); ++n) {
        const PathTreeNode node = tree.node(n);
        QCOMPARE(tree.kindOf(n), node.kind);
        QCOMPARE(tree.nameOf(n), node.name);
        QCOMPARE(tree.pathOf(n), node.path);
        QCOMPARE(tree.fileOf(n), node.fileIndex);
        QCOMPARE(tree.commitOf(n), node.commitIndex);
        QCOMPARE(tree.parentOf(n), node.parent);
        QCOMPARE(tree.childrenOf(n), node.children);
        QCOMPARE(tree.tooltipOf(n), node.tooltip);
        if (node.kind != PathNodeKind::FileNode)
            continue;
        const DiffFile& file = outcome.files.at(node.fileIndex);
        QCOMPARE(tree.nodeForFile(node.fileIndex), n);
        QCOMPARE(node.path, file.displayPath());
        QCOMPARE(node.name, file.displayPath().section(QLatin1Char('/'), -1));
        QCOMPARE(node.status, file.status);
        if (file.status == FileStatus::Renamed) {
            ++renamed;
            QCOMPARE(node.tooltip, file.oldPath() + QStringLiteral(" \u2192 ") + file.newPath());
        } else {
            QCOMPARE(node.tooltip, file.displayPath());
        }
    }
    QCOMPARE(renamed, 1);
}

QTEST_GUILESS_MAIN(TestPathTree)
#include "test_pathtree.moc"
