#pragma once
// Syntax colours on and off: the "SyntaxColours" setting, the stats bar's
// menu entry that switches and stores it, and the settings file read again.

namespace patch::ui {

class DiffPane;
class StatsBar;

// The pane shows the setting now, and again whenever the entry is chosen
// or the file is read again; the connections end with either widget.
void serveSyntaxSwitch(StatsBar* bar, DiffPane* pane);

}  // namespace patch::ui
