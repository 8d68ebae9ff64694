#pragma once
// The find bar's results where the rows and the files are shown: the
// matches of the file the diff pane shows marked in its rows (the current
// one stronger), each file's count in the tree, both while the bar is open
// and gone when it closes. Joined once, when the bar is made.

#include "diffview/findmarks.h"

namespace patch::ui {

class FindBar;
struct ViewerWidgets;

// Joins `ui.findBar` to `ui`'s pane and tree; the bar must be made.
void showFindResults(ViewerWidgets& ui);

// What the pane marks in file `file`'s rows: its kept matches, the current
// one when it is this file's, nothing while the bar is closed.
FindMarks findMarksOf(const FindBar& bar, int file);

}  // namespace patch::ui
