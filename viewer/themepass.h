#pragma once
// The colours, fonts and sizes of the viewer's widgets for one theme and
// scale, handed out in one pass after either changes.

#include "viewer/viewerwidgets.h"

class QPushButton;
class QWidget;

namespace patch::ui {

// `textButton` (in the host's control bar) may be null, and so may every
// widget of `w` before the tree is built: those are skipped.
void applyViewerTheme(QWidget* viewer, const ViewerWidgets& w, QPushButton* textButton, const UiScale& scale, bool dark);

}  // namespace patch::ui
