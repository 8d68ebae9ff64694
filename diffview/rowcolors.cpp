#include "diffview/rowcolors.h"

#include "theme/theme.h"

#include <cmath>

namespace patch::ui {

namespace {

int blend(int a, int b, double t)
{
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

}  // namespace patch::ui
