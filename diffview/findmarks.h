#pragma once
// The find bar's matches in the file the pane shows, as the painter needs
// them: where each lies in its row's text and which one is current. A
// plain value, made again whenever the matches, the current match or the
// bar's state change; the matches themselves are shared, not copied, from
// one value to the next.
//
// Invariant (makeFindMarks checks it): the spans are ordered by row and,
// within a row, by start, so a row's matches are found by a binary search.

#include <cstdint>
#include <memory>
#include <vector>

namespace patch::ui {

// One match: row `row` of the file's rows, `length` units of its text from
// `start` (the units of DiffRow::text).
struct FoundSpan {
    std::int32_t row = -1;
    std::int32_t start = 0;
    std::int32_t length = 0;

    friend bool operator==(const FoundSpan& a, const FoundSpan& b)
    {
        return a.row == b.row && a.start == b.start && a.length == b.length;
    }
};

struct FindMarks {
    std::shared_ptr<const std::vector<FoundSpan>> spans;  // null: nothing to mark
    std::int32_t current = -1;                            // index in spans; -1: none of them

    bool empty() const { return !spans || spans->empty(); }
};

// Marks of `spans`, none current; spans out of order are put in order.
FindMarks makeFindMarks(std::vector<FoundSpan> spans);
// The same spans with `current` the current match; none when it is not
// one of them.
FindMarks withCurrent(const FindMarks& marks, const FoundSpan& current);

// A match on one row: units [start, end) of its text.
struct FoundRange {
    int start = 0;
    int end = 0;
    bool current = false;

    friend bool operator==(const FoundRange& a, const FoundRange& b)
    {
        return a.start == b.start && a.end == b.end && a.current == b.current;
    }
};
using FoundRanges = std::vector<FoundRange>;

// The matches of row `row`, cut to its `textLength` units; those that lie
// wholly outside the text (a row whose text was cut, or rows that are not
// the ones searched) are left out, so nothing is marked where no text is.
FoundRanges foundOnRow(const FindMarks& marks, std::int32_t row, int textLength);

}  // namespace patch::ui
