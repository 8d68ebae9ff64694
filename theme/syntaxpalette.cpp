#include "theme/syntaxpalette.h"

#include "theme/changeshades.h"
#include "theme/contrast.h"
#include "theme/theme.h"

#include <cmath>

namespace patch::ui {

namespace {

// Enough halvings to reach every step of an 8-bit channel.
constexpr int kSearchSteps = 24;

int towards(int channel, int end, double t)
{
    return static_cast<int>(std::lround(channel + (end - channel) * t));
}

QRgb mixed(QRgb from, int end, double t)
{
    return qRgb(towards(qRed(from), end, t), towards(qGreen(from), end, t), towards(qBlue(from), end, t));
}

}  // namespace

std::array<QColor, 3> syntaxBackgrounds(bool dark)
{
    return {pane(dark), changeTint(Change::Added, dark), changeTint(Change::Removed, dark)};
}

bool readableSyntaxColour(QRgb rgb, bool dark)
{
    const QColor colour = QColor::fromRgb(rgb | 0xff000000u);
    const double l = relativeLuminance(colour);
    if (dark ? l < kDarkSyntaxMinLuminance : l > kLightSyntaxMaxLuminance)
        return false;
    for (const QColor& back : syntaxBackgrounds(dark)) {
        if (contrastRatio(colour, back) < kSyntaxMinContrast)
            return false;
    }
    return true;
}

QRgb syntaxColour(QRgb raw, bool dark)
{
    if (qAlpha(raw) == 0)
        return text(dark).rgb();
    const QRgb opaque = raw | 0xff000000u;
    if (readableSyntaxColour(opaque, dark))
        return opaque;
    // Each channel of the mix moves one way as t grows, so its luminance
    // does too: the least t that reads is found by halving. White reads in
    // the dark theme and black in the light one, so t = 1 always does.
    const int end = dark ? 255 : 0;
    double low = 0;
    double high = 1;
    for (int i = 0; i < kSearchSteps; ++i) {
        const double t = (low + high) / 2;
        (readableSyntaxColour(mixed(opaque, end, t), dark) ? high : low) = t;
    }
    const QRgb found = mixed(opaque, end, high);
    Q_ASSERT(readableSyntaxColour(found, dark));
    return found;
}

}  // namespace patch::ui
