/*
 * Copies the base font and replaces its family, style hint and pixel size; attributes such as
 * weight stay.
 */
#include "controlbarfont.h"

#include <algorithm>

QFont controlBarFont(const QFont& base, double scale)
{
    // Written as a negated range test so that a NaN zoom, which fails both comparisons, also
    // counts as 1.
    if (!(scale > 0 && scale <= 16))
        scale = 1;
    QFont font = base;
    font.setFamily(QStringLiteral("Segoe UI"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, static_cast<int>(12 * scale + 0.5)));
    return font;
}
