#pragma once
// Collects the styles a highlighter gives one line into the compact spans
// of a row side (materialize/rowstyles.h): Normal text is left out,
// adjacent spans of one style are merged, a span longer than UINT16_MAX
// units is cut in several. Pure code, no syntax library.

#include "materialize/rowstyles.h"

#include <cstddef>
#include <vector>

namespace patch {

// Appends [start, start + length) in `style` to the side whose spans begin
// at `sideBegin` in `out`. The highlighter reports a line's formats left to
// right without overlap; a report that starts before the end of the last
// span of the side breaks that and is dropped (its text stays as it was),
// as is an empty or negative one.
void appendStyleSpan(std::vector<StyleSpan>& out, std::size_t sideBegin, int start, int length, SyntaxStyle style);

// The style of each unit of a line of `width` units, as the side's spans
// [first, last) give it: what comparisons of two colourings use.
std::vector<SyntaxStyle> unitStyles(const StyleSpan* first, const StyleSpan* last, int width);

}  // namespace patch
