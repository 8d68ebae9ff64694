#pragma once
// Where a drop-down menu opens: under the control that opens it, its right
// edge on the control's right edge, moved inside the window where it would
// stand out past an edge. Rectangles in one coordinate system (the
// screen's); a pure function.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace patch::ui {

// The menu's top left corner. It opens below `control`, or above it when
// there is no room below in `window` but room above; it is moved left or
// right until it lies inside the window, and a menu wider than the window
// starts at the window's left edge.
QPoint menuPosition(const QRect& control, const QSize& menu, const QRect& window);

}  // namespace patch::ui
