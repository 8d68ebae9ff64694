// The order in which a tree row's and a file header's parts give way when
// room runs out: badges, then squares, then counts (short, then none),
// then the letter, and the name or path last. Pure widths first, then the
// same order with widths measured in the fonts in use.
#include "diffview/headerfit.h"
#include "diffview/headerposition.h"
#include "filetree/rowgeometry.h"
#include "theme/theme.h"

#include <QFontMetrics>
#include <QTest>

using namespace patch::ui;

// Test columns hold their values by meta type, so the enum is declared to Qt here, at global scope
// and before the first addColumn<CountsForm>.
Q_DECLARE_METATYPE(CountsForm)

class TestGiveWay : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs these slots by name: a slot ending in _data fills a table, then the slot
    // without the suffix runs once for each row. Renaming just one of a pair leaves QFETCH and
    // QTEST without their columns.
    void treeRow_data();
    void treeRow();
    void treeRowWithMatches_data();
    void treeRowWithMatches();
    void matchCounts_data();
    void matchCounts();
    void treeRowInTheFonts_data();
    void treeRowInTheFonts();
    void position_data();
    void position();
    void header_data();
    void header();
    void counts_data();
    void counts();
    void folderArrows_data();
    void folderArrows();
};

// Apart from the special rows at the end, each part is tested at the width where it just fits and
// at one pixel less, so an off-by-one in a comparison fails a row.
void TestGiveWay::treeRow_data()
{
    // The order of the columns is the order of the values streamed into each row, and the types
    // must match exactly. The inputs come first, then the expected fit.
    QTest::addColumn<std::vector<int>>("badges");
    QTest::addColumn<int>("squares");
    QTest::addColumn<int>("counts");
    QTest::addColumn<int>("shortCounts");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("badgesDropped");
    QTest::addColumn<bool>("squaresKept");
    QTest::addColumn<CountsForm>("countsForm");
    QTest::addColumn<bool>("letterKept");
    QTest::addColumn<int>("nameWidth");

    // Letter 18 and name 100 in every row; badges 30 and 20, squares 35,
    // counts 60 (short 40): 263 in all.
    const std::vector<int> two{30, 20};
    using C = CountsForm;
    QTest::newRow("all fit") << two << 35 << 60 << 40 << 263 << 0 << true << C::Whole << true << 100;
    // One pixel short costs a whole badge, and the one at the front of the list goes first: 263 -
    // 30 = 233 is used of 262. Dropping the 20 would also have been enough, so this row fixes
    // which end is cut.
    QTest::newRow("the first badge goes") << two << 35 << 60 << 40 << 262 << 1 << true << C::Whole << true << 100;
    QTest::newRow("without the first badge, exactly") << two << 35 << 60 << 40 << 233 << 1 << true << C::Whole << true << 100;
    QTest::newRow("both badges go") << two << 35 << 60 << 40 << 232 << 2 << true << C::Whole << true << 100;
    // With both badges gone 35 + 60 + 18 + 100 = 213 is needed, one more than the room. Without
    // the squares it is 178.
    QTest::newRow("the squares go") << two << 35 << 60 << 40 << 212 << 2 << false << C::Whole << true << 100;
    QTest::newRow("without the squares, exactly") << two << 35 << 60 << 40 << 178 << 2 << false << C::Whole << true << 100;
    // 60 + 18 + 100 = 178 no longer fits, but the short form needs 40 + 18 + 100 = 158.
    QTest::newRow("short counts") << two << 35 << 60 << 40 << 177 << 2 << false << C::Short << true << 100;
    QTest::newRow("short counts, exactly") << two << 35 << 60 << 40 << 158 << 2 << false << C::Short << true << 100;
    QTest::newRow("no counts") << two << 35 << 60 << 40 << 157 << 2 << false << C::None << true << 100;
    QTest::newRow("letter and name, exactly") << two << 35 << 60 << 40 << 118 << 2 << false << C::None << true << 100;
    QTest::newRow("the letter goes") << two << 35 << 60 << 40 << 117 << 2 << false << C::None << false << 100;
    QTest::newRow("the name alone, whole") << two << 35 << 60 << 40 << 100 << 2 << false << C::None << false << 100;
    // The name has no step of its own: once it stands alone its width is simply the room, down to
    // 0.
    QTest::newRow("the name shortens last") << two << 35 << 60 << 40 << 99 << 2 << false << C::None << false << 99;
    QTest::newRow("no room") << two << 35 << 60 << 40 << 0 << 2 << false << C::None << false << 0;
    // A negative room counts as 0, so a caller may subtract margins without checking, and the
    // name's width is never negative.
    QTest::newRow("less than none") << two << 35 << 60 << 40 << -5 << 2 << false << C::None << false << 0;
    // Today's rows: no badges.
    const std::vector<int> none;
    QTest::newRow("no badges: all fit") << none << 35 << 60 << 40 << 213 << 0 << true << C::Whole << true << 100;
    QTest::newRow("no badges: the squares first") << none << 35 << 60 << 40 << 212 << 0 << false << C::Whole << true << 100;
    // Here the short form is as wide as the whole one, so it saves nothing at 177 and the result
    // goes straight to None. The squares have width 0, and a part without width is reported as not
    // kept.
    QTest::newRow("no short form: the counts go at once") << none << 0 << 60 << 60 << 177 << 0 << false << C::None << true << 100;
    // The room fits everything exactly, yet the counts are None and the squares false: width 0
    // means there is nothing to draw, not that it was kept.
    QTest::newRow("no bar, no counts") << none << 0 << 0 << 0 << 118 << 0 << false << C::None << true << 100;
    QTest::newRow("no bar, no counts, narrow") << none << 0 << 0 << 0 << 110 << 0 << false << C::None << false << 100;
}

void TestGiveWay::treeRow()
{
    QFETCH(std::vector<int>, badges);
    QFETCH(int, squares);
    QFETCH(int, counts);
    QFETCH(int, shortCounts);
    QFETCH(int, room);
    // The values follow the member order: badges, squares, counts, short counts, letter, name. The
    // match widths aren't given, and the row that fits at exactly 263 holds only if they take no
    // room.
    const TreeRowFit fit = fitTreeRow(TreeRowWidths{badges, squares, counts, shortCounts, 18, 100}, room);
    // QTEST looks up the expected value by column name and needs the result to have that column's
    // type. It returns at the first mismatch, so the later parts of the row are then not compared.
    QTEST(fit.badgesDropped, "badgesDropped");
    QTEST(fit.squares, "squaresKept");
    QTEST(fit.counts, "countsForm");
    QTEST(fit.letter, "letterKept");
    QTEST(fit.nameWidth, "nameWidth");
}

void TestGiveWay::treeRowWithMatches_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("squaresKept");
    QTest::addColumn<CountsForm>("countsForm");
    QTest::addColumn<CountsForm>("matchesForm");
    QTest::addColumn<bool>("letterKept");
    QTest::addColumn<int>("nameWidth");
    // Letter 18, name 100, squares 35, counts 60 (short 40), the find
    // bar's match count 30 (short 20): 243 in all. The match count gives
    // way after the line counts, before the letter.
    using C = CountsForm;
    QTest::newRow("all fit") << 243 << true << C::Whole << C::Whole << true << 100;
    QTest::newRow("the squares go") << 242 << false << C::Whole << C::Whole << true << 100;
    QTest::newRow("without the squares, exactly") << 208 << false << C::Whole << C::Whole << true << 100;
    QTest::newRow("short counts") << 207 << false << C::Short << C::Whole << true << 100;
    // Short counts with whole matches need 40 + 30 + 18 + 100 = 188. At 187 the line counts go
    // completely before the match count is shortened at all.
    QTest::newRow("no counts") << 187 << false << C::None << C::Whole << true << 100;
    QTest::newRow("matches whole, exactly") << 148 << false << C::None << C::Whole << true << 100;
    // 30 + 18 + 100 = 148 is one too many, so the matches shrink to 20 and 138 is used.
    QTest::newRow("short matches") << 147 << false << C::None << C::Short << true << 100;
    QTest::newRow("short matches, exactly") << 138 << false << C::None << C::Short << true << 100;
    QTest::newRow("no matches") << 137 << false << C::None << C::None << true << 100;
    QTest::newRow("the letter goes") << 117 << false << C::None << C::None << false << 100;
    QTest::newRow("the name shortens last") << 90 << false << C::None << C::None << false << 90;
}

void TestGiveWay::treeRowWithMatches()
{
    QFETCH(int, room);
    TreeRowWidths w{{}, 35, 60, 40, 18, 100};
    // The match widths are set by name after the six positional values, so the other tests can
    // leave them out.
    w.matches = 30;
    w.shortMatches = 20;
    const TreeRowFit fit = fitTreeRow(w, room);
    QTEST(fit.squares, "squaresKept");
    QTEST(fit.counts, "countsForm");
    QTEST(fit.matches, "matchesForm");
    QTEST(fit.letter, "letterKept");
    QTEST(fit.nameWidth, "nameWidth");
    // Never more than the room.
    const int kept = (fit.squares ? 35 : 0) + (fit.counts == CountsForm::Whole ? 60 : fit.counts == CountsForm::Short ? 40 : 0)
        + (fit.matches == CountsForm::Whole ? 30 : fit.matches == CountsForm::Short ? 20 : 0) + (fit.letter ? 18 : 0);
    // The checks above have already tied the fit to the table, so this also proves the table's own
    // sums: at 147 it is 20 + 18 + 100 = 138. The max stands for the rule that negative room
    // counts as none.
    QVERIFY(kept + fit.nameWidth <= std::max(0, room));
}

void TestGiveWay::matchCounts_data()
{
    QTest::addColumn<qint64>("matches");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("shortForm");
    // The cast is needed because a plain int would not match the qint64 column. The texts may stay
    // plain literals, as Qt Test turns them into QString.
    QTest::newRow("one") << qint64(1) << "1" << "1";
    QTest::newRow("below a thousand") << qint64(999) << "999" << "999";
    QTest::newRow("a thousand") << qint64(1000) << "1000" << "1k";
    QTest::newRow("rounded down") << qint64(12999) << "12999" << "12k";
    // Digits are cut, not rounded: 3999999 stays 3M. From a million on the unit is M, so 3999k is
    // not expected.
    QTest::newRow("millions") << qint64(3999999) << "3999999" << "3M";
    // The value is above 2147483647, so it would be damaged if the count passed through an int on
    // the way. M is the largest unit, hence 5000M.
    QTest::newRow("past 32 bits") << qint64(5000000000) << "5000000000" << "5000M";
}

void TestGiveWay::matchCounts()
{
    QFETCH(qint64, matches);
    QTEST(matchCountText(matches, false), "whole");
    QTEST(matchCountText(matches, true), "shortForm");
}

void TestGiveWay::treeRowInTheFonts_data()
{
    // The room, as the widths of the parts that should fit in it; "-1" one
    // pixel less. Widths are measured in the fonts of the row.
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("squaresKept");
    QTest::addColumn<CountsForm>("countsForm");
    QTest::addColumn<bool>("letterKept");
    QTest::addColumn<bool>("nameWhole");
    using C = CountsForm;
    // The row holds words instead of numbers because the widths depend on the fonts of the machine
    // and on the scale. They are added up only in the test.
    QTest::newRow("all") << "letter name counts squares" << true << C::Whole << true << true;
    QTest::newRow("all -1") << "letter name counts squares -1" << false << C::Whole << true << true;
    QTest::newRow("without the squares -1") << "letter name counts -1" << false << C::Short << true << true;
    QTest::newRow("short counts -1") << "letter name short -1" << false << C::None << true << true;
    QTest::newRow("letter and name -1") << "letter name -1" << false << C::None << false << true;
    QTest::newRow("name -1") << "name -1" << false << C::None << false << false;
}

void TestGiveWay::treeRowInTheFonts()
{
    QFETCH(QString, room);
    // Every row runs at three scales, since fonts and rounded pixels don't grow evenly. A failed
    // check ends the row, so the scales after it aren't tried.
    for (const double factor : {1.0, 1.5, 2.0}) {
        const UiScale s{factor};
        const QFontMetrics names(uiFont(s));
        const QFontMetrics small(smallUiFont(s));
        TreeRowWidths w;
        // Five squares, the four gaps between them and a margin. Each piece is scaled by itself
        // before it is multiplied, so any rounding counts once per piece.
        w.squares = 5 * s.px(4) + 4 * s.px(1) + s.px(10);
        w.counts = small.horizontalAdvance(countsText(1234, 567, false)) + s.px(6);
        w.shortCounts = small.horizontalAdvance(countsText(1234, 567, true)) + s.px(6);
        w.letter = 2 * s.px(7) + s.px(4);
        w.name = names.horizontalAdvance(QStringLiteral("MyFirstOther.java"));
        // A precondition of the table: if both forms were equally wide, the short step would be
        // skipped and the row expecting C::Short could not hold.
        QVERIFY2(w.shortCounts < w.counts, "the short form is shorter in every font");
        int r = 0;
        // A word adds the width of its part, and anything else is read as a number, so "-1" takes
        // off one pixel. An unknown word would add 0, so new parts need a branch here.
        for (const QString& part : room.split(QLatin1Char(' '))) {
            r += part == "letter" ? w.letter
                : part == "name" ? w.name
                : part == "counts" ? w.counts
                : part == "short" ? w.shortCounts
                : part == "squares" ? w.squares
                : part.toInt();
        }
        const TreeRowFit fit = fitTreeRow(w, r);
        QTEST(fit.squares, "squaresKept");
        QTEST(fit.counts, "countsForm");
        QTEST(fit.letter, "letterKept");
        QTEST(fit.nameWidth == w.name, "nameWhole");
        // The name gets its full width or all of the room, never less: for "name -1" that is
        // w.name - 1.
        QCOMPARE(fit.nameWidth, std::min(w.name, r));
    }
}

// The same scheme with one optional detail in place of squares and counts: 40 + 120 + 20 + 200 =
// 380, then 340 without the badge, 220 without the detail and 200 without the letter.
void TestGiveWay::header_data()
{
    QTest::addColumn<std::vector<int>>("badges");
    QTest::addColumn<int>("detail");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("badgesDropped");
    QTest::addColumn<bool>("detailKept");
    QTest::addColumn<bool>("letterKept");
    QTest::addColumn<int>("pathWidth");

    // Letter 20 and path 200 in every row; a badge of 40, a detail of 120.
    const std::vector<int> one{40};
    QTest::newRow("all fit") << one << 120 << 380 << 0 << true << true << 200;
    QTest::newRow("the badge goes first") << one << 120 << 379 << 1 << true << true << 200;
    QTest::newRow("without the badge, exactly") << one << 120 << 340 << 1 << true << true << 200;
    QTest::newRow("then the detail") << one << 120 << 339 << 1 << false << true << 200;
    QTest::newRow("letter and path, exactly") << one << 120 << 220 << 1 << false << true << 200;
    QTest::newRow("then the letter") << one << 120 << 219 << 1 << false << false << 200;
    QTest::newRow("the path alone, whole") << one << 120 << 200 << 1 << false << false << 200;
    QTest::newRow("the path shortens last") << one << 120 << 150 << 1 << false << false << 150;
    QTest::newRow("no room") << one << 120 << 0 << 1 << false << false << 0;
    const std::vector<int> none;
    QTest::newRow("today: no badges") << none << 120 << 340 << 0 << true << true << 200;
    QTest::newRow("today: the detail first") << none << 120 << 339 << 0 << false << true << 200;
    // A detail of width 0 is reported as not kept. The letter still goes at 219, as 20 + 200 needs
    // 220.
    QTest::newRow("no detail") << none << 0 << 219 << 0 << false << false << 200;
}

void TestGiveWay::position_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("hunk");
    QTest::addColumn<int>("hunks");
    QTest::addColumn<QString>("text");
    // Numbers are grouped with commas. No locale is set in this test, so the text must not depend
    // on the one of the machine.
    QTest::newRow("a release diff") << 12 << 2751 << 3 << 8 << "12 / 2,751 · hunk 3 / 8";
    // Hunks count from 1, and 0 means no current one: the hunk part is then left out together with
    // its separator.
    QTest::newRow("no current row") << 12 << 2751 << 0 << 8 << "12 / 2,751";
    QTest::newRow("a file without hunks") << 1 << 1 << 0 << 0 << "1 / 1";
    QTest::newRow("millions") << 1000000 << 1234567 << 1000 << 1000 << "1,000,000 / 1,234,567 · hunk 1,000 / 1,000";
    QTest::newRow("below a thousand") << 999 << 999 << 1 << 1 << "999 / 999 · hunk 1 / 1";
    // A place outside 1 to files empties the whole text, even though hunk 1 of 2 would be valid.
    QTest::newRow("not among the files") << 0 << 3 << 1 << 2 << "";
    QTest::newRow("past the files") << 4 << 3 << 1 << 2 << "";
    // A hunk outside its range drops only its own part; the place among the files stays.
    QTest::newRow("hunk past the hunks") << 1 << 3 << 3 << 2 << "1 / 3";
}

void TestGiveWay::position()
{
    QFETCH(int, place);
    QFETCH(int, files);
    QFETCH(int, hunk);
    QFETCH(int, hunks);
    QTEST(positionBadge(place, files, hunk, hunks), "text");
}

void TestGiveWay::header()
{
    QFETCH(std::vector<int>, badges);
    QFETCH(int, detail);
    QFETCH(int, room);
    // The fixed 20 and 200 are the letter and the path that the sums in the table rely on, so both
    // must change together.
    const HeaderFit fit = fitFileHeader(HeaderWidths{badges, detail, 20, 200}, room);
    QTEST(fit.badgesDropped, "badgesDropped");
    QTEST(fit.detail, "detailKept");
    QTEST(fit.letter, "letterKept");
    QTEST(fit.pathWidth, "pathWidth");
}

void TestGiveWay::counts_data()
{
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("shortForm");
    QTest::newRow("small") << 12 << 3 << "+12 \u22123" << "+12 \u22123";
    QTest::newRow("below a thousand") << 999 << 0 << "+999 \u22120" << "+999 \u22120";
    // Each number is shortened by itself: 1234 becomes 1k while 567 stays as it is.
    QTest::newRow("thousands round down") << 1234 << 567 << "+1234 \u2212567" << "+1k \u2212567";
    QTest::newRow("just under two thousand") << 1999 << 1000 << "+1999 \u22121000" << "+1k \u22121k";
    // 999999 is cut to 999k and does not round up to 1M; the unit changes only at 1000000.
    QTest::newRow("tens of thousands") << 12345 << 999999 << "+12345 \u2212999999" << "+12k \u2212999k";
    QTest::newRow("millions") << 1000000 << 25999999 << "+1000000 \u221225999999" << "+1M \u221225M";
}

void TestGiveWay::counts()
{
    QFETCH(int, added);
    QFETCH(int, removed);
    QTEST(countsText(added, removed, false), "whole");
    QTEST(countsText(added, removed, true), "shortForm");
}

void TestGiveWay::folderArrows_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("size");
    // The size is 8 times the factor in all four rows: 8, 12, 16 and 2.
    QTest::newRow("1") << 1.0 << 8;
    QTest::newRow("1.5") << 1.5 << 12;
    QTest::newRow("2") << 2.0 << 16;
    QTest::newRow("0.25: never below 2") << 0.25 << 2;
}

void TestGiveWay::folderArrows()
{
    QFETCH(double, factor);
    QFETCH(int, size);
    const UiScale s{factor};
    QCOMPARE(folderArrowSize(s), size);
    // In a cell as wide as the tree's indentation and as tall as a row,
    // centred: pointing right it is the size tall and half as wide,
    // pointing down the size wide and half as tall.
    const QRect cell(40, 100, s.px(12), s.px(22));
    const QRectF right = folderArrow(cell, s, false).boundingRect();
    const QRectF down = folderArrow(cell, s, true).boundingRect();
    // Divided by 2.0 so that an odd size would keep its half pixel. At size 8 the arrow is 4 by 8
    // pointing right and 8 by 4 pointing down.
    QCOMPARE(right.size(), QSizeF(size / 2.0, size));
    QCOMPARE(down.size(), QSizeF(size, size / 2.0));
    for (const QRectF& r : {right, down}) {
        // The centre is worked out from the width and height because QRect::center() gives whole
        // pixels and QRect::right() is one less than left plus width. A cell 12 by 22 at (40, 100)
        // has its centre at (46, 111).
        QCOMPARE(r.center(), QPointF(cell.left() + cell.width() / 2.0, cell.top() + cell.height() / 2.0));
        QVERIFY(QRectF(cell).contains(r));
    }
}

// QTEST_MAIN creates the application object before any slot runs, and QFontMetrics needs a GUI
// application. The moc output is included below it because the Q_OBJECT class is defined in this
// .cpp.
QTEST_MAIN(TestGiveWay)
#include "test_giveway.moc"
