/*
 * Divides the rectangle of a diff row into cells for numbers, sign, rule and text, using pixel
 * measures that RowGeometry::at() derives from the scale and the character width. The unified
 * layout fills one side across the row; the split layout cuts the row in two around a divider and
 * divides both halves alike. textAreaWidth() runs the same functions on a dummy row, so the width
 * used to measure wrapping comes from the same arithmetic as the painted cells.
 */
#include "diffview/celllayout.h"

#include <algorithm>
#include <cmath>

namespace patch::ui {

namespace {

// The rule sits at the right end of the space before the text area.
QRect ruleBefore(const QRect& text, const QRect& row, int width)
{
    return QRect(text.left() - width, row.top(), width, row.height());
}

SideCells splitColumn(const QRect& column, const RowGeometry& g)
{
    SideCells side;
    side.column = column;
    side.number = QRect(column.left(), column.top(), std::min(g.numberWidth, column.width()),
                        column.height());
    // The text starts after the full number width even where the number field was cut to a narrow
    // column; the text width then stops at 0 instead of going negative.
    const int textLeft = column.left() + g.numberWidth + g.gap;
    side.text = QRect(textLeft, column.top(), std::max(0, column.right() + 1 - textLeft),
                      column.height());
    side.rule = ruleBefore(side.text, column, g.ruleWidth);
    return side;
}

}  // namespace

RowGeometry RowGeometry::at(UiScale scale, double charWidth)
{
    const int roundedChar = static_cast<int>(std::lround(charWidth));
    RowGeometry g;
    g.lineHeight = scale.px(18);
    g.headerHeight = scale.px(20);
    g.foldHeight = scale.px(18);
    g.numberWidth = scale.px(42);
    g.gap = scale.px(6);
    g.signWidth = g.gap + roundedChar;
    // Thin parts keep a minimum width, so that rounding at a small scale cannot make them vanish.
    g.dividerWidth = std::max(1, scale.px(1));
    g.ruleWidth = std::max(1, scale.px(1));
    g.markerWidth = std::max(2, scale.px(3));
    // Rounded once, after multiplying: at 7.2 pixels a character this gives 101, where 14 rounded
    // characters would give 98.
    g.noNewlineWidth = static_cast<int>(std::lround(14 * charWidth));
    return g;
}

RowCells unifiedCells(const QRect& row, const RowGeometry& g)
{
    RowCells cells;
    SideCells& side = cells.left;
    side.column = row;
    side.number = QRect(row.left(), row.top(), g.numberWidth, row.height());
    side.newNumber = QRect(row.left() + g.numberWidth, row.top(), g.numberWidth, row.height());
    side.sign = QRect(row.left() + 2 * g.numberWidth + 2 * g.gap, row.top(), g.signWidth, row.height());
    const int textLeft = side.sign.left() + g.signWidth;
    // QRect::right() is the last pixel inside, hence the + 1. With the default measures a row 1000
    // wide has its text at 2 * 42 + 2 * 6 + 13 = 109 and 891 pixels for it.
    side.text = QRect(textLeft, row.top(), std::max(0, row.right() + 1 - textLeft), row.height());
    side.rule = ruleBefore(side.text, row, g.ruleWidth);
    return cells;
}

RowCells splitCells(const QRect& row, const RowGeometry& g)
{
    RowCells cells;
    // An odd pixel goes to the right column: a width of 1000 gives 499, the divider's 1 and 500,
    // with text areas of 451 and 452, of which textAreaWidth() returns 451.
    const int leftWidth = std::max(0, (row.width() - g.dividerWidth) / 2);
    const QRect left(row.left(), row.top(), leftWidth, row.height());
    cells.divider = QRect(left.right() + 1, row.top(), g.dividerWidth, row.height());
    const int rightLeft = cells.divider.right() + 1;
    const QRect right(rightLeft, row.top(), std::max(0, row.right() + 1 - rightLeft), row.height());
    cells.left = splitColumn(left, g);
    cells.right = splitColumn(right, g);
    return cells;
}

int textAreaWidth(int width, bool split, const RowGeometry& g)
{
    const QRect row(0, 0, std::max(0, width), g.lineHeight);
    if (!split)
        return unifiedCells(row, g).left.text.width();
    const RowCells cells = splitCells(row, g);
    return std::min(cells.left.text.width(), cells.right.text.width());
}

}  // namespace patch::ui
