/*
 * Keeps find matches in one sorted, shared list and answers lookups on it by binary search.
 * makeFindMarks() sets up the order that withCurrent() and foundOnRow() depend on, and
 * withCurrent() changes just the current index, sharing the list with the marks it was given.
 */
#include "diffview/findmarks.h"

#include <algorithm>

namespace patch::ui {

namespace {

bool before(const FoundSpan& a, const FoundSpan& b)
{
    return a.row != b.row ? a.row < b.row : a.start < b.start;
}

}  // namespace

FindMarks makeFindMarks(std::vector<FoundSpan> spans)
{
    if (!std::is_sorted(spans.begin(), spans.end(), before))
        std::stable_sort(spans.begin(), spans.end(), before);
    FindMarks marks;
    marks.spans = std::make_shared<const std::vector<FoundSpan>>(std::move(spans));
    return marks;
}

FindMarks withCurrent(const FindMarks& marks, const FoundSpan& current)
{
    FindMarks out;
    out.spans = marks.spans;
    if (marks.empty())
        return out;
    const std::vector<FoundSpan>& spans = *marks.spans;
    // Spans with the same row and start may differ in length, which the ordering ignores, so each
    // of them is tested for equality.
    for (auto it = std::lower_bound(spans.begin(), spans.end(), current, before);
         it != spans.end() && !before(current, *it); ++it) {
        if (*it == current) {
            out.current = std::int32_t(it - spans.begin());
            break;
        }
    }
    return out;
}

FoundRanges foundOnRow(const FindMarks& marks, std::int32_t row, int textLength)
{
    FoundRanges ranges;
    if (marks.empty() || textLength <= 0)
        return ranges;
    const std::vector<FoundSpan>& spans = *marks.spans;
    const auto first = std::lower_bound(spans.begin(), spans.end(), row,
                                        [](const FoundSpan& s, std::int32_t r) { return s.row < r; });
    for (auto it = first; it != spans.end() && it->row == row; ++it) {
        const int start = std::clamp(it->start, 0, textLength);
        // The sum is made in 64 bits so it cannot overflow. In a text of 10 units, start 8 with
        // length 5 gives [8, 10), while start 12 gives the empty [10, 10) and is dropped.
        const int end = int(std::clamp<std::int64_t>(std::int64_t(it->start) + it->length, 0, textLength));
        if (start < end)
            ranges.push_back({start, end, std::int32_t(it - spans.begin()) == marks.current});
    }
    return ranges;
}

}  // namespace patch::ui
