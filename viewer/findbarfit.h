#pragma once
// How the find bar's row fits its width, as a pure function of widths.
//
// The row holds, left to right, the box, the count, the Case and Whole word
// toggles and the close button. When the row is too narrow for all of them
// at their full size, they give way in one written order, each step taken
// only while the row still does not fit:
//   1. the count takes its short form ("3 / 1,204" for "3 of 1,204 matches
//      in 57 files"),
//   2. the toggles take their short labels,
//   3. the count leaves the row for the line below it, in its full form
//      (where the notices are shown),
//   4. the box narrows below the width it needs to be usable.
// Until the last step the box keeps at least `boxLeast` and takes all the
// room the other parts leave.

namespace patch::ui {

// What the parts would take, in pixels. `fixed` is what never gives way:
// the close button, the margins and the spaces between the parts. A count
// of 0 means the bar shows none (nothing typed).
struct FindBarWidths {
    int boxLeast = 0;
    int countFull = 0;
    int countShort = 0;
    int togglesFull = 0;   // both toggles with their full labels
    int togglesShort = 0;  // both with their short labels
    int fixed = 0;
};

// Below: not in the row, on the line under it.
enum class CountForm { Full, Short, Below };

struct FindBarFit {
    CountForm count = CountForm::Full;
    bool shortToggles = false;
    int boxWidth = 0;
};

// Invariant: the parts kept, `fixed` and `boxWidth` add up to at most
// `room` whenever `fixed` and the short toggles alone fit in it, and
// `boxWidth` is never below 0; no step is taken while the row fits
// without it.
FindBarFit fitFindBar(const FindBarWidths& widths, int room);

}  // namespace patch::ui
