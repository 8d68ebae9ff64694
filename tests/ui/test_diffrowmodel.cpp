// The diff pane's row model: roles, fold expansion and place-keeping anchors.
#include "diffview/diffrowmodel.h"

#include <QSignalSpy>
#include <QTest>

#include "support/signfile.h"

using namespace patch;
using patch::test::fileFromSigns;
using patch::ui::DiffRowModel;
using patch::ui::RowAnchor;

namespace {

// Trimming keeps three context lines on each side of a change and folds the rest of the run, so
// six leading context lines become a fold of 3 and three lines. The row numbers expected below
// rest on that.
ViewOptions trimmed(bool split = false)
{
    ViewOptions o;
    o.trimContext = true;
    o.split = split;
    return o;
}

}  // namespace

// Qt Test calls the private slots in declaration order and runs a slot once per row of its
// matching _data slot. Each test builds its own model, so none depends on what another left
// behind. The model is handed the file by address, so the FileRows must stay alive while the model
// is asked about it.
class TestDiffRowModel : public QObject {
    Q_OBJECT
private slots:
    void emptyModel();
    void roles();
    void expandFoldAt();
    void expandAndCollapseAll();
    void collapseHunkKeepsOthers();
    void headerRows();
    void anchorsAcrossLayouts_data();
    void anchorsAcrossLayouts();
    void anchorOnFoldedLine();
    void anchorOnExpandedFold();
    void anchorsThatCannotBeFound();
    void rowQuestions_data();
    void rowQuestions();
    void lineAnchors();
    void sameRows();
};

void TestDiffRowModel::emptyModel()
{
    DiffRowModel model;
    QCOMPARE(model.rowCount(), 0);
    // index(0) is out of range on an empty list and comes back invalid, so data() has to cope with
    // an invalid index.
    QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
    QVERIFY(!model.hasFolds());
    QCOMPARE(model.headerRowOfHunk(0), -1);
    QCOMPARE(model.rowForAnchor(RowAnchor{}), -1);
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
}

void TestDiffRowModel::roles()
{
    // Context lines are DiffRows 0 to 5, followed by two minus/plus couples. Split layout puts
    // each minus beside its plus, so the four changed lines take two display rows: 1 + 1 + 3 + 2 =
    // 7.
    const FileRows file = fileFromSigns({QStringLiteral("      -+-+")});
    DiffRowModel model;
    model.setContent(&file, trimmed(true), {});
    // H, fold of 3, 3 context pairs, pair (6,7), pair (8,9)
    QCOMPARE(model.rowCount(), 7);
    QCOMPARE(model.rowCount(model.index(0)), 0);
    const QModelIndex header = model.index(0);
    QCOMPARE(model.data(header, Qt::DisplayRole).toString(), QStringLiteral("@@ hunk 0 @@"));
    QCOMPARE(model.data(header, DiffRowModel::KindRole).toInt(), int(DisplayRowKind::HunkHeader));
    QCOMPARE(model.data(header, DiffRowModel::LabelRole).toString(), QStringLiteral("@@ hunk 0 @@"));
    QCOMPARE(model.data(header, DiffRowModel::FoldRole).toBool(), false);
    const QModelIndex fold = model.index(1);
    QCOMPARE(model.data(fold, DiffRowModel::FoldRole).toBool(), true);
    QCOMPARE(model.data(fold, Qt::DisplayRole).toString(), foldLabel(3));
    QCOMPARE(model.data(fold, DiffRowModel::HunkRole).toInt(), 0);
    // A pair's display text comes from its left side: row 5 holds DiffRows 6 and 7 and answers
    // "-6".
    const QModelIndex pair = model.index(5);
    QCOMPARE(model.data(pair, DiffRowModel::KindRole).toInt(), int(DisplayRowKind::Pair));
    QCOMPARE(model.data(pair, Qt::DisplayRole).toString(), QStringLiteral("-6"));
    QCOMPARE(model.data(pair, DiffRowModel::LabelRole).toString(), QString());
    QVERIFY(!model.data(pair, Qt::ToolTipRole).isValid());
    QVERIFY(!model.data(pair, Qt::UserRole + 4).isValid());
    QCOMPARE(model.flags(pair), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QVERIFY(!model.data(model.index(7), Qt::DisplayRole).isValid());

    // An added line with nothing on its left shows its right text.
    const FileRows added = fileFromSigns({QStringLiteral("-++")});
    model.setContent(&added, trimmed(true), {});
    QCOMPARE(model.data(model.index(2), Qt::DisplayRole).toString(), QStringLiteral("+2"));
}

void TestDiffRowModel::expandFoldAt()
{
    const FileRows file = fileFromSigns({QStringLiteral("      -")});
    DiffRowModel model;
    model.setContent(&file, trimmed(), {});
    QVERIFY(model.hasFolds());
    // The spy is created after setContent so that it counts only the calls below. Rows that are
    // not folds, and indexes off either end, must not cause a reset, since a reset makes an
    // attached view drop its selection.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.expandFoldAt(0);  // the header
    model.expandFoldAt(2);  // a line
    model.expandFoldAt(99);
    model.expandFoldAt(-1);
    QCOMPARE(resets.count(), 0);
    QVERIFY(model.expandedKeys().isEmpty());
    model.expandFoldAt(1);
    QCOMPARE(resets.count(), 1);
    // The key combines the hunk with the first DiffRow of the context run. The three hidden lines
    // take the place of the fold row: 6 - 1 + 3 = 8.
    QCOMPARE(model.expandedKeys(), (QSet<std::uint64_t>{foldKey(0, 0)}));
    QCOMPARE(model.rowCount(), 8);
    QVERIFY(!model.hasFolds());
}

void TestDiffRowModel::expandAndCollapseAll()
{
    // The first hunk fills DiffRows 0 to 16 with context runs starting at 0, 6 and 12; the second
    // starts at 17 and its run at 18. These starts give the keys expected below.
    FileRows file = fileFromSigns({QStringLiteral("     -     +     "), QStringLiteral("+     ")});
    ViewOptions options = trimmed();
    options.collapseWholeFile = true;
    DiffRowModel model;
    model.setContent(&file, options, {});
    QCOMPARE(model.rowCount(), 1);
    model.expandAllContext();
    // Key (-1, 0) belongs to the fold over the whole file. The run at 6 has five lines between two
    // changes, so trimming hides none of them, yet its key is recorded too.
    const QSet<std::uint64_t> all{foldKey(-1, 0), foldKey(0, 0), foldKey(0, 6), foldKey(0, 12), foldKey(1, 18)};
    QCOMPARE(model.expandedKeys(), all);
    QCOMPARE(model.rowCount(), 2 + file.rows.size());
    QVERIFY(!model.hasFolds());
    model.collapseAllContext();
    QVERIFY(model.expandedKeys().isEmpty());
    QCOMPARE(model.rowCount(), 1);

    // clear forgets the file and its keys.
    model.expandAllContext();
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.expandedKeys().isEmpty());
    QCOMPARE(model.file(), nullptr);
}

void TestDiffRowModel::collapseHunkKeepsOthers()
{
    const FileRows file = fileFromSigns({QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("      -")});
    DiffRowModel model;
    // Only (2, 2) names a context run that exists here, DiffRows 2 to 7. The other keys show that
    // collapsing goes by the hunk number in a key and leaves unmatched keys of other hunks in
    // place.
    const QSet<std::uint64_t> keys{foldKey(-1, 0), foldKey(1, 0), foldKey(2, 2), foldKey(2, 9), foldKey(3, 1)};
    model.setContent(&file, trimmed(), keys);
    QVERIFY(!model.hasFolds());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // -1 is the number used for the whole-file fold, not for a hunk, so nothing is collapsed even
    // though a key with that number is present.
    model.collapseHunkContext(-1);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(model.expandedKeys(), keys);
    model.collapseHunkContext(2);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.expandedKeys(), (QSet<std::uint64_t>{foldKey(-1, 0), foldKey(1, 0), foldKey(3, 1)}));
    QVERIFY(model.hasFolds());
}

void TestDiffRowModel::headerRows()
{
    const FileRows file = fileFromSigns({QStringLiteral("-      "), QStringLiteral("+")});
    DiffRowModel model;
    model.setContent(&file, trimmed(), {});
    QCOMPARE(model.headerRowOfHunk(0), 0);
    // Hunk 0 takes six rows: its header, the minus, three context lines and a fold over the last
    // three. The next header is therefore row 6.
    QCOMPARE(model.headerRowOfHunk(1), 6);
    QCOMPARE(model.headerRowOfHunk(2), -1);
    const RowAnchor header = model.anchorForRow(6);
    QCOMPARE(header.kind, DisplayRowKind::HunkHeader);
    QCOMPARE(header.hunkIndex, 1);
    QCOMPARE(model.rowForAnchor(header), 6);
}

void TestDiffRowModel::anchorsAcrossLayouts_data()
{
    // The expected row is in the other layout. Unified row 5 shows DiffRow 4, the second plus,
    // which sits on the right of split row 2. Starting from split row 2, the anchor takes the left
    // line, DiffRow 1, which is unified row 2.
    QTest::addColumn<QString>("signs");
    QTest::addColumn<bool>("fromSplit");
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<int>("toRow");

    // unified rows: H, -0, -1, -2, +3, +4, 5, 6; split rows: H, P0|3, P1|4, S2, P5, P6
    QTest::newRow("unified removed line to its pair") << "---++  " << false << 2 << 2;
    QTest::newRow("unified removed surplus line") << "---++  " << false << 3 << 3;
    QTest::newRow("unified added line to its pair") << "---++  " << false << 5 << 2;
    QTest::newRow("unified context") << "---++  " << false << 6 << 4;
    QTest::newRow("split pair to its removed line") << "---++  " << true << 2 << 2;
    QTest::newRow("split surplus to itself") << "---++  " << true << 3 << 3;
    QTest::newRow("split context") << "---++  " << true << 5 << 7;
}

void TestDiffRowModel::anchorsAcrossLayouts()
{
    QFETCH(QString, signs);
    QFETCH(bool, fromSplit);
    QFETCH(int, fromRow);
    QFETCH(int, toRow);
    const FileRows file = fileFromSigns({signs});
    DiffRowModel model;
    model.setContent(&file, trimmed(fromSplit), {});
    // The anchor is taken once and used in both layouts without being refreshed, so it has to name
    // a line of the file and not a display row.
    const RowAnchor anchor = model.anchorForRow(fromRow);
    model.setContent(&file, trimmed(!fromSplit), {});
    QCOMPARE(model.rowForAnchor(anchor), toRow);
    // And back again lands where it started when the row shows that line.
    model.setContent(&file, trimmed(fromSplit), {});
    const int back = model.rowForAnchor(anchor);
    QCOMPARE(back, fromRow);
}

void TestDiffRowModel::anchorOnFoldedLine()
{
    const FileRows file = fileFromSigns({QStringLiteral("-        ")});
    DiffRowModel model;
    model.setContent(&file, ViewOptions{}, {});
    // Row 8 shows DiffRow 7, which trimming folds away; the first visible
    // row after it is gone too, so it lands on the hunk's last row.
    RowAnchor anchor = model.anchorForRow(8);
    QCOMPARE(anchor.offset, 7);
    model.setContent(&file, trimmed(), {});
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.rowForAnchor(anchor), 5);

    const FileRows lead = fileFromSigns({QStringLiteral("        -")});
    model.setContent(&lead, ViewOptions{}, {});
    anchor = model.anchorForRow(2);  // DiffRow 1, folded below
    model.setContent(&lead, trimmed(), {});
    // H, fold 0..4, 5, 6, 7, -8: the first shown row after it.
    QCOMPARE(model.rowForAnchor(anchor), 2);
    QCOMPARE(model.displayRows()[2].leftRow, 5);
}

void TestDiffRowModel::anchorOnExpandedFold()
{
    const FileRows file = fileFromSigns({QStringLiteral("-"), QStringLiteral("-       +")});
    DiffRowModel model;
    model.setContent(&file, trimmed(), {});
    // Rows 0 and 1 belong to the first hunk, 2 is the second header, 3 the minus and 4 to 6 the
    // context kept after it. Of the seven context lines only DiffRow 5 is hidden, and its fold is
    // row 7.
    const int foldRow = 7;
    QCOMPARE(model.displayRows()[foldRow].kind, DisplayRowKind::Fold);
    const RowAnchor anchor = model.anchorForRow(foldRow);
    QCOMPARE(anchor.kind, DisplayRowKind::Fold);
    QCOMPARE(anchor.hunkIndex, 1);
    // runStart is the start of the whole run, not of the hidden part, which starts at 5. Opening
    // the fold therefore leads to DiffRow 2.
    QCOMPARE(anchor.runStart, 2);
    QCOMPARE(model.rowForAnchor(anchor), foldRow);
    model.expandFoldAt(foldRow);
    // The run's first row.
    const int row = model.rowForAnchor(anchor);
    QCOMPARE(model.displayRows()[row].leftRow, 2);
}

void TestDiffRowModel::anchorsThatCannotBeFound()
{
    const FileRows file = fileFromSigns({QStringLiteral(" - ")});
    ViewOptions whole;
    whole.collapseWholeFile = true;
    DiffRowModel model;
    model.setContent(&file, whole, {});
    // The whole-file fold belongs to no hunk, so its anchor cannot be looked up, not even in the
    // layout it came from.
    const RowAnchor wholeFile = model.anchorForRow(0);
    QCOMPARE(wholeFile.hunkIndex, -1);
    QCOMPARE(wholeFile.kind, DisplayRowKind::Fold);
    QCOMPARE(model.rowForAnchor(wholeFile), -1);

    RowAnchor elsewhere;
    elsewhere.hunkIndex = 4;
    model.setContent(&file, ViewOptions{}, {});
    QCOMPARE(model.rowForAnchor(elsewhere), -1);
    // Row 17 is past the four rows. The result is an ordinary-looking anchor to the start of hunk
    // 0, so a caller cannot tell from it that the row did not exist.
    const RowAnchor outOfRange = model.anchorForRow(17);
    QCOMPARE(outOfRange.hunkIndex, 0);
    QCOMPARE(outOfRange.offset, 0);
    QCOMPARE(outOfRange.kind, DisplayRowKind::Single);
}

void TestDiffRowModel::rowQuestions_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("kind");  // -1: no row
    QTest::addColumn<bool>("fold");
    QTest::addColumn<int>("hunk");
    // Two hunks, trimmed: H0, fold of 2, 3 context, -, H1, -, +.
    QTest::newRow("before the rows") << -1 << -1 << false << -1;
    QTest::newRow("first header") << 0 << int(DisplayRowKind::HunkHeader) << false << 0;
    QTest::newRow("fold") << 1 << int(DisplayRowKind::Fold) << true << 0;
    QTest::newRow("line") << 2 << int(DisplayRowKind::Single) << false << 0;
    QTest::newRow("second header") << 6 << int(DisplayRowKind::HunkHeader) << false << 1;
    QTest::newRow("last row") << 8 << int(DisplayRowKind::Single) << false << 1;
    QTest::newRow("past the rows") << 9 << -1 << false << -1;
}

void TestDiffRowModel::rowQuestions()
{
    QFETCH(int, row);
    QFETCH(int, kind);
    const FileRows file = fileFromSigns({QStringLiteral("     -"), QStringLiteral("-+")});
    DiffRowModel model;
    model.setContent(&file, trimmed(), {});
    QCOMPARE(model.rowCount(), 9);
    const DisplayRow* shown = model.rowAt(row);
    QCOMPARE(shown ? int(shown->kind) : -1, kind);
    QTEST(model.isFold(row), "fold");
    QTEST(model.hunkAt(row), "hunk");

    // Lines and hunks of the file, by index; none without a file.
    QCOMPARE(model.diffRow(5), &file.rows[5]);
    QCOMPARE(model.diffRow(int(file.rows.size())), nullptr);
    QCOMPARE(model.diffRow(-1), nullptr);
    QCOMPARE(model.hunk(1), &file.hunks[1]);
    QCOMPARE(model.hunk(2), nullptr);
    QCOMPARE(model.hunk(-1), nullptr);
    model.clear();
    QCOMPARE(model.rowAt(0), nullptr);
    QCOMPARE(model.hunkAt(0), -1);
    QCOMPARE(model.diffRow(0), nullptr);
    QCOMPARE(model.hunk(0), nullptr);
}

void TestDiffRowModel::lineAnchors()
{
    // A line of the second hunk folded away by trimming is found again
    // once its run is opened, and its anchor matches the one of its row.
    const FileRows file = fileFromSigns({QStringLiteral("-"), QStringLiteral("-       +")});
    DiffRowModel model;
    model.setContent(&file, ViewOptions{}, {});
    // The 3 is a DiffRow index counted over the whole file, not within hunk 1. The line is on row
    // 5, after two headers and DiffRows 0 to 2.
    const int shownRow = model.rowForAnchor(model.anchorForLine(1, 3));
    QCOMPARE(model.rowAt(shownRow)->leftRow, 3);
    const RowAnchor fromRow = model.anchorForRow(shownRow);
    const RowAnchor fromLine = model.anchorForLine(1, 3);
    QCOMPARE(fromLine.hunkIndex, fromRow.hunkIndex);
    QCOMPARE(fromLine.offset, fromRow.offset);
    QCOMPARE(fromLine.kind, DisplayRowKind::Single);
    // A hunk the file does not have keeps the offset at 0.
    QCOMPARE(model.anchorForLine(7, 3).offset, 0);
}

void TestDiffRowModel::sameRows()
{
    const FileRows file = fileFromSigns({QStringLiteral("      -")});
    DiffRowModel model;
    model.setContent(&file, trimmed(), {});
    const QList<DisplayRow> before = model.displayRows();
    QVERIFY(model.showsSameRows(before));
    model.expandAllContext();
    QCOMPARE(model.rowCount(), int(before.size()) + 2);
    QVERIFY(!model.showsSameRows(before));
    // Opening the one-line fold after the change replaces one row by one.
    const FileRows oneFold = fileFromSigns({QStringLiteral("-    ")});
    // Header, minus, three kept lines and a fold over the fourth make six rows, and so does the
    // opened hunk. Comparing row counts alone would miss the change.
    model.setContent(&oneFold, trimmed(), {});
    const QList<DisplayRow> folded = model.displayRows();
    model.expandAllContext();
    QCOMPARE(model.rowCount(), int(folded.size()));
    QVERIFY(!model.showsSameRows(folded));
    QVERIFY(!model.showsSameRows({}));
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included below it;
// without that the meta-object code would be missing at link time.
QTEST_MAIN(TestDiffRowModel)
#include "test_diffrowmodel.moc"
