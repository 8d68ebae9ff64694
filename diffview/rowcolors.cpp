#include "diffview/rowcolors.h"

#include "theme/changeshades.h"
#include "theme/theme.h"

#include <cmath>

namespace patch::ui {

namespace {

// A context row has no spans of its own; should one carry some, its band
// is the context colour over the row's background.
constexpr double kContextBandStrength = 0.28;

Change changeOf(DiffRowKind kind)
{
    return kind == DiffRowKind::Added ? Change::Added : Change::Removed;
}

int blend(int a, int b, double t)
{
    // Rounds to the nearest step: 10 and 20 at t = 0.25 give 12.5, which becomes 13. A t outside 0
    // to 1 can leave the channel range.
    return static_cast<int>(std::lround(a * (1 - t) + b * t));
}

}  // namespace

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor(blend(a.red(), b.red(), t), blend(a.green(), b.green(), t), blend(a.blue(), b.blue(), t),
                  a.alpha());
}

QColor kindColor(DiffRowKind kind, bool dark)
{
    switch (kind) {
    case DiffRowKind::Added:
        return green(dark);
    case DiffRowKind::Removed:
        return red(dark);
    case DiffRowKind::Context:
        break;
    }
    return blue(dark);
}

QColor rowTint(DiffRowKind kind, bool dark)
{
    return changeTint(changeOf(kind), dark);
}

QColor wordBandColor(DiffRowKind kind, bool dark, bool selected)
{
    if (kind == DiffRowKind::Context)
        return mix(selected ? selection(dark) : pane(dark), blue(dark), kContextBandStrength);
    return selected ? selectedWordBand(changeOf(kind), dark) : wordBand(changeOf(kind), dark);
}

}  // namespace patch::ui
