// The file tree pane over trees too large to lay out in one turn: folders
// are expanded over later turns of the event loop, a bounded number of rows
// each, with the current row kept in place, and a new set of rows starts
// the expansion over.

#include "document/pathtree.h"
#include "filetree/filetree.h"
#include "filetree/filetreemodel.h"
#include "treefixtures.h"
#include "treepane.h"

#include <QApplication>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <cstdint>

using namespace patch;
using namespace patch::ui;
using patch::test::outcomeOf;
using patch::test::Pane;

namespace {

// More rows than the pane expands in one turn: `folders` directories of
// `perFolder` files, "dNNNN/fNNN.txt".
ScanOutcome foldersOf(int folders, int perFolder)
{
    QStringList paths;
    paths.reserve(folders * perFolder);
    for (int d = 0; d < folders; ++d) {
        for (int f = 0; f < perFolder; ++f)
            paths.append(QStringLiteral("d%1/f%2.txt").arg(d, 4, 10, QLatin1Char('0')).arg(f, 3, 10, QLatin1Char('0')));
    }
    return outcomeOf(paths);
}

// The same files "dNNNN/fNNN.txt" in the order named: folder by folder, the
// other way round, one file of each folder in turn, or shuffled.
ScanOutcome foldersInOrder(int folders, int perFolder, const QString& order)
{
    QList<int> files;
    for (int k = 0; k < folders * perFolder; ++k)
        files.append(k);
    if (order == QLatin1String("reversed")) {
        std::reverse(files.begin(), files.end());
    } else if (order == QLatin1String("roundrobin")) {
        files.clear();
        for (int f = 0; f < perFolder; ++f) {
            for (int d = 0; d < folders; ++d)
                files.append(d * perFolder + f);
        }
    } else if (order == QLatin1String("random")) {
        std::uint32_t state = 7;
        for (qsizetype i = files.size() - 1; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            files.swapItemsAt(i, qsizetype(state % std::uint32_t(i + 1)));
        }
    }
    QStringList paths;
    for (const int k : files)
        paths.append(QStringLiteral("d%1/f%2.txt").arg(k / perFolder, 4, 10, QLatin1Char('0')).arg(k % perFolder, 3, 10, QLatin1Char('0')));
    return outcomeOf(paths);
}

bool allExpanded(const QTreeView& view)
{
    const auto* model = static_cast<const FileTreeModel*>(view.model());
    const QModelIndexList parents = model->parentRows();
    return std::all_of(parents.cbegin(), parents.cend(), [&](const QModelIndex& i) { return view.isExpanded(i); });
}

}  // namespace

class TestFileTreeTurns : public QObject {
    Q_OBJECT
private slots:
    void largeTreeExpandsOverTurns();
    void largeTreeRestartsOnNewRows();
    void sameWorkInAnyOrder();
};

void TestFileTreeTurns::largeTreeExpandsOverTurns()
{
    const int perFolder = 250;
    const int folders = FileTree::kRowsExpandedPerTurn * 5 / 2 / perFolder;
    Pane pane(foldersOf(folders, perFolder));
    pane.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane.widget));
    // Showing the pane ran the turns of the first set; a new set starts over.
    pane.widget.setSource(&pane.outcome, &pane.tree);
    const QAbstractItemModel* model = pane.view->model();
    QCOMPARE(model->rowCount(), folders);
    QVERIFY(pane.widget.isExpanding());
    QVERIFY(pane.view->isExpanded(model->index(0, 0)));
    QVERIFY(!pane.view->isExpanded(model->index(folders - 1, 0)));

    // A file whose folder is still waiting is shown at once, and stays where
    // it is on screen while the folders above it open.
    const int middle = (folders / 2) * perFolder + 7;
    pane.widget.selectFile(middle);
    const QModelIndex current = pane.fileIndex(middle);
    QCOMPARE(pane.view->currentIndex(), current);
    const int top = pane.view->visualRect(current).top();
    QVERIFY(pane.view->viewport()->rect().contains(pane.view->visualRect(current).center()));

    int rowsThisTurn = 0;
    connect(pane.view, &QTreeView::expanded, pane.view,
            [&](const QModelIndex& index) { rowsThisTurn += model->rowCount(index); });
    int turns = 0;
    while (pane.widget.isExpanding() && turns < folders) {
        rowsThisTurn = 0;
        QCoreApplication::processEvents();
        ++turns;
        QVERIFY2(rowsThisTurn <= FileTree::kRowsExpandedPerTurn + perFolder, qPrintable(QString::number(rowsThisTurn)));
        QCOMPARE(pane.view->visualRect(current).top(), top);
    }
    QVERIFY(!pane.widget.isExpanding());
    QVERIFY(turns >= 2);
    QVERIFY(allExpanded(*pane.view));
    QCOMPARE(pane.view->currentIndex(), current);
    QVERIFY(pane.view->visualRect(pane.fileIndex(folders * perFolder - 1)).isValid());
}

void TestFileTreeTurns::largeTreeRestartsOnNewRows()
{
    const int perFolder = 250;
    const int folders = FileTree::kRowsExpandedPerTurn * 2 / perFolder;
    Pane pane(foldersOf(folders, perFolder));
    QVERIFY(pane.widget.isExpanding());

    // A filter leaving few rows expands them at once and drops the rows still
    // waiting from the larger set.
    pane.widget.setFilter(QStringLiteral("d0003/"));
    QVERIFY(!pane.widget.isExpanding());
    QCOMPARE(pane.widget.matchCount(), perFolder);
    QVERIFY(allExpanded(*pane.view));

    // Back to every row: expanded over turns again, from the top.
    pane.widget.setFilter(QString());
    QVERIFY(pane.widget.isExpanding());
    QVERIFY(pane.view->isExpanded(pane.view->model()->index(0, 0)));

    // A new patch mid-way: the old rows are never touched again.
    ScanOutcome other = outcomeOf({"x/one.c", "x/two.c", "three.c"});
    PathTree otherTree;
    otherTree.build(&other);
    pane.widget.setSource(&other, &otherTree);
    QVERIFY(!pane.widget.isExpanding());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(pane.view->model()->rowCount(), 2);
    QVERIFY(allExpanded(*pane.view));
}

// The view's work on a large tree does not depend on the order of the files:
// the same folders are expanded, the same rows shown, in as many turns, when
// the patch lists the files round robin over the folders or shuffled.
void TestFileTreeTurns::sameWorkInAnyOrder()
{
    const int perFolder = 250;
    const int folders = FileTree::kRowsExpandedPerTurn * 3 / 2 / perFolder;
    int treeExpansions = 0;
    int treeTurns = 0;
    for (const QString order : {"tree", "reversed", "roundrobin", "random"}) {
        Pane pane(foldersInOrder(folders, perFolder, order));
        int expansions = 0;
        int rows = 0;
        const QAbstractItemModel* model = pane.view->model();
        connect(pane.view, &QTreeView::expanded, pane.view, [&](const QModelIndex& index) {
            ++expansions;
            rows += model->rowCount(index);
        });
        // From the start: the pane's first turn ran when it was made.
        pane.widget.setSource(&pane.outcome, &pane.tree);
        QVERIFY(pane.widget.isExpanding());
        int turns = 1;
        while (pane.widget.isExpanding() && turns <= folders) {
            QCoreApplication::processEvents();
            ++turns;
        }
        QVERIFY(!pane.widget.isExpanding());
        QVERIFY(allExpanded(*pane.view));
        QCOMPARE(model->rowCount(), folders);
        QCOMPARE(rows, folders * perFolder);
        if (order == QLatin1String("tree")) {
            treeExpansions = expansions;
            treeTurns = turns;
            QCOMPARE(expansions, folders);
        }
        QVERIFY2(expansions <= treeExpansions, qPrintable(order));
        QVERIFY2(turns <= treeTurns, qPrintable(order));
    }
}

QTEST_MAIN(TestFileTreeTurns)
#include "test_filetreeturns.moc"
