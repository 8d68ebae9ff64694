#pragma once
// Where a wrapped line of text breaks. Lines break at the line-break
// opportunities of Unicode line breaking (after the spaces that follow a
// word, between ideographs, after a hyphen); the white space at the end of
// a line hangs past its edge instead of opening the next one; a word wider
// than the whole line is broken between grapheme clusters. Painting and
// measuring both take their breaks from here, so a wrapped row is exactly
// as tall as the lines painted in it.

#include <QList>
#include <QStringView>

#include <vector>

namespace patch::ui {

// The stand-in for a mark in the text given to wrapLines: the object
// replacement character, one unit as wide as the mark's box.
inline constexpr char16_t kMarkStandIn = 0xFFFC;

struct WrappedLines {
    QList<int> starts;   // where each line after the first starts, ascending units
    int extraLines = 0;  // lines beyond the first
    double end = 0;      // where the last line ends, from the left edge
};

// The units of `text` after which a line may break, ascending and ending
// with its length; a mark stand-in is a word of its own. They do not
// depend on the width, so a line's are found once however often it wraps.
std::vector<int> lineBreakOpportunities(QStringView text);

// Breaks `text` into lines of at most `maxWidth` (at least one cluster a
// line) at `opportunities` (those of lineBreakOpportunities). `advances`
// holds what each unit advances the pen (a surrogate pair's on its first
// unit, 0 on its second). A line that ends exactly at the right edge, or
// whose hanging space reaches past it, opens a new line, empty when nothing
// follows.
WrappedLines wrapLines(QStringView text, const std::vector<double>& advances, const std::vector<int>& opportunities,
                       double maxWidth);
// The same where every unit advances the pen by `advance`.
WrappedLines wrapLines(QStringView text, double advance, const std::vector<int>& opportunities, double maxWidth);

}  // namespace patch::ui
