#include "diffview/syntaxruns.h"

#include "materialize/rowtext.h"

namespace patch::ui {

SegmentColours segmentColours(const QString& text, const QList<TextSegment>& segments, StyleSpanRange spans,
                              const SyntaxColours& palette)
{
    SegmentColours out;
    if (spans.isEmpty())
        return out;
    // The spans are walked once, forwards, which needs them in order and
    // apart, as the table promises; the row is not coloured on trust.
    for (const StyleSpan* a = spans.begin(); a + 1 < spans.end(); ++a) {
        if (a[1].start < a->start + a->length)
            return out;
    }
    out.first.reserve(static_cast<std::size_t>(segments.size()) + 1);
    const int n = static_cast<int>(text.size());
    const StyleSpan* span = spans.begin();
    int column = 0;  // where the piece starts, in expanded columns, for tab stops
    for (const TextSegment& s : segments) {
        out.first.push_back(static_cast<std::uint32_t>(out.runs.size()));
        const int columns = s.mark ? markColumns(s) : static_cast<int>(s.text.size());
        if (takesSyntaxColour(s)) {
            // A plain piece is its source units one for one, but for a tab,
            // which is the spaces up to its stop.
            const std::size_t pieceRuns = out.runs.size();
            int unit = s.source;
            int at = 0;
            while (at < s.text.size() && unit < n) {
                const bool tab = text.at(unit) == QLatin1Char('\t');
                const bool pair = QChar::isHighSurrogate(text.at(unit).unicode()) && unit + 1 < n
                    && QChar::isLowSurrogate(text.at(unit + 1).unicode());
                const int units = pair ? 2 : 1;
                const int width = tab ? kTabStop - (column + at) % kTabStop : units;
                while (span != spans.end() && span->start + span->length <= unit)
                    ++span;
                const SyntaxStyle style =
                    span != spans.end() && span->start <= unit ? span->style : SyntaxStyle::Normal;
                if (style != SyntaxStyle::Normal) {
                    const QRgb colour = colourOf(palette, style);
                    if (out.runs.size() > pieceRuns && out.runs.back().to == at && out.runs.back().colour == colour)
                        out.runs.back().to = at + width;
                    else
                        out.runs.push_back(ColourRun{at, at + width, colour});
                }
                at += width;
                unit += units;
            }
            // What the walk relies on: the piece is its units expanded, so
            // both ends meet. Pieces cut from other text: no colours.
            if (at != s.text.size())
                return {};
        }
        column += columns;
    }
    out.first.push_back(static_cast<std::uint32_t>(out.runs.size()));
    if (out.runs.empty())
        out.first.clear();
    return out;
}

}  // namespace patch::ui
