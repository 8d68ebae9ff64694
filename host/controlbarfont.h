#pragma once
// The font of the host's control bar (its notices and the buttons in it):
// the viewer's UI font, "Segoe UI" at 12 px times the zoom, rounded half
// away from zero; a zoom the viewer does not take (not above 0, or above
// 16) counts as 1, as the viewer counts it. A library of its own, so that
// its test links the same object the host runs.

#include <QFont>

QFont controlBarFont(const QFont& base, double scale);
