/*
 * Packs the styles of a line into StyleSpans and spreads them out again. appendStyleSpan takes one
 * range at a time, from left to right, and compares it with the last span in `out` only, so one
 * side must be finished before the next begins. unitStyles goes the other way, with Normal
 * wherever no span lies.
 */
#include "syntax/sidespans.h"

#include <algorithm>
#include <cstdint>

namespace patch {

void appendStyleSpan(std::vector<StyleSpan>& out, std::size_t sideBegin, int start, int length, SyntaxStyle style)
{
    if (length <= 0 || start < 0)
        return;
    // Without this test the first span of a side would be compared, or merged, with the side
    // before it.
    if (out.size() > sideBegin) {
        const StyleSpan& last = out.back();
        if (start < last.start + static_cast<int>(last.length))
            return;
    }
    if (style == SyntaxStyle::Normal)
        return;
    if (out.size() > sideBegin) {
        StyleSpan& last = out.back();
        const int end = last.start + static_cast<int>(last.length);
        if (last.style == style && end == start) {
            // With a last span of 65530 units and 10 more to add, room is 5: the span is filled to
            // 65535 and the other 5 start a new one below.
            const int room = UINT16_MAX - static_cast<int>(last.length);
            const int take = std::min(room, length);
            last.length = static_cast<std::uint16_t>(last.length + take);
            start += take;
            length -= take;
        }
    }
    while (length > 0) {
        const int take = std::min(length, static_cast<int>(UINT16_MAX));
        StyleSpan span;
        span.start = start;
        span.length = static_cast<std::uint16_t>(take);
        span.style = style;
        out.push_back(span);
        start += take;
        length -= take;
    }
}

std::vector<SyntaxStyle> unitStyles(const StyleSpan* first, const StyleSpan* last, int width)
{
    std::vector<SyntaxStyle> units(static_cast<std::size_t>(std::max(width, 0)), SyntaxStyle::Normal);
    for (const StyleSpan* s = first; s != last; ++s) {
        // Spans are clipped to the line, so one that reaches past `width` writes nothing outside
        // `units`.
        const int end = std::min(width, s->start + static_cast<int>(s->length));
        for (int i = std::max(s->start, 0); i < end; ++i)
            units[static_cast<std::size_t>(i)] = s->style;
    }
    return units;
}

}  // namespace patch
