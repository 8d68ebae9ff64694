#pragma once
// Where the parts of one diff row go: line-number fields, the sign column,
// the rule before the text and the text area, for the unified layout and
// for the two columns of the split layout.

#include "theme/theme.h"

#include <QRect>

namespace patch::ui {

// The fixed measures of a row, in pixels at the current scale.
struct RowGeometry {
    int lineHeight = 18;      // one text line
    int headerHeight = 20;    // a hunk header row
    int foldHeight = 18;
    int numberWidth = 42;     // one line-number field
    int gap = 6;
    int signWidth = 13;       // unified only: gap plus one character
    int dividerWidth = 1;     // between the split columns
    int ruleWidth = 1;        // before the text area
    int markerWidth = 3;      // the selection bar of a change row
    int noNewlineWidth = 101; // the "\ No newline" box

    static RowGeometry at(UiScale scale, double charWidth);
};

// One side of a row. In the unified layout `number` holds the old line
// number and `newNumber` the new one; in the split layout each column has
// only `number`, and `newNumber` and `sign` are empty.
struct SideCells {
    QRect column;
    QRect number;
    QRect newNumber;
    QRect sign;
    QRect rule;
    QRect text;
};

struct RowCells {
    SideCells left;   // the only side in the unified layout
    SideCells right;  // split only
    QRect divider;    // split only
};

RowCells unifiedCells(const QRect& row, const RowGeometry& g);
RowCells splitCells(const QRect& row, const RowGeometry& g);

// The width line text gets in a row `width` pixels wide: the unified text
// area, or the narrower of the two split text areas.
int textAreaWidth(int width, bool split, const RowGeometry& g);

}  // namespace patch::ui
