// The visible rows of a file: headers, trimmed context with folds, and the
// side-by-side pairing of removed and added lines.
#include "materialize/displayrows.h"

#include <QTest>

#include <algorithm>

#include "support/signfile.h"

using namespace patch;
using patch::test::fileFromSigns;

namespace {

// Turns lists of display rows into short strings, so that a whole layout can be compared with one
// line of a table. Files come from sign strings, one string per hunk and one character per row,
// and rows are numbered through the whole file, so a second hunk goes on where the first ended.
// buildDisplayRows gets such a file with view options and the keys of the opened folds. Later
// slots check those keys from the other side, by asking which keys bring a given line into view. A
// negative row number, meaning that side is empty, is written as a dash.
QString index(std::int32_t i) { return i < 0 ? QStringLiteral("-") : QString::number(i); }

// H<hunk>, S<left>|<right>, P<left>|<right>, F<hiddenStart>+<count>@<runStart>
QString describe(const QList<DisplayRow>& rows)
{
    QStringList parts;
    for (const DisplayRow& r : rows) {
        switch (r.kind) {
        case DisplayRowKind::HunkHeader:
            parts << QStringLiteral("H%1").arg(r.hunkIndex);
            break;
        case DisplayRowKind::Single:
            parts << QStringLiteral("S%1|%2").arg(index(r.leftRow), index(r.rightRow));
            break;
        case DisplayRowKind::Pair:
            parts << QStringLiteral("P%1|%2").arg(index(r.leftRow), index(r.rightRow));
            break;
        case DisplayRowKind::Fold:
            // The hidden start and the run start differ when context is kept ahead of the fold.
            // F4+1@1 hides row 4 of a run that begins at row 1, and it is the run start that goes
            // into the fold key.
            parts << QStringLiteral("F%1+%2@%3").arg(r.hiddenStart).arg(r.hiddenCount).arg(r.runStart);
            break;
        }
    }
    return parts.join(u' ');
}

using Keys = QList<quint64>;

}  // namespace

// QFETCH and addColumn need the list type known to Qt's meta-type system; the alias also keeps the
// comma-free name the macro needs.
Q_DECLARE_METATYPE(Keys)

class TestDisplayRows : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void foldRowsCarryHunkAndLabel();
    void wholeFileFold();
    void viewerOptions();
    void foldKeys();
    void foldKeysShowEveryLine_data();
    void foldKeysShowEveryLine();
    void labels();
    void nullFile();
    void namesOutsideTheRowsAreClamped();
};

// In the sign strings a space is context, a minus a removed row and a plus an added one. Without
// split, each row sits in the left index whatever its sign, so an added row reads S1|- as well.
void TestDisplayRows::rows_data()
{
    QTest::addColumn<QStringList>("hunks");
    QTest::addColumn<bool>("split");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<int>("contextLines");
    QTest::addColumn<Keys>("expanded");
    QTest::addColumn<QString>("expected");

    const QStringList fiveBefore{QStringLiteral("     -")};
    // Rows 0 to 4 are context and row 5 is the change. The three nearest, 2 to 4, stay, which
    // leaves 0 and 1 to fold: F0+2@0.
    QTest::newRow("5 lines before a change fold 2")
        << fiveBefore << false << true << 3 << Keys{} << "H0 F0+2@0 S2|- S3|- S4|- S5|-";
    QTest::newRow("3 lines before a change stay")
        << QStringList{QStringLiteral("   -")} << false << true << 3 << Keys{} << "H0 S0|- S1|- S2|- S3|-";
    // A run between two changes keeps three rows at each end. Rows 1 to 7 keep 1 to 3 and 5 to 7,
    // so row 4 is folded; with six rows nothing is left over.
    QTest::newRow("7 lines between changes fold 1")
        << QStringList{QStringLiteral("-       +")} << false << true << 3 << Keys{}
        << "H0 S0|- S1|- S2|- S3|- F4+1@1 S5|- S6|- S7|- S8|-";
    QTest::newRow("6 lines between changes stay")
        << QStringList{QStringLiteral("-      +")} << false << true << 3 << Keys{}
        << "H0 S0|- S1|- S2|- S3|- S4|- S5|- S6|- S7|-";
    QTest::newRow("4 lines after the last change fold 1")
        << QStringList{QStringLiteral("-    ")} << false << true << 3 << Keys{} << "H0 S0|- S1|- S2|- S3|- F4+1@1";
    // With no change to lean on, the run is treated as if it had one on both sides: of rows 0 to
    // 7, only 3 and 4 are hidden.
    QTest::newRow("hunk without a change keeps both ends")
        << QStringList{QStringLiteral("        ")} << false << true << 3 << Keys{}
        << "H0 S0|- S1|- S2|- F3+2@0 S5|- S6|- S7|-";
    QTest::newRow("expanded run shows whole")
        << fiveBefore << false << true << 3 << Keys{foldKey(0, 0)} << "H0 S0|- S1|- S2|- S3|- S4|- S5|-";
    // The key holds hunk 1, so the run at row 0 of hunk 0 stays folded although the run start
    // matches.
    QTest::newRow("key of another hunk does not expand")
        << fiveBefore << false << true << 3 << Keys{foldKey(1, 0)} << "H0 F0+2@0 S2|- S3|- S4|- S5|-";
    QTest::newRow("trimming off shows everything whatever the keys")
        << fiveBefore << false << false << 3 << Keys{} << "H0 S0|- S1|- S2|- S3|- S4|- S5|-";
    // Zero is raised to one. Row 4 stays next to the change and rows 0 to 3 fold.
    QTest::newRow("zero context lines keep one")
        << fiveBefore << false << true << 0 << Keys{} << "H0 F0+4@0 S4|- S5|-";
    // Removed rows 0 and 1 meet the added row 2. The first two pair up, and the removed row left
    // over stands alone on the left.
    QTest::newRow("split pairs removed with added")
        << QStringList{QStringLiteral("--+")} << true << true << 3 << Keys{} << "H0 P0|2 S1|-";
    // Pairing needs the removed rows to come first. An added row followed by a removed one gives
    // two single rows, one on each side.
    QTest::newRow("split added before removed")
        << QStringList{QStringLiteral("+-")} << true << true << 3 << Keys{} << "H0 S-|0 S1|-";
    // A removed row after added ones starts a new block: 0 pairs with 1, 2 with 3, and row 4 is
    // left alone on the right.
    QTest::newRow("split two blocks in one run")
        << QStringList{QStringLiteral("-+-++")} << true << true << 3 << Keys{} << "H0 P0|1 P2|3 S-|4";
    QTest::newRow("split context is paired with itself")
        << QStringList{QStringLiteral("     -+ ")} << true << true << 3 << Keys{}
        << "H0 F0+2@0 P2|2 P3|3 P4|4 P5|6 P7|7";
    QTest::newRow("unified keeps patch order")
        << QStringList{QStringLiteral("-+-+")} << false << true << 3 << Keys{} << "H0 S0|- S1|- S2|- S3|-";
    // Hunk 1 begins at row 2. Its context run covers rows 3 to 7, keeps 3 to 5 and hides 6 and 7,
    // so the run start is 3 and not a number counted from the hunk.
    QTest::newRow("two hunks")
        << QStringList{QStringLiteral(" -"), QStringLiteral("+     ")} << false << true << 3 << Keys{}
        << "H0 S0|- S1|- H1 S2|- S3|- S4|- S5|- F6+2@3";
    QTest::newRow("fold key names the run of its own hunk")
        << QStringList{QStringLiteral(" -"), QStringLiteral("+     ")} << false << true << 3 << Keys{foldKey(1, 3)}
        << "H0 S0|- S1|- H1 S2|- S3|- S4|- S5|- S6|- S7|-";
}

void TestDisplayRows::rows()
{
    QFETCH(QStringList, hunks);
    QFETCH(bool, split);
    QFETCH(bool, trim);
    QFETCH(int, contextLines);
    QFETCH(Keys, expanded);
    QFETCH(QString, expected);
    const FileRows file = fileFromSigns(hunks);
    ViewOptions options;
    options.split = split;
    options.trimContext = trim;
    options.contextLines = contextLines;
    // The table carries a list, while buildDisplayRows takes a set of std::uint64_t, so the keys
    // are copied over one by one.
    QSet<std::uint64_t> keys;
    for (quint64 k : expanded)
        keys.insert(k);
    QCOMPARE(describe(buildDisplayRows(&file, options, keys)), expected);
}

void TestDisplayRows::foldRowsCarryHunkAndLabel()
{
    const FileRows file = fileFromSigns({QStringLiteral("-"), QStringLiteral("-       +")});
    ViewOptions options;
    options.trimContext = true;
    const QList<DisplayRow> rows = buildDisplayRows(&file, options, {});
    QCOMPARE(rows[2].kind, DisplayRowKind::HunkHeader);
    QCOMPARE(rows[2].label, QStringLiteral("@@ hunk 1 @@"));
    QCOMPARE(rows[2].hunkIndex, 1);
    // Two headers, row 0, and rows 1 to 4 come first, seven entries in all, which puts the fold
    // for row 5 at position 7.
    const DisplayRow& fold = rows[7];
    QCOMPARE(fold.kind, DisplayRowKind::Fold);
    QCOMPARE(fold.hunkIndex, 1);
    QCOMPARE(fold.hiddenCount, 1);
    QCOMPARE(fold.label, QString::fromUtf8("\u22EF 1 line hidden \u00B7 click to expand"));
    // Row 0 is the whole of hunk 0. Any other row here, the fold included, must carry hunk 1.
    for (const DisplayRow& r : rows)
        if (r.kind != DisplayRowKind::HunkHeader)
            QCOMPARE(r.hunkIndex, r.leftRow == 0 ? 0 : 1);
}

void TestDisplayRows::wholeFileFold()
{
    const FileRows file = fileFromSigns({QStringLiteral(" - +"), QStringLiteral("-+")});
    ViewOptions options;
    options.collapseWholeFile = true;
    options.collapseLabel = QStringLiteral("Whitespace-only changes \u00B7 click to expand");
    const QList<DisplayRow> rows = buildDisplayRows(&file, options, {});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].kind, DisplayRowKind::Fold);
    QCOMPARE(rows[0].hunkIndex, -1);
    // The four rows of the first hunk and the two of the second are counted together; the two
    // headers are not.
    QCOMPARE(rows[0].hiddenCount, 6);
    QCOMPARE(rows[0].hiddenStart, 0);
    QCOMPARE(rows[0].runStart, 0);
    QCOMPARE(rows[0].label, options.collapseLabel);

    // The whole-file fold belongs to no hunk, so its key uses -1 with run start 0. Once it is
    // open, the headers and rows of both hunks come back.
    const QList<DisplayRow> open = buildDisplayRows(&file, options, {foldKey(-1, 0)});
    QCOMPARE(describe(open), QStringLiteral("H0 S0|- S1|- S2|- S3|- H1 S4|- S5|-"));
}

void TestDisplayRows::viewerOptions()
{
    FileRows file = fileFromSigns({QStringLiteral("        -+        ")});
    ViewOptions plain = viewOptionsFor(file, true, true);
    QVERIFY(plain.split);
    QVERIFY(plain.trimContext);
    QCOMPARE(plain.contextLines, 3);
    QVERIFY(!plain.collapseWholeFile);
    QCOMPARE(describe(buildDisplayRows(&file, plain, allFoldKeys(&file))).count(u'F'), 0);
    // The context runs begin at rows 0 and 10, with the changes at 8 and 9 between them. The
    // whole-file key is in the set even though this file is not collapsed.
    QCOMPARE(allFoldKeys(&file), (QSet<std::uint64_t>{foldKey(-1, 0), foldKey(0, 0), foldKey(0, 10)}));
    // A null file has no runs, which leaves the whole-file key alone.
    QCOMPARE(allFoldKeys(nullptr), QSet<std::uint64_t>{foldKey(-1, 0)});

    file.whitespaceOnly = true;
    ViewOptions ws = viewOptionsFor(file, false, false);
    QVERIFY(ws.collapseWholeFile);
    QCOMPARE(ws.collapseLabel, QString::fromUtf8("Whitespace-only changes \u00B7 click to expand"));
    // The first flag is cleared before the second is set, so the label that follows can come from
    // the line-ending flag alone.
    file.whitespaceOnly = false;
    file.lineEndingOnly = true;
    ViewOptions le = viewOptionsFor(file, false, false);
    QVERIFY(le.collapseWholeFile);
    QCOMPARE(le.collapseLabel, QString::fromUtf8("Line-ending only \u00B7 click to expand"));
}

void TestDisplayRows::foldKeys()
{
    // The key of the whole file has just the top bit set, which keeps it apart from the keys of
    // the first hunks.
    QCOMPARE(foldKey(-1, 0), Q_UINT64_C(0x8000000000000000));
    QCOMPARE(foldKey(0, 0), Q_UINT64_C(0x100000000));
    // The upper 32 bits hold the hunk number plus one and the lower 32 the run start, so hunk 2
    // with run 5 gives 3 shifted up, with 5 below.
    QCOMPARE(foldKey(2, 5), (Q_UINT64_C(3) << 32) | 5);
    QCOMPARE(foldKey(1, 0x7fffffff), (Q_UINT64_C(2) << 32) | 0x7fffffff);
    QVERIFY(foldKey(0, 7) != foldKey(1, 7));
}

void TestDisplayRows::foldKeysShowEveryLine_data()
{
    QTest::addColumn<QStringList>("hunks");
    QTest::addColumn<bool>("split");
    QTest::addColumn<bool>("wholeFile");
    // The runs have 8, 7 and 8 rows. At the default context of three they hide 5, 1 and 5, so each
    // position of a fold occurs.
    QTest::newRow("runs before, between and after changes")
        << QStringList{QStringLiteral("        -       +        ")} << false << false;
    QTest::newRow("the same side by side") << QStringList{QStringLiteral("        -       +        ")} << true << false;
    QTest::newRow("a hunk of context only, then another")
        << QStringList{QStringLiteral("          "), QStringLiteral("  --++         -")} << false << false;
    QTest::newRow("the whole file folded") << QStringList{QStringLiteral("       -+       "), QStringLiteral("-+")} << true
                                           << true;
}

void TestDisplayRows::foldKeysShowEveryLine()
{
    // Whatever folds hide a line, its keys open them, and they open no
    // other run of context than the line's own.
    QFETCH(QStringList, hunks);
    QFETCH(bool, split);
    QFETCH(bool, wholeFile);
    const FileRows file = fileFromSigns(hunks);
    ViewOptions options;
    options.split = split;
    options.trimContext = true;
    options.collapseWholeFile = wholeFile;
    // A line counts as shown when either side holds it. Folds and headers are left out, so their
    // own row fields can't pass for a visible line.
    const auto shows = [](const QList<DisplayRow>& rows, std::int32_t line) {
        return std::any_of(rows.cbegin(), rows.cend(), [line](const DisplayRow& r) {
            return r.kind != DisplayRowKind::Fold && r.kind != DisplayRowKind::HunkHeader
                && (r.leftRow == line || r.rightRow == line);
        });
    };
    int hidden = 0;
    for (std::int32_t h = 0; h < file.hunks.size(); ++h) {
        for (std::int32_t line = file.hunks[h].firstRow; line < file.hunks[h].endRow; ++line) {
            const QSet<std::uint64_t> keys = foldKeysShowing(file, h, line);
            QVERIFY(keys.contains(foldKey(-1, 0)));
            // At most the whole-file key and the key of one run are needed, since a line lies in
            // no more than one run.
            QVERIFY(keys.size() <= 2);
            // This counts the lines that stay out of sight without keys. If nothing were folded,
            // the checks below would pass without proving anything.
            hidden += shows(buildDisplayRows(&file, options, {}), line) ? 0 : 1;
            const QList<DisplayRow> opened = buildDisplayRows(&file, options, keys);
            QVERIFY2(shows(opened, line), qPrintable(QStringLiteral("hunk %1 line %2: %3").arg(h).arg(line).arg(describe(opened))));
            // The other hunk's lines are not keys of this one.
            QVERIFY(foldKeysShowing(file, h, h + 1 < file.hunks.size() ? file.hunks[h + 1].firstRow : file.hunks[h].endRow)
                        .isEmpty());
        }
    }
    QVERIFY(hidden > 0);  // the table's files fold something
    // A hunk number below or past the list gives an empty set, so -1 is not taken as a request for
    // the whole-file fold.
    QVERIFY(foldKeysShowing(file, -1, 0).isEmpty());
    QVERIFY(foldKeysShowing(file, std::int32_t(file.hunks.size()), 0).isEmpty());
}

void TestDisplayRows::labels()
{
    QCOMPARE(foldLabel(1), QString::fromUtf8("\u22EF 1 line hidden \u00B7 click to expand"));
    QCOMPARE(foldLabel(2), QString::fromUtf8("\u22EF 2 lines hidden \u00B7 click to expand"));
    // The count is written as plain digits, without a separator for thousands.
    QCOMPARE(foldLabel(12345), QString::fromUtf8("\u22EF 12345 lines hidden \u00B7 click to expand"));
}

void TestDisplayRows::nullFile()
{
    ViewOptions options;
    options.collapseWholeFile = true;
    // A null file gives no rows at all, even with the option that would otherwise produce a
    // whole-file fold.
    QVERIFY(buildDisplayRows(nullptr, options, {}).isEmpty());
}

void TestDisplayRows::namesOutsideTheRowsAreClamped()
{
    FileRows file = fileFromSigns({QStringLiteral(" -")});
    // The file holds two rows, so an end of 40 must be cut to 2 before rows are read.
    file.hunks[0].endRow = 40;
    DiffHunk stray;
    stray.firstRow = -5;
    stray.endRow = -1;
    // This hunk's range lies wholly below zero. Its header still appears as H1, with no rows after
    // it.
    file.hunks.append(stray);
    QCOMPARE(describe(buildDisplayRows(&file, ViewOptions{}, {})), QStringLiteral("H0 S0|- S1|- H1"));
}

// These checks need no application object, so none is created.
QTEST_APPLESS_MAIN(TestDisplayRows)
#include "test_displayrows.moc"
