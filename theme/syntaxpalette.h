#pragma once
// The colours of syntax styles as painted: each raw colour (a syntax
// theme's, light or dark) made readable on every background a coloured row
// stands on (the pane under context rows, the added and removed tints) and
// kept inside the luminance budget of theme/changeshades.h. Pure functions
// of the raw colour and the theme.
//
// A colour that is already readable is kept as it is. Any other is mixed
// with white (dark theme) or black (light theme) by the least amount that
// makes it readable: such a mix keeps the colour's hue (its channels keep
// their order and their distances in proportion), only its lightness and,
// towards white, its saturation change. Word bands, find highlights and the
// selection are not backgrounds of syntax colours: text on them keeps the
// theme's text colour.

#include <QColor>

#include <array>
#include <cstddef>

namespace patch::ui {

// Every syntax colour keeps this ratio on each background below.
inline constexpr double kSyntaxMinContrast = 4.5;
// The budget's bound for syntax colours: the dark theme's are at least this
// light, the light theme's at most this dark (relative luminance).
inline constexpr double kDarkSyntaxMinLuminance = 0.57;
inline constexpr double kLightSyntaxMaxLuminance = 0.055;

// The pane (context rows), the added tint and the removed tint.
std::array<QColor, 3> syntaxBackgrounds(bool dark);

// True when the opaque colour `rgb` keeps kSyntaxMinContrast on every
// background of the theme and stays inside its luminance bound.
bool readableSyntaxColour(QRgb rgb, bool dark);

// `raw` as painted (opaque): unchanged when readable, else mixed towards
// white or black as said above. A raw colour of alpha 0 stands for none:
// it is the theme's text colour.
QRgb syntaxColour(QRgb raw, bool dark);

// Each raw colour through syntaxColour.
template <std::size_t N>
std::array<QRgb, N> syntaxPalette(const std::array<QRgb, N>& raw, bool dark)
{
    std::array<QRgb, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = syntaxColour(raw[i], dark);
    return out;
}

}  // namespace patch::ui
