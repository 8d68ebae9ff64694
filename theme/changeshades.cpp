/*
 * Turns the colour names of the header into one table, built on the first request, and answers
 * each later request by lookup. The theme flag itself is the array index: false reads element 0,
 * the light shade, and true element 1, the dark one.
 */
#include "theme/changeshades.h"

#include <QLatin1String>

namespace patch::ui {

namespace {

struct Pair {
    QColor added;
    QColor removed;
    const QColor& of(Change change) const { return change == Change::Added ? added : removed; }
};

QColor hex(const char* name)
{
    return QColor(QLatin1String(name));
}

// Parsed once; the painters ask for them on every row.
struct Shades {
    Pair tint[2];
    Pair band[2];
    Pair selectedBand[2];
    QColor green, blue, red, amber;
    QColor found[2];    // by theme
    QColor current[2];
};

const Shades& shades()
{
    using namespace colors;
    // Values are matched to the fields of Shades by position, light before dark. Swapping two of
    // the same type, such as blue and red, still compiles and shows the wrong colour.
    static const Shades s{
        {{hex(kLightAddedTint), hex(kLightRemovedTint)}, {hex(kDarkAddedTint), hex(kDarkRemovedTint)}},
        {{hex(kLightAddedBand), hex(kLightRemovedBand)}, {hex(kDarkAddedBand), hex(kDarkRemovedBand)}},
        {{hex(kLightSelectedAddedBand), hex(kLightSelectedRemovedBand)},
         {hex(kDarkSelectedAddedBand), hex(kDarkSelectedRemovedBand)}},
        hex(kGreenOnSelection), hex(kBlueOnSelection), hex(kRedOnSelection), hex(kAmberOnSelection),
        {hex(kLightFoundMatch), hex(kDarkFoundMatch)},
        {hex(kLightCurrentMatch), hex(kDarkCurrentMatch)}};
    return s;
}

}  // namespace

QColor changeTint(Change change, bool dark) { return shades().tint[dark].of(change); }
QColor wordBand(Change change, bool dark) { return shades().band[dark].of(change); }
QColor selectedWordBand(Change change, bool dark) { return shades().selectedBand[dark].of(change); }

QColor greenOnSelection() { return shades().green; }
QColor blueOnSelection() { return shades().blue; }
QColor redOnSelection() { return shades().red; }
QColor amberOnSelection() { return shades().amber; }

// For example, the current match in the light theme reads current[0], #DB6E00.
QColor foundMatch(bool current, bool dark) { return current ? shades().current[dark] : shades().found[dark]; }

}  // namespace patch::ui
