#pragma once
// Where the pane's sideways scroll goes to show a stretch of an unwrapped
// line: a pure function of the pixels involved.

namespace patch::ui {

// The sideways offset that shows the stretch [left, right) of a line's text
// (pixels from the text's left edge) in a text area `area` pixels wide now
// scrolled by `offset`: `offset` itself when the stretch is in view; else
// the nearest offset that shows it whole, or, for a stretch wider than the
// area, its start at the left edge (kept when its start is in view). The
// caller keeps the result within its scroll range.
int offsetRevealing(int offset, int area, int left, int right);

}  // namespace patch::ui
