#pragma once
// Laying out the text of one diff line: tabs expanded to stops every four
// columns, pieces cut where inline highlights begin and end, soft wrapping
// at the line-break opportunities of the text (linebreaks.h), and the same
// walk used for painting and for measuring without a painter.
//
// What is drawn is what the bytes say. Characters that are invisible or
// change the direction of the text around them are drawn as boxed marks
// naming their code point, so no control can reorder or hide the text.
// Control characters other than the tab (a carriage return inside a line,
// a form feed, an escape) are marks too: the font draws some of them as
// nothing, which would hide them and shift the text after them.
//
// A line the font has to shape (combining marks, joining or right-to-left
// scripts) is drawn as one left-to-right paragraph from mark to mark, its
// highlights formats of it: a right-to-left word keeps the place the
// bidirectional algorithm gives it and the band is drawn behind its
// glyphs. Any other line is drawn piece by piece, a cell a unit for ASCII.
//
// Matches of the find bar are pieces of their own too, their highlight
// drawn over the word bands and their text, marks and blanks in the pen's
// `foundText` whatever colour the rest of the line takes.

#include "diffview/findmarks.h"
#include "materialize/filerows.h"
#include "scan/displaytext.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class QPainter;

namespace patch::ui {

// Columns a mark takes: its code point ("U+202E", "U+E0041") and a column
// either side.
inline constexpr int kMarkColumns = 8;
inline int markColumns(char32_t code) { return code > 0xFFFF ? kMarkColumns + 1 : kMarkColumns; }

// Which characters are marks, and the name a mark shows, are the rule every
// display of patch text shares.
using patch::markLength;
using patch::markName;
using patch::markedCode;

// Widths in the monospace font. Text below U+0080 is one `cell` per unit;
// anything else is measured by the font.
class TextMeasure {
public:
    TextMeasure();
    explicit TextMeasure(const QFont& font);

    const QFont& font() const { return m_font; }
    const QFontMetricsF& metrics() const { return m_metrics; }
    // The advance of "0", or 8 when the font reports none.
    double charWidth() const { return m_charWidth; }
    // What one ASCII unit advances the pen: never below one pixel.
    double cell() const { return m_charWidth < 1 ? 1.0 : m_charWidth; }

    double advance(const QString& text) const;
    // One character at `text[i]`, a surrogate pair being one character.
    // Each distinct character is measured once.
    double characterAdvance(const QString& text, int i) const;

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_charWidth = 8;
    mutable QHash<char32_t, double> m_characters;
};

// Blanks drawn visibly: a tab as an arrow across its stop, spaces as
// middle dots, each on its own piece of spaces.
enum class ShownBlank : std::uint8_t { None, Tab, Spaces };

// Whether a piece lies in a match of the find bar.
enum class Found : std::uint8_t { None, Match, Current };

struct TextSegment {
    QString text;          // tabs expanded; for a mark, the name of its character
    double width = 0;      // the advance of the whole piece (set by measureSegments)
    bool highlighted = false;
    bool mark = false;
    bool ascii = true;     // every unit below U+0080
    ShownBlank blank = ShownBlank::None;
    Found found = Found::None;
    std::int32_t source = 0;  // the unit of the line's text the piece starts at
};

inline int markColumns(const TextSegment& mark) { return static_cast<int>(mark.text.size()) + 2; }

using InlineSpans = QList<InlineSpan>;

// Cuts `text` at every change of highlight (an index inside some [start, end)
// of `spans`), at every edge of a match in `found` and around every hidden
// format character. With `showBlanks` the tabs and runs of spaces inside
// the spans are pieces of their own, drawn as arrows and dots. A match
// that starts inside a character (a surrogate pair, a mark) takes the
// character whole.
QList<TextSegment> cutSegments(const QString& text, SpanView spans, bool showBlanks = false,
                               const FoundRanges* found = nullptr);
// The mark a row shows after its text for the carriage return that ended
// its line, highlighted.
TextSegment carriageReturnMark();
// True when the line is drawn as one shaped paragraph.
bool drawnAsParagraph(const QList<TextSegment>& segments);
void measureSegments(QList<TextSegment>& segments, const TextMeasure& measure);

// True when the text is drawn one cell per unit as it stands.
bool isPlainAscii(const QString& text);
// Sets `out` to a line of printable ASCII and tabs with its tabs expanded,
// the text that cutSegments' pieces join to whatever the highlights, and
// returns true; returns false, `out` unchanged, for a line with any other
// unit. An `out` that shares its units with no other string keeps them.
bool expandAscii(const QString& text, QString& out);
// True when some part of the text joins, combines or reorders and only the
// font can say how wide it is.
bool needsShaping(const QString& text);
// The unwrapped width of a line that needs no shaping, whatever its
// highlights; -1 for one that does.
double unshapedWidth(const QString& text, const TextMeasure& measure);

// Where unit `unit` of piece `segment` of an unwrapped line is drawn, from
// the text's left edge: the edge its character starts on (in a line drawn
// as one paragraph, the right edge of a right-to-left character); `unit`
// at the piece's end gives the edge its last character ends on, so the two
// ends of a piece in one run bound it. The segments must carry their
// widths (measureSegments).
double cursorToX(const QList<TextSegment>& segments, const TextMeasure& measure, int segment, int unit);

struct SegmentColours;

// What painting needs; measuring passes none.
struct TextPen {
    QPainter* painter = nullptr;
    QColor normal;
    QColor highlight;   // text of highlighted pieces
    QColor band;        // fill behind them; when not set, `highlight` at alpha 0.28
    QColor mark;
    // The highlights of matches and the current match, and the text on
    // them; when `found` is not set, matches are drawn as the rest.
    QColor found;
    QColor current;
    QColor foundText;
    // The syntax colours of the pieces' plain units (syntaxruns.h); none:
    // every plain unit in `normal`.
    const SegmentColours* colours = nullptr;
    double baseline = 0;  // of the first line
    int lineHeight = 18;
};

struct TextExtent {
    int extraLines = 0;  // lines beyond the first
    double end = 0;      // where the last line ends, from the text's left edge
};

// Lays out `segments` in a text area starting at `left` and `width` wide,
// scrolled by `offset` pixels. Without wrapping the segments must carry
// their widths (measureSegments). Wrapped lines break where wrapLines says,
// whatever the highlights: a line that ends exactly at the right edge opens
// a new, empty line.
// `opportunities`, when given, are lineBreakOpportunities of wrapText of
// the segments, kept from an earlier layout of the same text.
TextExtent layoutText(const QList<TextSegment>& segments, const TextMeasure& measure, double left,
                      double width, double offset, bool wrap, const TextPen* pen = nullptr,
                      const std::vector<int>* opportunities = nullptr);

// The text wrapping looks for breaks in: the pieces end to end, each mark
// as one stand-in unit (linebreaks.h).
QString wrapText(const QList<TextSegment>& segments);

}  // namespace patch::ui
