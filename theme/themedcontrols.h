#pragma once
// Scroll bars and the check boxes of menus, painted in the theme's colours
// whatever style the platform has. Left to a style, a scroll bar's thumb
// and track are two shades of one palette colour (1.1:1 apart on the light
// theme) and a menu's check box frame is drawn darker than the menu, which
// on the dark theme leaves an unchecked box invisible.
//
// The colours come from the widget's palette, so the theme pass sets them
// like any other role: a scroll bar's track is Window and its thumb and
// arrows Mid; a menu check box's frame is Mid and its mark Text. `control`
// (theme.h) is the Mid of both themes: ≥ 3:1 against the window, pane and
// field colours.

class QWidget;

namespace patch::ui {

// Gives `widget` (a scroll bar or a menu) the themed painting; calling it
// again does nothing. The style it installs is owned by the widget.
void useThemedControls(QWidget* widget);

// A menu is a window of its own and inherits no palette from the widget
// that opens it: this gives it the theme's colours (the pane's background,
// muted text for disabled entries) and the themed check boxes.
void applyMenuLook(QWidget* menu, bool dark);

}  // namespace patch::ui
