#pragma once
// A row side's syntax spans (materialize/rowstyles.h, in units of the
// row's text) carried over to the pieces the text is laid out in
// (textlayout.h, whose text has its tabs expanded and its hidden characters
// replaced by marks): the colour of each stretch of a piece's units.
//
// Only plain pieces take colours: a piece on a word band, a mark and a
// shown blank keep the pen's own colours. Units of Normal style take none
// and are drawn in the pen's normal colour. The pieces are laid out as
// before: colours change no width and no break.

#include "diffview/syntaxcolours.h"
#include "diffview/textlayout.h"
#include "materialize/rowstyles.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace patch::ui {

struct ColourRun {
    int from = 0;  // units of the piece's text, from < to
    int to = 0;
    QRgb colour = 0;
};

struct ColourRunRange {
    const ColourRun* first = nullptr;
    const ColourRun* last = nullptr;
    const ColourRun* begin() const { return first; }
    const ColourRun* end() const { return last; }
};

// The runs of every piece, in order and without overlap within a piece;
// adjacent units of one colour are one run.
struct SegmentColours {
    // Piece i's runs are runs[first[i] .. first[i + 1]); empty: none at all.
    std::vector<std::uint32_t> first;
    std::vector<ColourRun> runs;

    bool isEmpty() const { return runs.empty(); }
    ColourRunRange of(int segment) const
    {
        if (segment < 0 || segment + 1 >= static_cast<int>(first.size()))
            return {};
        return {runs.data() + first[segment], runs.data() + first[segment + 1]};
    }
};

// True when a piece is drawn in syntax colours (see above): never a word
// band, a mark, a shown blank or a find match, which keep their own.
inline bool takesSyntaxColour(const TextSegment& s)
{
    return !s.highlighted && !s.mark && s.blank == ShownBlank::None && s.found == Found::None;
}

// The colours of `segments`, cut from `text` by cutSegments, for the spans
// of one side of that text. Spans past the text's end are cut off; spans
// out of order or overlapping, or pieces that are not `text`'s, give none.
SegmentColours segmentColours(const QString& text, const QList<TextSegment>& segments, StyleSpanRange spans,
                              const SyntaxColours& palette);

}  // namespace patch::ui
