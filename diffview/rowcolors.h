#pragma once
// Colour arithmetic of the diff rows: blends of two palette roles, the
// colour that stands for each kind of line and the one for each file status.

#include "materialize/filerows.h"

#include <QColor>

namespace patch::ui {

// Red, green and blue of a × (1 − t) + b × t, with the alpha of a.
QColor mix(const QColor& a, const QColor& b, double t);

// green for added lines, red for removed ones, blue for context.
QColor kindColor(DiffRowKind kind, bool dark);

// The colour of a file's status letter; on the selection fill the light
// variants are used in both themes.
QColor statusColor(FileStatus status, bool dark, bool selected);

}  // namespace patch::ui
