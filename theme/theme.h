#pragma once
// The two fixed themes, the display scale and the three fonts. Nothing of
// the look comes from the host's style: every widget and painter takes its
// colours from the role functions below for its own dark flag.
//
// Inside a widget, qualify the roles (`ui::window(dark)`, `ui::text(dark)`):
// unqualified, QWidget::window() and the text() of labels and buttons hide them.

#include <QColor>
#include <QFont>
#include <QPalette>

#include <initializer_list>
#include <utility>

class QWidget;

namespace patch::ui {

// The host's display scale. Every pixel size goes through px().
struct UiScale {
    double factor = 1.0;

    // v times the factor, rounded to the nearest integer with halves away
    // from zero (1.5 × 11 = 16.5 gives 17, −16.5 gives −17).
    int px(double v) const;

    // No display is scaled further than this (hosts stop well below it);
    // beyond it sizes and font sizes would leave the range of pixel counts.
    static constexpr double kMaxFactor = 16.0;

    // The factor the host reports; zero, negative, not a number, infinite or
    // above kMaxFactor mean 1.0.
    static UiScale fromHost(double factor);
};

// The palette, each colour defined once.
namespace colors {
inline constexpr char kAccent[] = "#0288D1";
inline constexpr char kDarkWindow[] = "#121212";
inline constexpr char kDarkPane[] = "#1E1E1E";  // also the dark input field
inline constexpr char kDarkText[] = "#EEEEEE";
inline constexpr char kDarkMutedText[] = "#BDBDBD";
inline constexpr char kDarkBorder[] = "#333333";
inline constexpr char kLightWindow[] = "#FFFFFF";
inline constexpr char kLightField[] = "#F5F5F5";
inline constexpr char kLightPane[] = "#FAFAFA";
inline constexpr char kLightText[] = "#212121";
// Darkened from #666666 so that line numbers keep 4.5:1 on the removed
// row tint (theme/changeshades.h).
inline constexpr char kLightMutedText[] = "#575757";
inline constexpr char kLightBorder[] = "#E0E0E0";
inline constexpr char kLightSelection[] = "#006FA8";
inline constexpr char kDarkSelection[] = "#0077B6";
inline constexpr char kSelectionText[] = "#FFFFFF";
inline constexpr char kLightGreen[] = "#1B5E20";
inline constexpr char kDarkGreen[] = "#81C784";
inline constexpr char kLightRed[] = "#B71C1C";
inline constexpr char kDarkRed[] = "#E57373";
inline constexpr char kLightAmber[] = "#9A4D00";
inline constexpr char kDarkAmber[] = "#E0A030";
inline constexpr char kLightBlue[] = "#0D47A1";
inline constexpr char kDarkBlue[] = "#64B5F6";
// Thumbs of scroll bars and frames of check boxes, in both themes.
inline constexpr char kControl[] = "#7A7A7A";
}  // namespace colors

// Palette roles; `dark` selects the dark theme.
QColor window(bool dark);         // background of viewer, tree and header
QColor text(bool dark);           // primary text
QColor mutedText(bool dark);      // counts, labels, placeholders, inactive chips
QColor border(bool dark);         // frame lines and rules
QColor pane(bool dark);           // the diff pane and list
QColor field(bool dark);          // input widgets
QColor selection(bool dark);      // fill of the selected row
QColor selectionText(bool dark);  // text on the selection fill
QColor accent(bool dark);         // active chip, links, accent buttons
QColor accentTint(bool dark);     // background of the active chip (translucent accent)
QColor hover(bool dark);          // translucent fill under the pointer
QColor green(bool dark);          // additions
QColor red(bool dark);            // removals
QColor blue(bool dark);           // modified files, hunk headers and folds
QColor amber(bool dark);          // renamed files
QColor control(bool dark);        // scroll-bar thumbs, check box frames (theme/themedcontrols.h)

// Fonts are pixel-sized: 12 px for the UI, 11 px small, 12 px monospace.
// The UI fonts ask for a proportional face, whatever font they are
// resolved against.
QFont uiFont(UiScale scale);
QFont smallUiFont(UiScale scale);
// Always a fixed-pitch face, also where "Consolas" is missing: the diff
// painter places highlights by character count. Its family() stays
// "Consolas"; families() names the installed face that stands in for it.
QFont monoFont(UiScale scale);

// Replaces one palette role of `widget`; the roles it is not given stay
// inherited from its parent.
void setPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);
// The same for several roles at once.
void setPaletteColors(QWidget* widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles);

}  // namespace patch::ui
