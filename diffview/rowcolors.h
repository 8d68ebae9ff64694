#pragma once
// Colour arithmetic of the diff rows: blends of two palette roles and the
// colour that stands for each kind of line.

#include "materialize/filerows.h"

#include <QColor>

namespace patch::ui {

// Red, green and blue of a × (1 − t) + b × t, with the alpha of a.
QColor mix(const QColor& a, const QColor& b, double t);

// green for added lines, red for removed ones, blue for context.
QColor kindColor(DiffRowKind kind, bool dark);

// The background of a change row (the theme's tint; theme/changeshades.h).
// Only for added and removed rows: context rows show the pane.
QColor rowTint(DiffRowKind kind, bool dark);
// The band behind a highlighted word, on a plain or a selected row. The
// word itself keeps the row's text colour.
QColor wordBandColor(DiffRowKind kind, bool dark, bool selected);

}  // namespace patch::ui
