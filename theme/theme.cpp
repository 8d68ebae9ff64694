#include "theme/theme.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLatin1String>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace patch::ui {

namespace {

enum Role { Window, Text, MutedText, Border, Pane, Field, Selection, SelectionText, Accent, Green,
            Red, Blue, Amber, Control, RoleCount };

struct Shades {
    QColor dark;
    QColor light;
};

QColor hex(const char* name)
{
    return QColor(QLatin1String(name));
}

// Parsed once; the painters ask for colours on every row.
const std::array<Shades, RoleCount>& palette()
{
    using namespace colors;
    static const std::array<Shades, RoleCount> table = [] {
        std::array<Shades, RoleCount> t;
        t[Window] = {hex(kDarkWindow), hex(kLightWindow)};
        t[Text] = {hex(kDarkText), hex(kLightText)};
        t[MutedText] = {hex(kDarkMutedText), hex(kLightMutedText)};
        t[Border] = {hex(kDarkBorder), hex(kLightBorder)};
        t[Pane] = {hex(kDarkPane), hex(kLightPane)};
        t[Field] = {hex(kDarkPane), hex(kLightField)};
        t[Selection] = {hex(kDarkSelection), hex(kLightSelection)};
        t[SelectionText] = {hex(kSelectionText), hex(kSelectionText)};
        t[Accent] = {hex(kAccent), hex(kAccent)};
        t[Green] = {hex(kDarkGreen), hex(kLightGreen)};
        t[Red] = {hex(kDarkRed), hex(kLightRed)};
        t[Blue] = {hex(kDarkBlue), hex(kLightBlue)};
        t[Amber] = {hex(kDarkAmber), hex(kLightAmber)};
        t[Control] = {hex(kControl), hex(kControl)};
        return t;
    }();
    return table;
}

QColor role(Role r, bool dark)
{
    const Shades& s = palette()[r];
    return dark ? s.dark : s.light;
}

QFont pixelSized(const char* family, int pixels)
{
    QFont font{QString::fromLatin1(family)};
    // A very small host scale would round to 0, which fonts refuse.
    font.setPixelSize(std::max(1, pixels));
    return font;
}

// The UI fonts state their kind: a painter resolves a font against the
// font of the widget it paints on, and on the diff list an unstated hint
// would be taken from the monospace font, so a missing "Segoe UI" would
// be replaced by a monospace face.
QFont proportional(QFont font)
{
    font.setStyleHint(QFont::SansSerif);
    font.setFixedPitch(false);
    return font;
}

// A family the font database reports as fixed pitch and that resolves to
// itself; generic names ("Monospace") may resolve to a face that is not.
bool isFixedPitchFace(const QString& family)
{
    if (family.isEmpty() || !QFontDatabase::isFixedPitch(family) || !QFontDatabase::isSmoothlyScalable(family))
        return false;
    const QFontInfo info{QFont(family)};
    return info.fixedPitch() && info.family() == family;
}

// Where "Consolas" is missing, the family that takes its place: the
// system's monospace face when it is a fixed-pitch one (Debian's "Noto
// Sans Mono" is not, it has glyphs of double width), else a well-known
// fixed-pitch family, else any installed one. Empty when there is none.
QString monoFallbackFamily()
{
    static const QString family = [] {
        const QString system = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
        if (isFixedPitchFace(system))
            return system;
        static const char* const known[] = {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono", "Cascadia Mono",
                                            "Ubuntu Mono", "Source Code Pro", "Courier New"};
        for (const char* name : known) {
            if (isFixedPitchFace(QString::fromLatin1(name)))
                return QString::fromLatin1(name);
        }
        const QStringList latin = QFontDatabase::families(QFontDatabase::Latin);
        for (const QString& candidate : latin) {
            if (!QFontDatabase::isPrivateFamily(candidate) && isFixedPitchFace(candidate))
                return candidate;
        }
        return QString();
    }();
    return family;
}

}  // namespace

int UiScale::px(double v) const
{
    const double scaled = v * factor;
    return static_cast<int>(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
}

UiScale UiScale::fromHost(double factor)
{
    return UiScale{std::isfinite(factor) && factor > 0 && factor <= kMaxFactor ? factor : 1.0};
}

QColor window(bool dark) { return role(Window, dark); }
QColor text(bool dark) { return role(Text, dark); }
QColor mutedText(bool dark) { return role(MutedText, dark); }
QColor border(bool dark) { return role(Border, dark); }
QColor pane(bool dark) { return role(Pane, dark); }
QColor field(bool dark) { return role(Field, dark); }
QColor selection(bool dark) { return role(Selection, dark); }
QColor selectionText(bool dark) { return role(SelectionText, dark); }
QColor accent(bool dark) { return role(Accent, dark); }
QColor green(bool dark) { return role(Green, dark); }
QColor red(bool dark) { return role(Red, dark); }
QColor blue(bool dark) { return role(Blue, dark); }
QColor amber(bool dark) { return role(Amber, dark); }
QColor control(bool dark) { return role(Control, dark); }

QColor accentTint(bool dark)
{
    QColor c = accent(dark);
    c.setAlphaF(dark ? 0.20f : 0.12f);
    return c;
}

QColor hover(bool dark)
{
    return dark ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 14);
}

QFont uiFont(UiScale scale)
{
    return proportional(pixelSized("Segoe UI", scale.px(12)));
}

QFont smallUiFont(UiScale scale)
{
    return proportional(pixelSized("Segoe UI", scale.px(11)));
}

QFont monoFont(UiScale scale)
{
    QFont font = pixelSized("Consolas", scale.px(12));
    // The toolkit tries the families in order: "Consolas" where it is
    // installed, then a fixed-pitch face of this machine. Left to the font
    // matching alone, a missing "Consolas" can become a face whose glyphs
    // are not all one cell wide.
    const QString fallback = monoFallbackFamily();
    if (!fallback.isEmpty())
        font.setFamilies({font.family(), fallback});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

void setPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    setPaletteColors(widget, {{role, color}});
}

void setPaletteColors(QWidget* widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles)
{
    QPalette p = widget->palette();
    for (const auto& [role, colour] : roles)
        p.setColor(role, colour);
    widget->setPalette(p);
}

}  // namespace patch::ui
