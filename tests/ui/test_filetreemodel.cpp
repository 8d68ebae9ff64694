// The item model over the file tree: rows mirror the visible nodes, and the
// roles carry labels, counts and tool-tips shown exactly as the patch wrote them.

#include "document/pathtree.h"
#include "filetree/filetreemodel.h"
#include "theme/theme.h"
#include "treefixtures.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QTextDocument>
#include <QtTest>

#include <functional>

using namespace patch;
using patch::test::changedFile;
using patch::test::commitOf;
using patch::test::outcomeOf;
using patch::ui::FileTreeModel;

namespace {

// Every row of the model, depth-first, as "name" indented by depth.
QStringList rowsOf(const QAbstractItemModel& model, const QModelIndex& parent = {}, int depth = 0)
{
    // Walks the model only through its public interface, the way a view would, so the list shows
    // what the user gets and not what the tree holds.
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex index = model.index(r, 0, parent);
        // The name role is used because the display text also carries the status letter and
        // counts. Two blanks per level make the nesting visible: a file in a directory of a commit
        // is indented by four.
        out.append(QString(depth * 2, QLatin1Char(' ')) + index.data(FileTreeModel::NameRole).toString());
        out += rowsOf(model, index, depth + 1);
    }
    return out;
}

// What a tool-tip shows once the toolkit has rendered it.
QString shownText(const QVariant& toolTip)
{
    // Rendering resolves entities and drops tags, so text that was not escaped comes back changed
    // and fails the comparison.
    QTextDocument doc;
    doc.setHtml(toolTip.toString());
    return doc.toPlainText();
}

}  // namespace

// The tests share no state. Each builds an outcome, then a tree from it, then a model that is
// given both by pointer, so outcome and tree must stay alive while the model uses them. A filter
// is set on the tree and reaches the model's rows through refresh().
class TestFileTreeModel : public QObject {
    Q_OBJECT
private slots:
    void rowsFollowTheFilter();
    void mirrorsVisibleChildren_data();
    void mirrorsVisibleChildren();
    void displayText_data();
    void displayText();
    void toolTipsAreNeverMarkup_data();
    void toolTipsAreNeverMarkup();
    void commitToolTip();
    void rolesOfDirectoryRows();
    void indexForFile();
    void foregroundFollowsTheme();
    void emptySources();
};

void TestFileTreeModel::rowsFollowTheFilter()
{
    ScanOutcome outcome = outcomeOf({"src/a.c", "src/ui/b.c", "doc/c.md", "d.txt", "e.txt"});
    // File 4, e.txt, is in no commit and therefore becomes a top-level row after the commits.
    outcome.commits = {commitOf("one", {0, 1}), commitOf("two", {2, 3})};
    PathTree tree;
    tree.build(&outcome);
    FileTreeModel model;
    // The tester listens to the model's signals and checks its indexes, parents and row counts at
    // each reset, so every refresh() below is verified beyond the explicit comparisons.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSource(&outcome, &tree);
    // src stays a row of its own with ui below it because it also holds a.c directly. A directory
    // whose only child is another directory shares one row with it, as rolesOfDirectoryRows()
    // shows.
    QCOMPARE(rowsOf(model), (QStringList{"one", "  src", "    a.c", "    ui", "      b.c", "two", "  doc",
                                         "    c.md", "  d.txt", "e.txt"}));

    tree.setFilter(QStringLiteral(".c"));
    // Setting the filter on the tree does not tell the model; without this call the rows would not
    // follow.
    model.refresh();
    // Commit "two" disappears together with its files: a parent is shown only while something
    // below it matches. "doc/c.md" has no ".c" in it.
    QCOMPARE(rowsOf(model), (QStringList{"one", "  src", "    a.c", "    ui", "      b.c"}));
    tree.setFilter(QStringLiteral("txt"));
    model.refresh();
    QCOMPARE(rowsOf(model), (QStringList{"two", "  d.txt", "e.txt"}));
    tree.setFilter(QStringLiteral("none"));
    model.refresh();
    QCOMPARE(model.rowCount(), 0);
    tree.setFilter(QString());
    model.refresh();
    // Clearing the filter brings back all ten rows: two commits, three directories and five files.
    QCOMPARE(rowsOf(model).size(), 10);
}

void TestFileTreeModel::mirrorsVisibleChildren_data()
{
    // Only the filter is listed, because the expected rows are worked out from the tree's own
    // visible nodes for each case.
    QTest::addColumn<QString>("filter");
    QTest::newRow("everything") << QString();
    QTest::newRow("one directory") << QStringLiteral("lib/");
    QTest::newRow("files in two commits") << QStringLiteral(".c");
    QTest::newRow("the loose file") << QStringLiteral("loose");
    QTest::newRow("nothing") << QStringLiteral("zzz");
}

// Every row under every parent, in order, is exactly the parent node's
// visible children, and each row's parent is its node's parent.
void TestFileTreeModel::mirrorsVisibleChildren()
{
    // The expectation comes from PathTree and the actual rows from the model, so the test checks
    // that the two agree, not which files a filter should match.
    QFETCH(QString, filter);
    ScanOutcome outcome = outcomeOf({"src/lib/deep/a.c", "src/lib/deep/b.h", "src/main.c", "docs/x.md",
                                     "src/lib/c.c", "docs/y.md", "top.txt", "loose/z.txt"});
    // Covers the odd shapes: a commit without files, a file outside every commit (7), and files 0
    // and 4, which put the same directory under two commits.
    outcome.commits = {commitOf("one", {0, 1, 2}), commitOf("empty", {}), commitOf("two", {3, 4, 5, 6})};
    PathTree tree;
    tree.build(&outcome);
    FileTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSource(&outcome, &tree);
    // The source is set first and filtered afterwards, so the rows tested come from refresh() and
    // not from setSource().
    tree.setFilter(filter);
    model.refresh();

    const std::function<void(const QModelIndex&, const QList<int>&)> check =
        [&](const QModelIndex& parent, const QList<int>& nodes) {
            QList<int> visible;
            for (const int n : nodes) {
                // Hidden children are skipped and the order is kept, so a row number is the
                // position among the visible siblings and not among all children.
                if (tree.isVisible(n))
                    visible.append(n);
            }
            QCOMPARE(model.rowCount(parent), visible.size());
            for (int row = 0; row < visible.size(); ++row) {
                const QModelIndex index = model.index(row, 0, parent);
                // The model stores the node number plus one in each index: node 0 has id 1, so no
                // node ever has the id 0.
                QCOMPARE(int(index.internalId()), visible.at(row) + 1);
                // Going down to a row and back up must give the very index it started from, or a
                // view would lose track of the nesting.
                QCOMPARE(model.parent(index), parent);
                check(index, tree.node(visible.at(row)).children);
            }
        };
    check({}, tree.topLevelNodes());
    // A file has an index exactly when the filter lets it through; hidden files give an invalid
    // index and not a stale one.
    for (int file = 0; file < tree.fileCount(); ++file)
        QCOMPARE(model.indexForFile(file).isValid(), tree.visibleFileIndices().contains(file));

    int parents = 0;
    // Counts the visible commits and directories, which are the nodes parentRows() has to return.
    for (int n = 0; n < tree.nodeCount(); ++n) {
        if (tree.isVisible(n) && tree.node(n).kind != PathNodeKind::FileNode)
            ++parents;
    }
    const QModelIndexList rows = model.parentRows();
    QCOMPARE(rows.size(), parents);
    for (const QModelIndex& index : rows) {
        // Each visible parent has at least one row below it. Together with the count above this
        // means the commit without files must not be visible under any of the filters.
        QVERIFY(model.rowCount(index) > 0);
        // A parent comes earlier in the list than its own children, so a caller can handle the
        // rows in order and go from the outside in.
        QVERIFY(!model.parent(index).isValid() || rows.indexOf(model.parent(index)) < rows.indexOf(index));
    }
}

void TestFileTreeModel::displayText_data()
{
    QTest::addColumn<DiffFile>("file");
    QTest::addColumn<QString>("text");

    // The removed count is written with the minus sign U+2212, not with a hyphen.
    QTest::newRow("modified with counts")
        << changedFile("src/x.c", FileStatus::Modified, 3, 1) << QStringLiteral("M  x.c  +3 \u22121");
    // One count above zero is enough to show both, so the zero is written out here. When both are
    // zero, as in the deleted case below, the counts are left out entirely.
    QTest::newRow("added, only additions")
        << changedFile("n.c", FileStatus::Added, 12, 0) << QStringLiteral("A  n.c  +12 \u22120");
    // A binary file has no line counts, so a marker takes their place.
    QTest::newRow("binary without counts")
        << changedFile("img.png", FileStatus::Added, 0, 0, true) << QStringLiteral("A  img.png   [binary]");
    QTest::newRow("deleted, nothing counted") << changedFile("gone.c", FileStatus::Deleted)
                                              << QStringLiteral("D  gone.c");
    QTest::newRow("renamed") << changedFile("r.c", FileStatus::Renamed, 1, 1)
                             << QStringLiteral("R  r.c  +1 \u22121");
    // Only the last part of the path is shown in the row: "lib/copy.c" becomes "copy.c".
    QTest::newRow("copied") << changedFile("lib/copy.c", FileStatus::Copied, 2, 0)
                            << QStringLiteral("C  copy.c  +2 \u22120");
    QTest::newRow("unsupported") << changedFile("c.c", FileStatus::Unsupported) << QStringLiteral("U  c.c");
    // A status the scan could not name gets a question mark, so the column of letters stays
    // filled.
    QTest::newRow("unknown") << changedFile("u", FileStatus::Unknown) << QStringLiteral("?  u");
}

void TestFileTreeModel::displayText()
{
    QFETCH(DiffFile, file);
    QFETCH(QString, text);
    ScanOutcome outcome;
    outcome.files.append(file);
    PathTree tree;
    tree.build(&outcome);
    FileTreeModel model;
    model.setSource(&outcome, &tree);
    const QModelIndex index = model.indexForFile(0);
    QVERIFY(index.isValid());
    QCOMPARE(index.data(Qt::DisplayRole).toString(), text);
    // The counts are also available as plain numbers, so code that draws a row need not parse them
    // out of the display text.
    QCOMPARE(index.data(FileTreeModel::AddedRole).toInt(), file.added);
    QCOMPARE(index.data(FileTreeModel::RemovedRole).toInt(), file.removed);
    QCOMPARE(index.data(FileTreeModel::BinaryRole).toBool(), file.binary);
    QCOMPARE(index.data(FileTreeModel::StatusRole).toInt(), int(file.status));
    QCOMPARE(index.data(FileTreeModel::KindRole).toInt(), int(PathNodeKind::FileNode));
    // Compared as a QVariant because a missing value would also turn into 0 through toInt() and
    // pass for file 0.
    QCOMPARE(index.data(FileTreeModel::FileIndexRole), QVariant(0));
    // A file row says it never has children, so the view lays it out
    // without asking for them.
    QCOMPARE(index.flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    QVERIFY(!model.hasChildren(index));
}

void TestFileTreeModel::toolTipsAreNeverMarkup_data()
{
    QTest::addColumn<QString>("path");
    // Each path would change if it were taken for markup: tags would vanish, "&amp;" would shrink
    // to "&", and two blanks in a row would collapse into one.
    QTest::newRow("tags") << QStringLiteral("src/<b>x</b>.c");
    QTest::newRow("comparison") << QStringLiteral("a < b and c > d");
    QTest::newRow("entity") << QStringLiteral("docs/&amp;.txt");
    QTest::newRow("inner blanks") << QStringLiteral("my  file.txt");
}

void TestFileTreeModel::toolTipsAreNeverMarkup()
{
    QFETCH(QString, path);
    // The second path adds a directory whose name is itself markup.
    ScanOutcome outcome = outcomeOf({path, QStringLiteral("<i>dir</i>/f")});
    PathTree tree;
    tree.build(&outcome);
    FileTreeModel model;
    model.setSource(&outcome, &tree);
    // The closing tag contains a slash, so the tree splits this path in the middle of the tag. The
    // tool-tip must still give the whole path and not just the row's name.
    QCOMPARE(shownText(model.indexForFile(0).data(Qt::ToolTipRole)), path);
    // A directory's tool-tip is its full path, escaped the same way.
    const QModelIndex dir = model.index(model.rowCount() - 1, 0);
    QCOMPARE(shownText(dir.data(Qt::ToolTipRole)), QStringLiteral("<i>dir</i>"));
}

void TestFileTreeModel::commitToolTip()
{
    ScanOutcome outcome = outcomeOf({"a", "b"});
    outcome.commits = {commitOf("[PATCH 1/2] Fix <stdio.h> include", {0}, "abc1234"),
                       commitOf("second", {1}, "def5678")};
    PathTree tree;
    tree.build(&outcome);
    FileTreeModel model;
    model.setSource(&outcome, &tree);
    const QModelIndex commit = model.index(0, 0);
    QCOMPARE(commit.data(FileTreeModel::KindRole).toInt(), int(PathNodeKind::CommitNode));
    // The "[PATCH 1/2]" prefix is dropped from the row's text, while the angle brackets in the
    // subject stay.
    QCOMPARE(commit.data(Qt::DisplayRole).toString(), QStringLiteral("Fix <stdio.h> include"));
    const QStringList lines = shownText(commit.data(Qt::ToolTipRole)).split(QLatin1Char('\n'));
    // The first line is the subject without its prefix and the second is the commit's id.
    // Unescaped, "<stdio.h>" would be read as an unknown tag and vanish from the line.
    QCOMPARE(lines, (QStringList{"Fix <stdio.h> include", "abc1234"}));
}

void TestFileTreeModel::rolesOfDirectoryRows()
{
    const ScanOutcome outcome = outcomeOf({"src/lib/x.c"});
    PathTree tree;
    tree.build(&outcome);
    FileTreeModel model;
    model.setSource(&outcome, &tree);
    const QModelIndex dir = model.index(0, 0);
    // A directory answers with an invalid value, so callers can tell "no file" from file 0.
    QVERIFY(!dir.data(FileTreeModel::FileIndexRole).isValid());
    QCOMPARE(dir.data(FileTreeModel::KindRole).toInt(), int(PathNodeKind::DirectoryNode));
    // src holds nothing but lib, so both share one row with a joined name, and the file's parent
    // is that single row.
    QCOMPARE(dir.data(Qt::DisplayRole).toString(), QStringLiteral("src/lib"));
    QCOMPARE(dir.data(FileTreeModel::AddedRole).toInt(), 0);
    // Unlike a file row, this one lacks the flag that rules out children, so the view will ask for
    // them.
    QCOMPARE(dir.flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QCOMPARE(model.parent(model.indexForFile(0)), dir);
    QVERIFY(!model.parent(dir).isValid());
    // A row past the end and a second column both give an invalid index: there is one top-level
    // row and the model has a single column.
    QVERIFY(!model.index(1, 0).isValid());
    QVERIFY(!model.index(0, 1).isValid());
}

void TestFileTreeModel::indexForFile()
{
    const ScanOutcome outcome = outcomeOf({"a/x.c", "b/y.c"});
    PathTree tree;
    tree.build(&outcome);
    FileTreeModel model;
    model.setSource(&outcome, &tree);
    QCOMPARE(model.indexForFile(1).data(FileTreeModel::FileIndexRole), QVariant(1));
    tree.setFilter(QStringLiteral("x.c"));
    model.refresh();
    QVERIFY(model.indexForFile(0).isValid());
    // File 1 exists but is filtered out, while 2 and -1 are outside the range of files. Callers
    // get the same invalid index for all three and need no range check of their own.
    QVERIFY(!model.indexForFile(1).isValid());
    QVERIFY(!model.indexForFile(2).isValid());
    QVERIFY(!model.indexForFile(-1).isValid());
}

void TestFileTreeModel::foregroundFollowsTheme()
{
    const ScanOutcome outcome = outcomeOf({"x"});
    PathTree tree;
    tree.build(&outcome);
    FileTreeModel model;
    model.setSource(&outcome, &tree);
    // The same model is switched to dark and back to light, so the colour has to follow each call
    // and cannot be fixed when the source is set.
    for (const bool dark : {true, false}) {
        model.setDark(dark);
        QCOMPARE(model.index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), ui::text(dark));
    }
}

void TestFileTreeModel::emptySources()
{
    FileTreeModel model;
    // A model that was never given a source must already answer like an empty one, since a view
    // may ask before anything is loaded.
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.indexForFile(0).isValid());

    const ScanOutcome none;
    PathTree tree;
    tree.build(&none);
    // A source without files is different from no source: the pointers are set, but there are
    // still no rows.
    model.setSource(&none, &tree);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(tree.matchCount(), 0);
    // Null pointers detach the model again, and it returns to the empty state it started in.
    model.setSource(nullptr, nullptr);
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(TestFileTreeModel)
#include "test_filetreemodel.moc"
