#pragma once
// The geometry of a file tree row, as pure functions of widths and sizes.
//
// Names first: a row's name takes the width first. When the row is too
// narrow for all its parts, they give way in one written order, each
// shortened where it has a shorter form and then dropped, before the name
// is shortened at all:
//   1. the badges, in the order they are listed (a viewed file's check),
//   2. the change bar's squares,
//   3. the counts: their short form ("+1k −567"), then none,
//   4. the find bar's match count: its short form ("12k"), then none (it
//      is what a reader looks for while the bar is open),
//   5. the status letter,
//   6. the name, which ends in "…" in whatever room is left.

#include "theme/theme.h"

#include <QPolygonF>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace patch::ui {

// What the parts of a row would take, in pixels, each with the gap that
// goes with it; 0 for a part the row does not have.
struct TreeRowWidths {
    std::vector<int> badges;  // in the order they give way
    int squares = 0;          // the change bar's reserve at the right end
    int counts = 0;           // the counts in their whole form
    int shortCounts = 0;      // their short form; equal to `counts` when none is shorter
    int letter = 0;           // the letter cell
    int name = 0;             // the whole name
    int matches = 0;          // the find bar's match count in its whole form
    int shortMatches = 0;     // its short form; equal to `matches` when none is shorter
};

enum class CountsForm { Whole, Short, None };

// What a row shows in `room` pixels.
struct TreeRowFit {
    int badgesDropped = 0;  // the first this many badges give way
    bool squares = false;
    CountsForm counts = CountsForm::None;
    bool letter = false;
    int nameWidth = 0;      // below the name's width: the name ends in "…"
    CountsForm matches = CountsForm::None;
};

// Invariant: the parts kept and `nameWidth` add up to at most `room`
// (never below 0), and no part is dropped while the whole name fits
// beside it.
TreeRowFit fitTreeRow(const TreeRowWidths& widths, int room);

// The counts "+%1 −%2" with the numbers whole, or in short form: below
// 1,000 as they are, then whole thousands and millions ("+1k −567",
// "+12k", "+3M"), rounded down so a short count never claims more lines
// than the file has.
QString countsText(int added, int removed, bool shortForm);
// The number of matches in a row, whole ("1234") or short ("1k"), rounded
// down as the counts are.
QString matchCountText(std::int64_t matches, bool shortForm);

// The arrow of a folder row, drawn in the branch cell `cell` (the view's
// indentation wide): a triangle pointing right when collapsed and down
// when expanded, `folderArrowSize(scale)` across, centred in the cell.
int folderArrowSize(UiScale scale);

// The check a viewed file's row shows as its badge: `viewedCheckSize`
// square, drawn as a polyline from the left arm's top through the bottom
// point to the right arm's top, inside `box`.
int viewedCheckSize(UiScale scale);
QPolygonF viewedCheck(const QRect& box);
QPolygonF folderArrow(const QRect& cell, UiScale scale, bool expanded);

}  // namespace patch::ui
