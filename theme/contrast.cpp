/*
 * Reduces each colour to one luminance, then divides the lighter by the darker.
 */
#include "theme/contrast.h"

#include <algorithm>
#include <cmath>

namespace patch::ui {

namespace {

double linear(int channel)
{
    const double c = channel / 255.0;
    // Channels 0 to 10 take the straight segment (10 / 255 = 0.0392), 11 and up the power curve.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(const QColor& colour)
{
    const QColor c = colour.toRgb();
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace patch::ui
