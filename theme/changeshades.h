#pragma once
// The shades that mark changes: the tints of added and removed rows, the
// bands behind changed words, and the change hues drawn on the selection
// fill (status letters, change squares). Text on every tint and band is the
// theme's own text colour (`selectionText` on a selected row); the hue of a
// change lives in the background only, which leaves foreground colours free
// for syntax colouring and a luminance range of their own for a find
// highlight.
//
// Luminance budget (relative luminance L, 0 = black, 1 = white; ratios are
// contrast ratios, see theme/contrast.h). Each range is chosen so that the
// text keeps its ratio on it and so that neighbours stay apart:
//
//   dark theme (text #EEEEEE, L 0.855; pane #1E1E1E, L 0.013)
//     row tints        0.025 – 0.050  ≥ 1.2:1 above the pane, the two tints
//                                     ≥ 1.2:1 apart (the split layout has no
//                                     sign column); text ≥ 9:1, the signs
//                                     ≥ 4.5:1
//     word bands       0.055 – 0.090  ≥ 1.4:1 above their row's tint; text
//                                     ≥ 6.5:1
//     find highlight   0.100 – 0.150  above every band, in its own hue;
//                                     text ≥ 4.5:1 up to 0.151; the
//                                     current match ≥ 1.25:1 above the
//                                     others
//     syntax colours   ≥ 0.57         ≥ 4.5:1 on the lightest band; on the
//                                     find highlight the text colour is used
//   light theme (text #212121, L 0.015; pane #FAFAFA, L 0.956)
//     row tints        0.60 – 0.79    ≥ 1.2:1 below the pane and apart;
//                                     text ≥ 10:1, mutedText and the
//                                     signs ≥ 4.5:1
//     word bands       0.42 – 0.55    ≥ 1.4:1 below their row's tint; text
//                                     ≥ 7:1
//     find highlight   0.26 – 0.36    below every band, in its own hue;
//                                     text ≥ 4.5:1 down to 0.243; the
//                                     current match ≥ 1.25:1 below the
//                                     others
//     syntax colours   ≤ 0.055        ≥ 4.5:1 on the darkest band; on the
//                                     find highlight the text colour is used
//   selected rows (selection L 0.166 dark, 0.142 light; text white)
//     word bands       0.05 – 0.08    darker than the selection (≥ 1.6:1),
//                                     white text ≥ 8:1
//     find highlight   as above       the same shades, their text in the
//                                     theme's text colour, not white
//     change hues      ≥ 0.60         letters and squares ≥ 3:1 on both
//                                     selection fills
//
// Every shade keeps the hue of its palette colour: tints and bands are the
// change colour mixed with the window colour (a grey), selected bands the
// change colour mixed with black, marks on the selection the dark theme's
// change colour mixed with white, the find highlight amber mixed with the
// window colour and the current match's the same hue at full saturation,
// which sets it apart at a glance beyond its luminance. The mix is named
// beside each value.

#include <QColor>

namespace patch::ui {

namespace colors {
// mix(window, green, t) and mix(window, red, t).
inline constexpr char kDarkAddedTint[] = "#2E402F";     // t 0.255
inline constexpr char kDarkRemovedTint[] = "#402727";   // t 0.22
inline constexpr char kDarkAddedBand[] = "#3E5A40";     // t 0.40
inline constexpr char kDarkRemovedBand[] = "#663939";   // t 0.40
inline constexpr char kLightAddedTint[] = "#C0D3C2";    // t 0.275
inline constexpr char kLightRemovedTint[] = "#F5DEDE";  // t 0.145
inline constexpr char kLightAddedBand[] = "#97B69A";    // t 0.455
inline constexpr char kLightRemovedBand[] = "#E5ACAC";  // t 0.366
// mix(black, green, t) and mix(black, red, t).
inline constexpr char kDarkSelectedAddedBand[] = "#324E33";     // t 0.39
inline constexpr char kDarkSelectedRemovedBand[] = "#6F3838";   // t 0.485
inline constexpr char kLightSelectedAddedBand[] = "#18531C";    // t 0.885
inline constexpr char kLightSelectedRemovedBand[] = "#8F1616";  // t 0.78
// mix(dark theme's colour, white, t), the same in both themes.
inline constexpr char kGreenOnSelection[] = "#B7DFB8";  // t 0.425
inline constexpr char kBlueOnSelection[] = "#B1DAFA";   // t 0.495
inline constexpr char kRedOnSelection[] = "#F5CBCB";    // t 0.625
inline constexpr char kAmberOnSelection[] = "#F0D19B";  // t 0.515
// mix(window, amber, t): every match found.
inline constexpr char kDarkFoundMatch[] = "#725420";   // t 0.465
inline constexpr char kLightFoundMatch[] = "#C4986B";  // t 0.58
// The current match: amber's hue at full saturation, value v.
inline constexpr char kDarkCurrentMatch[] = "#945E00";   // v 0.58
inline constexpr char kLightCurrentMatch[] = "#DB6E00";  // v 0.86
}  // namespace colors

enum class Change { Added, Removed };

// The background of an added or removed row.
QColor changeTint(Change change, bool dark);
// The band behind a changed word on such a row.
QColor wordBand(Change change, bool dark);
// The band behind a changed word on a selected row (over `selection`).
QColor selectedWordBand(Change change, bool dark);

// The change hues drawn on the selection fill, in both themes.
QColor greenOnSelection();
QColor blueOnSelection();
QColor redOnSelection();
QColor amberOnSelection();

// The highlight behind a match of the find bar, drawn over tints and word
// bands alike (on a selected row too); the current match's is stronger.
// The text on either keeps the theme's `text` colour.
QColor foundMatch(bool current, bool dark);

}  // namespace patch::ui
