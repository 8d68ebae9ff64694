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

}  // namespace patch::ui
