#pragma once
// How far apart two colours read: the relative luminance of a colour and
// the contrast ratio of two, as accessibility guidelines define them
// (sRGB channels linearised, weighted 0.2126, 0.7152, 0.0722; the ratio is
// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter one). Alpha is ignored: a
// translucent colour has to be laid over its background first.

#include <QColor>

namespace patch::ui {

// 0 for black, 1 for white.
double relativeLuminance(const QColor& colour);

// From 1 (the same luminance) to 21 (black on white); symmetric.
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace patch::ui
