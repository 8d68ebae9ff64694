// The file tree's node list: directory rows, chain merging, commit rows,
// change-bar squares and the filter.

#include "document/pathtree.h"
#include "scan/displaytext.h"
#include "fixtures.h"
#include "treefixtures.h"

#include <QtTest>

#include <algorithm>
#include <cstdint>
#include <vector>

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
        // A failing check returns from this one call, which the macros can do because the function
        // is void; the rows come back through `out` instead. Since numbers must rise on the way
        // down, a loop among the nodes fails here rather than recursing without end.
        QVERIFY2(c > n, "a child comes after its parent");
        QCOMPARE(tree.node(c).parent, n);
        dumpNode(tree, c, depth + 1, out);
    }
}

// Carries no file indices, just as an ordinary empty commit does. With the flag set, the expected
// rows in commits_data still give it a "Cover letter: " row, while the commit called "empty" gets
// none.
CommitInfo coverLetter(const QString& subject)
{
    CommitInfo c = commitOf(subject, {}, QString());
    c.coverLetter = true;
    return c;
}

// Walks down from the top-level rows, so a node that no row leads to does not show up here. The
// tests that care about such leftovers check nodeCount() or numberedDepthFirst() as well.
QStringList dump(const PathTree& tree)
{
    QStringList out;
    for (const int n : tree.topLevelNodes())
        dumpNode(tree, n, 0, out);
    return out;
}

// Whether the nodes are numbered as a view lists them: depth first, each
// before its children, from 0 up without a gap.
bool numberedDepthFirst(const PathTree& tree)
{
    int expected = 0;
    std::vector<int> stack;
    const QList<int> top = tree.topLevelNodes();
    // Pushed back to front because the stack gives back the last one first. With top rows 0 and 3
    // and children 1 and 2 under 0, the stack holds 3, 0; taking 0 adds 2, 1, and the numbers come
    // off as 0, 1, 2, 3.
    for (auto it = top.crbegin(); it != top.crend(); ++it)
        stack.push_back(*it);
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        // The expected number rises by one at each step, so a node reached a second time cannot
        // match it. That also ends the walk if the child lists form a loop.
        if (n != expected++)
            return false;
        const QList<std::int32_t> children = tree.childrenOf(n);
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            stack.push_back(*it);
    }
    // A walk that met the right numbers may still have missed nodes at the end. Four nodes reached
    // out of five leave `expected` at 4, which differs from the count of 5.
    return expected == tree.nodeCount();
}

// Every row as its kind, its path and its parent's path, sorted: equal for
// two trees with the same rows under the same parents, in any order.
QStringList rowSet(const PathTree& tree)
{
    // Goes through the node numbers rather than the child lists, so unreachable nodes are counted
    // too. A file src/a.c gives its kind number, then "src/a.c < src"; a top-level row ends after
    // the "<" and its blank.
    QStringList out;
    for (int n = 0; n < tree.nodeCount(); ++n) {
        const int p = tree.parentOf(n);
        out.append(QString::number(int(tree.kindOf(n))) + QLatin1Char(' ') + tree.pathOf(n) + QLatin1String(" < ")
                   + (p < 0 ? QString() : tree.pathOf(p)));
    }
    // Sorting drops the order but keeps duplicates: a folder that wrongly got two rows makes the
    // list longer and the comparison fails.
    out.sort();
    return out;
}

// `paths` in the order named: as given, reversed, one of each first folder
// in turn, or shuffled with a fixed seed.
QStringList reordered(const QStringList& paths, const QString& order)
{
    if (order == QLatin1String("reversed"))
        return QStringList(paths.crbegin(), paths.crend());
    if (order == QLatin1String("roundrobin")) {
        // A new group starts whenever the first folder differs from the one just before, so the
        // input must hold the paths of each first folder side by side, as git's own order does. A
        // top-level file is its own first segment and forms a group of one.
        QList<QStringList> groups;
        QStringList keys;
        for (const QString& p : paths) {
            const QString key = p.section(QLatin1Char('/'), 0, 0);
            if (keys.isEmpty() || keys.back() != key) {
                keys.append(key);
                groups.append(QStringList());
            }
            groups.back().append(p);
        }
        QStringList out;
        // Each round takes the next path of each group that still has one: a/1, a/2, b/1 become
        // a/1, b/1, a/2. The loop ends because each path sits in exactly one group, so `out`
        // reaches the full size.
        for (qsizetype round = 0; out.size() < paths.size(); ++round) {
            for (const QStringList& g : groups) {
                if (round < g.size())
                    out.append(g.at(round));
            }
        }
        return out;
    }
    if (order == QLatin1String("random")) {
        QStringList out = paths;
        std::uint32_t state = 12345;
        // Swaps from the end down, each item with one at or before it; the remainder lies between
        // 0 and i, so an item may also stay where it is. The unsigned state wraps at 32 bits by
        // definition, and a failing order comes out the same on the next run.
        for (qsizetype i = out.size() - 1; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            out.swapItemsAt(i, qsizetype(state % std::uint32_t(i + 1)));
        }
        return out;
    }
    // "tree" has no branch of its own and ends up here, as would a name that none of the branches
    // above knows.
    return paths;
}

// A path of `folders` folders "dN/" above "x.c".
QString deepPath(int folders)
{
    // Two folders give "d0/d1/x.c" and none gives "x.c". depthCapped() relies on the last three
    // characters being the file name when it chops them off.
    QString path;
    for (int i = 0; i < folders; ++i)
        path += QStringLiteral("d%1/").arg(i);
    return path + QStringLiteral("x.c");
}

}  // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data first to
// fill the rows for the slot of the same name. The class has no members and each run builds its
// own tree, so no slot depends on one before it.
class TestPathTree : public QObject {
    Q_OBJECT
private slots:
    void directories_data();
    void directories();
    void mergedChainKeepsFullPath();
    void orderOfFilesChangesNoRow();
    void depthCapped_data();
    void depthCapped();
    void namesHoldTheirOwnText();
    void longPathCutForShowingOnly();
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
    // The third file joins the folder row made for the first, so the rows follow file indices 0,
    // 2, 1 and not the order of the patch.
    QTest::newRow("directory returns after another")
        << QStringList{"a/x.txt", "b.txt", "a/y.txt"}
        << QStringList{"D a", "  F x.txt", "  F y.txt", "F b.txt"};
    QTest::newRow("directories return in turn")
        << QStringList{"a/1", "b/1", "c/x/1", "a/2", "c/x/2", "b/2", "c/y/1"}
        << QStringList{"D a", "  F 1", "  F 2", "D b", "  F 1", "  F 2", "D c", "  D x", "    F 1", "    F 2", "  D y",
                       "    F 1"};
    QTest::newRow("a chain made whole by a later file")
        << QStringList{"a/b/c/x", "d/y", "a/b/c/z"}
        << QStringList{"D a/b/c", "  F x", "  F z", "D d", "  F y"};
    // After two files a/b/c looks like one chain, but the third file lies directly in a/b, so c
    // has to be a row of its own below it. Whether folders merge can thus be known only once all
    // the paths have been seen.
    QTest::newRow("a later file splits the chain")
        << QStringList{"a/b/c/x", "d/y", "a/b/z"}
        << QStringList{"D a/b", "  D c", "    F x", "  F z", "D d", "  F y"};
    QTest::newRow("chain merged")
        << QStringList{"src/lib/deep/x.txt", "src/lib/deep/y.txt"}
        << QStringList{"D src/lib/deep", "  F x.txt", "  F y.txt"};
    // Merging joins folders with folders. A folder's single file keeps its own row and is not
    // pulled up into the folder's name.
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
    // The part before the slash is empty and makes no row, so the file stands at the top as "etc".
    // In the next row there is a folder to carry the slash, and it is named "/etc"; nodeForFile()
    // must lead to the unchanged path in both.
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
    // The path a/b is both a file and a folder here, as when a file is replaced by a folder of its
    // name. The two must stay separate nodes, or the second file would hang below a file row.
    QTest::newRow("file named like the next directory")
        << QStringList{"a/b", "a/b/c"} << QStringList{"D a", "  F b", "  D b", "    F c"};
}

void TestPathTree::directories()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, rows);
    const ScanOutcome outcome = outcomeOf(paths);
    PathTree tree;
    // The tree is given a pointer and reads texts from the scan's records afterwards, so the
    // outcome has to stay alive while the tree is asked about its nodes.
    tree.build(&outcome);
    QCOMPARE(dump(tree), rows);
    QVERIFY(numberedDepthFirst(tree));
    QCOMPARE(tree.fileCount(), paths.size());
    QCOMPARE(tree.matchCount(), paths.size());
    // The next and previous file steps go down the rows as shown: the kept
    // files come in the order of the file rows above.
    QStringList shownFiles, steppedFiles;
    for (const QString& row : rows) {
        if (row.trimmed().startsWith(QLatin1String("F ")))
            shownFiles << row.trimmed().mid(2);
    }
    // File rows show the last segment of the path, so the paths are cut to it before comparing.
    // For a/x.txt, b.txt, a/y.txt the steps must give x.txt, y.txt, b.txt; going by file index
    // would give x.txt, b.txt, y.txt.
    for (const int i : tree.visibleFileIndices())
        steppedFiles << paths.at(i).section(QLatin1Char('/'), -1);
    QCOMPARE(steppedFiles, shownFiles);
    for (int i = 0; i < paths.size(); ++i) {
        const int n = tree.nodeForFile(i);
        // nodeForFile() answers -1 for a file without a node, so this has to hold before the
        // number is passed to node().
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
    // The absorbed src/lib and src/lib/deep nodes are dropped: what is left
    // is the row and its two files.
    QCOMPARE(tree.nodeCount(), 3);
    // The file's parent link must name the surviving row, not one of the folders that were
    // absorbed into it.
    QCOMPARE(tree.node(tree.nodeForFile(0)).parent, top.front());
}

// The same files in any order give the same rows under the same parents:
// as many nodes as in the tree's own order, numbered as a view lists them,
// each folder's files in the order the patch gives them. The patches are
// git's, in the orders an order file asks of it.
void TestPathTree::orderOfFilesChangesNoRow()
{
    test::GitRepo repo;
    QVERIFY(repo.isValid());
    QStringList written;
    for (int d = 0; d < 12; ++d) {
        const QString folder = QStringLiteral("d%1/").arg(d, 2, 10, QLatin1Char('0'));
        for (int f = 0; f < 8; ++f)
            written.append(folder + QStringLiteral("f%1.txt").arg(f));
        if (d % 2 == 0) {
            for (int g = 0; g < 3; ++g)
                written.append(folder + QStringLiteral("sub/g%1.txt").arg(g));
        }
    }
    written += QStringList{"deep/er/est/x.txt", "deep/er/est/y.txt", "top1.txt", "top2.txt"};
    // Written once, committed, then written again with other text, so each path shows up in the
    // diff as modified. There are 118 of them: 12 times 8 files, 6 times 3 in the sub-folders, and
    // the 4 added last.
    for (const QString& path : written)
        QVERIFY(repo.write(path, "old\n"));
    QVERIFY(repo.commitAll(QStringLiteral("base")));
    for (const QString& path : written)
        QVERIFY(repo.write(path, "new\n"));
    bool ok = false;
    const QStringList treeOrder = QString::fromUtf8(repo.git({"diff", "--name-only"}, &ok)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(ok);
    QCOMPARE(treeOrder.size(), written.size());

    QStringList rowsInTreeOrder;
    int nodesInTreeOrder = 0;
    // "tree" has to come first: its round stores the rows and the node count that the later rounds
    // are compared with.
    for (const QString order : {"tree", "reversed", "roundrobin", "random"}) {
        const QStringList paths = reordered(treeOrder, order);
        // Git sorts the files of a diff by the first line of the order file that matches them.
        // With one full path on each line, the whole order is fixed by this list.
        const QString orderFile = repo.writeScratch(order + QStringLiteral(".order"), paths.join(QLatin1Char('\n')).toUtf8() + '\n');
        const QByteArray diff = repo.git({"diff", "-O" + orderFile}, &ok);
        QVERIFY(ok);
        const ScanOutcome outcome = test::scanBytes(diff);
        QCOMPARE(outcome.files.size(), paths.size());
        // Makes sure git really followed the order file. Otherwise the four rounds could scan the
        // same patch and the comparison of their rows would prove nothing.
        for (qsizetype i = 0; i < paths.size(); ++i)
            QCOMPARE(outcome.files.at(i).displayPath(), paths.at(i));

        PathTree tree;
        tree.build(&outcome);
        QVERIFY2(numberedDepthFirst(tree), qPrintable(order));
        if (order == QLatin1String("tree")) {
            rowsInTreeOrder = rowSet(tree);
            nodesInTreeOrder = tree.nodeCount();
            // 12 folders, 6 of them with a sub-folder, one chain, two files.
            QCOMPARE(tree.topLevelNodes().size(), 15);
        }
        // The count comes to 137: 118 files, 12 folders, 6 sub-folders and one row for the chain
        // deep/er/est. A folder that got a second row because its files came back later would
        // raise it.
        QCOMPARE(tree.nodeCount(), nodesInTreeOrder);
        QCOMPARE(rowSet(tree), rowsInTreeOrder);
        // Each folder lists its files in the patch's order.
        for (int n = 0; n < tree.nodeCount(); ++n) {
            int last = -1;
            for (const int c : tree.childrenOf(n)) {
                // Folder rows have no file index and are passed over, so files and sub-folders may
                // be mixed; just the files among themselves must rise.
                if (tree.fileOf(c) < 0)
                    continue;
                QVERIFY2(tree.fileOf(c) > last, qPrintable(tree.pathOf(c)));
                last = tree.fileOf(c);
            }
        }
        tree.setFilter(QStringLiteral("sub/g1"));
        // One g1.txt lies in each of the 6 sub-folders, so the number found does not depend on the
        // order of the patch.
        QCOMPARE(tree.matchCount(), 6);
    }
}

void TestPathTree::depthCapped_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("shownFolders");

    // In each row the second number is the smaller of the first and the bound.
    QTest::newRow("one folder") << 1 << 1;
    QTest::newRow("one under the bound") << PathTree::kMaxDepth - 1 << PathTree::kMaxDepth - 1;
    QTest::newRow("at the bound") << PathTree::kMaxDepth << PathTree::kMaxDepth;
    QTest::newRow("one past the bound") << PathTree::kMaxDepth + 1 << PathTree::kMaxDepth;
    QTest::newRow("forty thousand") << 40000 << PathTree::kMaxDepth;
}

// A path deeper than the bound is shown under its first folders, the rest
// of it the file's name; its path, its tool-tip and the filter keep it whole.
void TestPathTree::depthCapped()
{
    QFETCH(int, folders);
    QFETCH(int, shownFolders);
    const QString path = deepPath(folders);
    // A second file beside it forks the chain at its last shown folder.
    const QString beside = deepPath(shownFolders).chopped(3) + QStringLiteral("y.c");
    const ScanOutcome outcome = outcomeOf({path, beside});
    PathTree tree;
    tree.build(&outcome);

    const int file = tree.nodeForFile(0);
    QCOMPARE(tree.pathOf(file), path);
    const QString folderPath = path.section(QLatin1Char('/'), 0, shownFolders - 1);
    QCOMPARE(tree.pathOf(tree.parentOf(file)), folderPath);
    // What lies past the shown folders goes into the file's name, without the slash that parts
    // them. One folder past the bound gives a name of two segments, that last folder and "x.c"; at
    // or under the bound it is plain "x.c".
    QCOMPARE(tree.nameOf(file), path.mid(folderPath.size() + 1));
    QCOMPARE(tree.nameOf(tree.parentOf(file)), folderPath);
    QCOMPARE(tree.parentOf(tree.nodeForFile(1)), tree.parentOf(file));
    // One row for the chain of folders, and the two files.
    QCOMPARE(tree.nodeCount(), 3);
    QCOMPARE(tree.tooltipOf(file), path);
    // Names the last folder of the path, which past the bound belongs to no folder row. The match
    // shows that the whole path is searched, and the second file drops out because it ends in y.c.
    tree.setFilter(QStringLiteral("d%1/x.c").arg(folders - 1));
    QCOMPARE(tree.visibleFileIndices(), QList<int>{0});
}

// No row holds the text of the folders above it: over a tree that forks at
// every level, so nothing merges, the names add up to the path itself.
void TestPathTree::namesHoldTheirOwnText()
{
    QStringList paths;
    QString folder;
    // Each folder holds a file and, but for the last one, the next folder, so no chain can merge.
    // The files number 2000, one on each level, which takes the paths well past the bound on
    // depth.
    for (int level = 0; level < 2000; ++level) {
        folder += QStringLiteral("d%1/").arg(level);
        paths.append(folder + QStringLiteral("f.c"));
    }
    const ScanOutcome outcome = outcomeOf(paths);
    PathTree tree;
    tree.build(&outcome);
    // Folders beyond the bound get no nodes, so the folder rows stop at the bound while each of
    // the files still has its own row.
    QCOMPARE(tree.nodeCount(), PathTree::kMaxDepth + paths.size());
    qsizetype names = 0;
    for (int n = 0; n < tree.nodeCount(); ++n)
        names += tree.nameOf(n).size();
    // The folders' names once, then each file's own name: the files below
    // the bound are named "f.c", those past it by what lies past it.
    qsizetype expected = folder.section(QLatin1Char('/'), 0, PathTree::kMaxDepth - 1).size() - (PathTree::kMaxDepth - 1);
    // Takes off the folders that are shown and the slash after them. If the bound were 2, "d0/f.c"
    // would count 6 - 3 = 3 for "f.c", and "d0/d1/d2/f.c" would count 12 - 6 = 6 for "d2/f.c".
    for (const QString& p : paths)
        expected += p.size() - (p.section(QLatin1Char('/'), 0, std::min<int>(p.count(QLatin1Char('/')), PathTree::kMaxDepth) - 1).size() + 1);
    QCOMPARE(names, expected);
}

// A megabyte path is shown cut at the length of a label, "…" after it; the
// name, the path, the tool-tip and the filter keep it whole.
void TestPathTree::longPathCutForShowingOnly()
{
    const QString longName = QString(1 << 20, QLatin1Char('n')) + QStringLiteral("END.c");
    const QString longFolder = QString(1 << 20, QLatin1Char('f'));
    ScanOutcome outcome = outcomeOf({QStringLiteral("src/") + longName, longFolder + QStringLiteral("/a.c"),
                                     longFolder + QStringLiteral("/b.c")});
    DiffFile renamed = changedFile(QStringLiteral("new/") + longName, FileStatus::Renamed);
    renamed.setOldPath(QStringLiteral("old/") + longName);
    outcome.files.append(renamed);
    PathTree tree;
    tree.build(&outcome);

    // The ellipsis comes on top of the limit: a cut text is kMaxLabelChars characters and then one
    // more.
    const QString cutName = QString(kMaxLabelChars, QLatin1Char('n')) + QChar(0x2026);
    const int file = tree.nodeForFile(0);
    QCOMPARE(tree.nameOf(file), longName);
    QCOMPARE(tree.shownNameOf(file), cutName);
    // The limit applies to the whole path, so the four characters of "src/" take the place of four
    // from the name. Chopping five removes the ellipsis and four letters, and the ellipsis is then
    // put back.
    QCOMPARE(tree.shownTooltipOf(file), QStringLiteral("src/") + cutName.chopped(5) + QChar(0x2026));
    QCOMPARE(tree.tooltipOf(file), QStringLiteral("src/") + longName);

    const int folder = tree.parentOf(tree.nodeForFile(1));
    QCOMPARE(tree.nameOf(folder), longFolder);
    QCOMPARE(tree.shownNameOf(folder), QString(kMaxLabelChars, QLatin1Char('f')) + QChar(0x2026));
    // The folder is at the top, so its name is also its path and both are cut at the same place.
    QCOMPARE(tree.shownTooltipOf(folder), tree.shownNameOf(folder));

    // Each side of a rename is cut on its own, so both show.
    const QString cutSide = QString(kMaxLabelChars - 4, QLatin1Char('n')) + QChar(0x2026);
    QCOMPARE(tree.shownTooltipOf(tree.nodeForFile(3)),
             QStringLiteral("old/") + cutSide + QStringLiteral(" \u2192 new/") + cutSide);

    // The text stands at the far end of the name, long after the cut, so a filter that searched
    // the shown text would find nothing. Files 0 and 3 are the two that carry the long name.
    tree.setFilter(QStringLiteral("nEND.C"));
    QCOMPARE(tree.visibleFileIndices(), (QList<int>{0, 3}));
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
    // The empty commit has no row but still counts as a commit, so the other one keeps its row.
    // Compare the cover letter with one commit below, where the files move to the top.
    QTest::newRow("commit without files gets no row")
        << QList<CommitInfo>{commitOf("first", {0, 1, 2, 3}), commitOf("empty", {})}
        << QStringList{"C first", "  D a", "    F x.c", "    F y.c", "  F b.c", "  F c.c"}
        << QList<int>{0, 1, 2, 3};
    // Files 0 and 3 belong to neither commit. They come last with a folder row "a" of their own,
    // although the first commit already has one, so the visible files run 1, 2, 0, 3.
    QTest::newRow("files of no commit follow the commits")
        << QList<CommitInfo>{commitOf("first", {1}), commitOf("second", {2})}
        << QStringList{"C first", "  D a", "    F y.c", "C second", "  F b.c", "D a", "  F x.c", "F c.c"}
        << QList<int>{1, 2, 0, 3};  // as the rows list them
    QTest::newRow("cover letter first, then the commits")
        << QList<CommitInfo>{coverLetter("[PATCH 0/2] The series"), commitOf("[PATCH 1/2] first", {0, 1}),
                             commitOf("[PATCH 2/2] second", {2, 3})}
        << QStringList{"C Cover letter: The series", "C first", "  D a", "    F x.c", "    F y.c", "C second",
                       "  F b.c", "  F c.c"}
        << QList<int>{0, 1, 2, 3};
    // A cover letter does not count towards the two commits that bring in commit rows. One commit
    // is left, its files stand at the top level, and the letter keeps its row before them.
    QTest::newRow("cover letter and one commit: the files at the top")
        << QList<CommitInfo>{coverLetter("[PATCH 0/1] The series"), commitOf("[PATCH 1/1] one", {0, 1, 2, 3})}
        << QStringList{"C Cover letter: The series", "D a", "  F x.c", "  F y.c", "F b.c", "F c.c"}
        << QList<int>{0, 1, 2, 3};
    // With four files, -1 and 9 name no record and are left out without disturbing file 0. Folder
    // "a" appears under both commits, since folder rows are not shared between them.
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
    // Nodes are numbered as the rows are listed, so the letter in front is node 0. Its commitIndex
    // counts in outcome.commits, where the letter takes a place like the other entries.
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
    // The kind of record decides, not the text: files 0 and 2 stay whole at the top in spite of
    // their slashes, while file 3 starts with the same words and is split into a folder and a
    // file.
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

    // The rows agree with this reckoning: five times the file's share of the largest churn,
    // rounded up and held at five, then green takes its part to the nearest square and red the
    // rest. Here 5 * 1 / 100 rounds up to one square, and it is green.
    QTest::newRow("one of a hundred") << 1LL << 0LL << 100LL << 1 << 0;
    // All five squares are filled; green's half is 2.5 and rounds up to 3, which leaves 2 for red.
    QTest::newRow("even split of the largest") << 3LL << 3LL << 6LL << 3 << 2;
    QTest::newRow("mostly removed") << 1LL << 3LL << 4LL << 1 << 4;
    // 5 * 201 / 1000 is 1.005, which rounds up to two squares. Green's part of them is 1.99, so
    // the single removed line gets no square.
    QTest::newRow("small share rounds up") << 200LL << 1LL << 1000LL << 2 << 0;
    QTest::newRow("only removed") << 0LL << 5LL << 5LL << 0 << 5;
    QTest::newRow("nothing changed") << 0LL << 0LL << 10LL << 0 << 0;
    // A largest churn of zero must give no squares instead of a division by zero.
    QTest::newRow("no churn anywhere") << 4LL << 1LL << 0LL << 0 << 0;
    QTest::newRow("negative counts") << -3LL << 1LL << 10LL << 0 << 0;
    QTest::newRow("more than the maximum clamps to five") << 50LL << 50LL << 10LL << 3 << 2;
    // The sum of 3000000000 is already too large for a signed 32-bit number, and five times that
    // is too large for an unsigned one, so the reckoning has to be done in 64 bits.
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
    // The churn of a file is its added and removed lines together: 60 + 40 for the first, against
    // 10 for the second. The second file's tenth of that is half a square and rounds up to one.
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
    // Built again in the same tree, so the largest churn of 100 from the first build must not
    // remain and the new files must not be measured against it.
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
    // The key is the text without the blanks around it, which is empty here and therefore works
    // like no filter.
    QTest::newRow("only blanks hide nothing") << QStringLiteral("   ") << QList<int>{0, 1, 2, 3}
                                              << QStringList{"D src", "  F a.txt", "  D ui", "    F widget.txt",
                                                             "D docs", "  F README.md", "F Makefile"};
    QTest::newRow("trimmed and lower-cased") << QStringLiteral("  SRC ") << QList<int>{0, 1}
                                             << QStringList{"D src", "  F a.txt", "  D ui", "    F widget.txt"};
    QTest::newRow("inner blank is part of the key") << QStringLiteral("src a") << QList<int>{}
                                                    << QStringList{};
    // The key is looked for in the whole path, so it may run over a slash. The folders above the
    // match are shown with it, but a.txt in the same folder src is not.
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
    // A hidden row ends the descent, so a visible file below a folder wrongly hidden would be
    // missing from the list and the comparison would fail.
    if (!tree.isVisible(n))
        return out;
    const PathTreeNode& node = tree.node(n);
    // Whatever is not a file is written as "D", commit rows too. The tests that use this list set
    // no commits.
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
    // The text is given back as typed, with its blanks and capitals; filterKey() is the one that
    // returns it trimmed and lower-cased.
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
    // "@", "[", "`" and "{" are the direct neighbours of A to Z and a to z in ASCII. A range check
    // that is off by one would change them, and the keys "@[" and "`{" would then miss the first
    // path.
    const QStringList keys = {"abc",     "@[",  "`{",       "src/",  "z",   "zz.h", "K", "kelvin", "\u00fcbersicht",
                              "stra\u00dfe", "i",   "istanbul", "mixed", "case/", "ed", "[",   "@",      "q",
                              "abcd",    "bc",  "y/x",      "bab",   "b/b", "ab/"};
    const ScanOutcome outcome = outcomeOf(paths);
    PathTree tree;
    tree.build(&outcome);
    for (const QString& key : keys) {
        // Worked out path by path with Qt's own lower-casing, so the expected list cannot hold a
        // match across two paths: "abcd" is in neither "x/ab" nor "cd/y" and expects nothing. It
        // also settles the letters beyond ASCII, such as the Kelvin sign, whose lower case is a
        // plain k.
        QList<int> expected;
        for (int i = 0; i < paths.size(); ++i) {
            if (paths.at(i).toLower().contains(key.toLower()))
                expected.append(i);
        }
        // The keys are set one after another on one tree, so each has to search all the paths
        // again and not just those the key before it left visible.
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
    // Folder rows are checked as well as files: a folder without a match below it must not stay
    // behind as an empty row.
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
    // The number itself means nothing to the test; what counts is whether it stays the same or
    // changes.
    const std::uint64_t revision = tree.revision();
    // The same key from another text keeps the rows but not the text.
    tree.setFilter(QStringLiteral(" SRC  "));
    QCOMPARE(tree.filterText(), QStringLiteral(" SRC  "));
    QCOMPARE(tree.filterKey(), QStringLiteral("src"));
    // " SRC  " comes down to the key "src" that is already set, so the visible rows do not change
    // and the revision has to stay as it is.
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
    // A build counts as a change of the rows too, so the revision moves on although no filter was
    // set in between.
    QVERIFY(tree.revision() != revision);
    QCOMPARE(tree.matchCount(), 3);
    tree.setFilter(QStringLiteral("alpha"));
    // The match was file 0 in the first patch and is file 1 in the second, so an answer taken from
    // the earlier lower-cased paths would show up as the wrong index.
    QCOMPARE(tree.visibleFileIndices(), QList<int>{1});
    QCOMPARE(dumpVisible(tree), (QStringList{"D ALPHA", "  F w.c"}));
    // Lower-cased to "a/", which ends the folder name in gamma/, alpha/ and delta/. All three must
    // be found, one more than the first patch had files.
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
    // With no old path there is nothing to put before the arrow, so the tool-tip is the new path
    // alone.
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
    // Set after changedFile() has built the record from the new path, so that the row's old path,
    // which may be empty, is the one that counts.
    f.setOldPath(oldPath);
    outcome.files.append(f);
    PathTree tree;
    tree.build(&outcome);
    QCOMPARE(tree.node(tree.nodeForFile(0)).tooltip, tooltip);
}

void TestPathTree::lookupsOutOfRange()
{
    PathTree tree;
    // A null outcome is allowed and gives a tree without nodes, in which lookups answer -1 instead
    // of reading a record.
    tree.build(nullptr);
    QCOMPARE(tree.nodeCount(), 0);
    QCOMPARE(tree.matchCount(), 0);
    QCOMPARE(tree.nodeForFile(0), -1);

    const ScanOutcome outcome = outcomeOf({"x"});
    tree.build(&outcome);
    QCOMPARE(tree.nodeForFile(-1), -1);
    QCOMPARE(tree.nodeForFile(1), -1);
    QVERIFY(!tree.isVisible(-1));
    // The count is one past the last node, the first number that is too large.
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
    // HEAD~2 leaves out the base commit and asks for the two after it. With -M the moved file
    // comes as one rename with both paths, not as a deletion and an addition; --stdout puts both
    // mails into one series.
    const QByteArray series = repo.git({QStringLiteral("format-patch"), QStringLiteral("-M"),
                                        QStringLiteral("--stdout"), QStringLiteral("HEAD~2")}, &ok);
    QVERIFY(ok);
    const ScanOutcome outcome = test::scanBytes(series);
    QCOMPARE(outcome.commits.size(), 2);
    PathTree tree;
    tree.build(&outcome);
    // Folders merge within one commit: src/core and src/ui each stand as a single row, although
    // the series as a whole has files in both and would fork at src.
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
        // The paths here are far from the bound on depth, so a file's name is simply its last
        // segment.
        QCOMPARE(node.name, file.displayPath().section(QLatin1Char('/'), -1));
        QCOMPARE(node.status, file.status);
        if (file.status == FileStatus::Renamed) {
            ++renamed;
            QCOMPARE(node.tooltip, file.oldPath() + QStringLiteral(" \u2192 ") + file.newPath());
        } else {
            QCOMPARE(node.tooltip, file.displayPath());
        }
    }
    // Makes sure the branch for renames above was really taken. Had git reported the move in
    // another way, its check would have been skipped without a word.
    QCOMPARE(renamed, 1);
}

// Makes a main() with a QCoreApplication and no window system. The moc output is included after
// the class because its code needs the full definition.
QTEST_GUILESS_MAIN(TestPathTree)
#include "test_pathtree.moc"
