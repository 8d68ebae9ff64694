#pragma once
// How a file's header line fits its width, as a pure function of widths.
//
// The header's parts give way in one written order when the line is too
// narrow for all of them, each dropped whole before the next one goes, and
// the path is shortened only after all of them:
//   1. the badges, in the order they are listed (none are shown today; the
//      slot is kept for marks such as the file's position among the files,
//      its match counts or a viewed check),
//   2. the detail ("mode 100644 → 100755", a binary file's sizes), which
//      stands where a tree row has its squares and counts,
//   3. the status letter,
//   4. the path, which is shortened in its middle (its folders) so that
//      its start and the file's own name stay readable.

#include <vector>

namespace patch::ui {

// What the parts would take, in pixels, each with the separator that goes
// with it; 0 for a part the header does not have.
struct HeaderWidths {
    std::vector<int> badges;  // in the order they give way
    int detail = 0;
    int letter = 0;
    int path = 0;             // the whole path (or "old → new")
};

struct HeaderFit {
    int badgesDropped = 0;  // the first this many badges give way
    bool detail = false;
    bool letter = false;
    int pathWidth = 0;      // below the path's width: the path is shortened
};

// Invariant: the parts kept and `pathWidth` add up to at most `room`
// (never below 0), and no part is dropped while the whole path fits
// beside it.
HeaderFit fitFileHeader(const HeaderWidths& widths, int room);

}  // namespace patch::ui
