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

QColor statusColor(FileStatus status, bool dark, bool selected)
{
    // Selected rows sit on the saturated selection fill, where only the dark
    // theme's lighter shades read well.
    const bool shade = selected || dark;
    switch (status) {
    case FileStatus::Added: return green(shade);
    case FileStatus::Modified: return blue(shade);
    case FileStatus::Deleted: return red(shade);
    case FileStatus::Renamed:
    case FileStatus::Copied: return amber(shade);
    case FileStatus::Unsupported:
    case FileStatus::Unknown: break;
    }
    return selected ? selectionText(dark) : mutedText(dark);
}

}  // namespace patch::ui
