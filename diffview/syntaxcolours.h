#pragma once
// The colour of each syntax style as the row painter draws it, and which
// side of a row (materialize/rowstyles.h) a cell paints.

#include "materialize/filerows.h"
#include "materialize/rowstyles.h"

#include <QColor>

#include <array>

namespace patch::ui {

// A colour per SyntaxStyle, in the enum's order. As raw colours, alpha 0
// stands for none (the theme's text colour).
using SyntaxColours = std::array<QRgb, kSyntaxStyleCount>;

// The raw colours of each theme, used where no syntax theme gives its own.
SyntaxColours defaultRawSyntaxColours(bool dark);

// The palette painted for `raw`: every colour readable on the rows'
// backgrounds (theme/syntaxpalette.h). Normal text is the theme's text
// colour whatever `raw` says, so the parts a definition leaves alone read
// as plain rows do.
SyntaxColours syntaxPaletteFor(const SyntaxColours& raw, bool dark);

inline QRgb colourOf(const SyntaxColours& palette, SyntaxStyle style)
{
    return palette[static_cast<std::size_t>(style)];
}

// The side of a row a cell shows: in the split layout the left cell the
// old side and the right cell the new one; in the unified layout a removed
// row its old side, an added or context row its new side.
inline RowSide paintedSide(bool split, bool leftColumn, DiffRowKind kind)
{
    if (split)
        return leftColumn ? RowSide::Old : RowSide::New;
    return kind == DiffRowKind::Removed ? RowSide::Old : RowSide::New;
}

}  // namespace patch::ui
