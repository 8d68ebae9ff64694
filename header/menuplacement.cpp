#include "header/menuplacement.h"

#include <algorithm>

namespace patch::ui {

namespace {
// `start` moved so that [start, start + length) lies in [low, high); a
// length over the room keeps `low`.
int within(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}
}  // namespace

QPoint menuPosition(const QRect& control, const QSize& menu, const QRect& window)
{
    const int windowBottom = window.top() + window.height();
    const int below = control.top() + control.height();
    const int above = control.top() - menu.height();
    // Below where it fits, else above where that fits; a menu taller than
    // both stays below (the screen's edge is the toolkit's to keep).
    const int y = below + menu.height() <= windowBottom || above < window.top() ? below : above;
    const int x = control.left() + control.width() - menu.width();
    return QPoint(within(x, menu.width(), window.left(), window.left() + window.width()), y);
}

}  // namespace patch::ui
