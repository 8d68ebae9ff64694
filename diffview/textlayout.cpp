#include "diffview/textlayout.h"

#include "diffview/linebreaks.h"
#include "diffview/syntaxruns.h"
#include "materialize/rowtext.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace patch::ui {

namespace {

constexpr double kBandAlpha = 0.28;
// Left-to-right override around a piece drawn alone: its characters keep
// the order they have in the line. Only pieces the font need not shape
// are drawn alone, and no character of theirs has a direction of its own
// but left to right.
constexpr char16_t kLeftToRightOverride = 0x202D;
constexpr char16_t kPopDirectionalFormatting = 0x202C;
// Wide enough for any line: a paragraph is laid out on one line.
constexpr double kParagraphWidth = 1 << 22;

// A high surrogate without a low one after it counts as a single unit, so loops that advance by
// one or two units never step past the end.
bool startsPair(const QString& text, int i)
{
    return QChar::isHighSurrogate(text.at(i).unicode()) && i + 1 < text.size()
        && QChar::isLowSurrogate(text.at(i + 1).unicode());
}

// Which units of a line lie inside a highlight; empty when none does.
std::vector<bool> highlightedUnits(int length, SpanView spans)
{
    std::vector<bool> marks;
    for (const auto& [start, end] : spans) {
        // Spans may overlap, come in any order or reach beyond the line. For a length of 10, a
        // span from 8 to 15 marks units 8 and 9.
        const int from = std::clamp(start, 0, length);
        const int to = std::clamp(end, 0, length);
        if (from >= to)
            continue;
        // Allocated at the first span that covers something, so an empty vector means no highlight
        // and must be tested for before indexing.
        if (marks.empty())
            marks.assign(static_cast<std::size_t>(length), false);
        std::fill(marks.begin() + from, marks.begin() + to, true);
    }
    return marks;
}

// Which match, if any, each unit of a line lies in; empty when none does.
// Where matches overlap the current one wins.
std::vector<Found> foundUnits(int length, const FoundRanges* found)
{
    std::vector<Found> levels;
    if (!found)
        return levels;
    for (const FoundRange& r : *found) {
        const int from = std::clamp(r.start, 0, length);
        const int to = std::clamp(r.end, 0, length);
        if (from >= to)
            continue;
        if (levels.empty())
            levels.assign(static_cast<std::size_t>(length), Found::None);
        const Found level = r.current ? Found::Current : Found::Match;
        for (int i = from; i < to; ++i)
            levels[static_cast<std::size_t>(i)] = std::max(levels[static_cast<std::size_t>(i)], level);
    }
    return levels;
}

// Characters that are never joined, reordered, kerned or combined with
// their neighbours in a monospace line: a run of them is as wide as the sum
// of their advances, so it need not be shaped to be measured. Combining
// marks and the scripts that join or reorder are left to the font.
bool addsUp(char32_t c)
{
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x0020, 0x007E}, {0x00A0, 0x02FF}, {0x0370, 0x03FF}, {0x0400, 0x0482}, {0x048A, 0x052F},
        {0x2010, 0x2027}, {0x2030, 0x205E}, {0x2070, 0x209F}, {0x20A0, 0x20BF}, {0x2100, 0x23FF},
        {0x2500, 0x27BF}, {0x3000, 0x3029}, {0x3030, 0x303F}, {0x3041, 0x3096}, {0x309B, 0x30FF},
        {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6},
    };
    // The ranges are sorted and do not overlap, which lets the scan stop at the first one that
    // begins beyond c. A new range has to go in its sorted place, or the early exit can hide it.
    for (const auto& [first, last] : ranges) {
        if (c < first)
            return false;
        if (c <= last)
            return true;
    }
    return false;
}

// Lays `layout` out as one left-to-right line, the way a paragraph of a
// row is drawn.
QTextLine paragraphLine(QTextLayout& layout)
{
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(kParagraphWidth);
    layout.endLayout();
    return line;
}

// Pieces drawn into one paragraph together: neither marks nor blanks.
bool joinsParagraph(const TextSegment& s) { return !s.mark && s.blank == ShownBlank::None; }

class PieceWriter {
public:
    PieceWriter(const TextMeasure& measure, const TextPen& pen, double left, double width)
        : m_measure(measure), m_pen(pen), m_left(left), m_right(left + width),
          m_ascent(measure.metrics().ascent())
    {
        m_pen.painter->setFont(measure.font());
        m_fill = m_pen.band;
        if (!m_fill.isValid()) {
            m_fill = m_pen.highlight;
            m_fill.setAlphaF(kBandAlpha);
        }
    }

    // Pieces that are not marks or shown blanks are gathered into one
    // paragraph a line, drawn when a mark, a blank, a new line or the end
    // comes (flush).
    void setParagraphs(bool on) { m_paragraphs = on; }

    // Draws units [from, to) of `segment`, piece `index` of the line, with
    // its left edge at `x`; `band` is how much of the piece's width the
    // highlight band may cover.
    void draw(const TextSegment& segment, int index, int from, int to, double x, double width, double band, int line)
    {
        if (m_paragraphs) {
            if (joinsParagraph(segment)) {
                gather(segment, index, from, to, x, line);
                return;
            }
            flush();
        }
        QPainter* p = m_pen.painter;
        const double baseline = m_pen.baseline + line * m_pen.lineHeight;
        if (const QColor* fill = fillOf(segment); fill && band > 0)
            p->fillRect(QRectF(x, baseline - m_ascent, band, m_pen.lineHeight), *fill);
        if (x >= m_right || x + width <= m_left)
            return;
        if (segment.mark) {
            drawMark(segment.text, x, width, baseline, markOf(segment));
            return;
        }
        if (segment.blank != ShownBlank::None) {
            drawBlank(segment, from, to, x, width, baseline, markOf(segment));
            return;
        }
        const ColourRunRange runs = colourRuns(segment, index);
        if (segment.ascii) {
            // Only the units that can show: a long line scrolled sideways
            // is not shaped in full for every paint.
            const double cell = m_measure.cell();
            const int skip = std::max(0, static_cast<int>((m_left - x) / cell));
            const int last = std::min(to, from + static_cast<int>(std::ceil((m_right - x) / cell)));
            eachColour(segment, runs, from + skip, last, [&](int a, int b) {
                p->drawText(QPointF(x + (a - from) * cell, baseline), segment.text.mid(a, b - a));
            });
            return;
        }
        // A piece drawn alone needs no shaping: the advances of its
        // characters add up to where each stretch of one colour starts.
        eachColour(segment, runs, from, to, [&](int a, int b) {
            QString piece;
            piece.reserve(b - a + 2);
            piece += QChar(kLeftToRightOverride);
            piece += QStringView(segment.text).mid(a, b - a);
            piece += QChar(kPopDirectionalFormatting);
            const double at = a == from ? 0 : m_measure.advance(segment.text.mid(from, a - from));
            p->drawText(QPointF(x + at, baseline), piece);
        });
    }

    // Draws the paragraph gathered so far.
    void flush()
    {
        if (m_paragraph.isEmpty())
            return;
        QPainter* p = m_pen.painter;
        QTextLayout layout(m_paragraph, m_measure.font(), p->device());
        layout.setFormats(m_formats);
        const QTextLine line = paragraphLine(layout);
        const double baseline = m_pen.baseline + m_paragraphLine * m_pen.lineHeight;
        p->setPen(m_pen.normal);
        layout.draw(p, QPointF(m_paragraphX, baseline - line.ascent()));
        m_paragraph.clear();
        m_formats.clear();
    }

private:
    bool marksMatch(const TextSegment& s) const { return s.found != Found::None && m_pen.found.isValid(); }
    // What is drawn behind a piece: a match's highlight over the word band
    // it may lie in; null for none.
    const QColor* fillOf(const TextSegment& s) const
    {
        if (marksMatch(s))
            return s.found == Found::Current ? &m_pen.current : &m_pen.found;
        return s.highlighted ? &m_fill : nullptr;
    }
    // The colour of a piece's text. A match keeps the text colour given for
    // it whatever colours the rest of the line takes: the pen's `normal`
    // and `highlight` are where colours of the line's own would come in.
    QColor textOf(const TextSegment& s) const
    {
        if (marksMatch(s))
            return m_pen.foundText;
        return s.highlighted ? m_pen.highlight : m_pen.normal;
    }
    QColor markOf(const TextSegment& s) const { return marksMatch(s) ? m_pen.foundText : m_pen.mark; }


    ColourRunRange colourRuns(const TextSegment& segment, int index) const
    {
        if (!m_pen.colours || !takesSyntaxColour(segment))
            return {};
        return m_pen.colours->of(index);
    }

    // Calls draw(a, b) for each stretch of units [from, to) of one colour,
    // the pen set to it: the runs' colours, the rest in the piece's own.
    template <typename Draw>
    void eachColour(const TextSegment& segment, ColourRunRange runs, int from, int to, Draw draw) const
    {
        QPainter* p = m_pen.painter;
        const QColor own = textOf(segment);
        int at = from;
        auto stretch = [&](int end, const QColor& colour) {
            if (at >= end)
                return;
            p->setPen(colour);
            draw(at, end);
            at = end;
        };
        for (const ColourRun& run : runs) {
            if (run.to <= at)
                continue;
            if (run.from >= to)
                break;
            stretch(run.from, own);
            stretch(std::min(run.to, to), QColor::fromRgb(run.colour));
        }
        stretch(to, own);
    }

    void gather(const TextSegment& segment, int index, int from, int to, double x, int line)
    {
        if (!m_paragraph.isEmpty() && line != m_paragraphLine)
            flush();
        if (m_paragraph.isEmpty()) {
            m_paragraphX = x;
            m_paragraphLine = line;
        }
        if (const QColor* fill = fillOf(segment)) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(m_paragraph.size());
            range.length = to - from;
            range.format.setForeground(textOf(segment));
            range.format.setBackground(*fill);
            m_formats.append(range);
        }
        for (const ColourRun& run : colourRuns(segment, index)) {
            const int a = std::max(run.from, from);
            const int b = std::min(run.to, to);
            if (a >= b)
                continue;
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(m_paragraph.size()) + a - from;
            range.length = b - a;
            range.format.setForeground(QColor::fromRgb(run.colour));
            m_formats.append(range);
        }
        m_paragraph += QStringView(segment.text).mid(from, to - from);
    }

    // Spaces as dots in the middle of their cells, a tab as an arrow
    // across the cells it takes; drawn with the mark pen.
    void drawBlank(const TextSegment& segment, int from, int to, double x, double width, double baseline,
                   const QColor& colour) const
    {
        QPainter* p = m_pen.painter;
        const double cell = m_measure.cell();
        const double middle = baseline - m_measure.metrics().xHeight() / 2;
        const double dot = std::max(1.5, cell / 5);
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(Qt::NoPen);
        p->setBrush(colour);
        if (segment.blank == ShownBlank::Spaces) {
            for (int i = 0; i < to - from; ++i)
                p->drawEllipse(QPointF(x + (i + 0.5) * cell, middle), dot / 2, dot / 2);
        } else {
            const double left = x + cell * 0.2;
            const double right = x + std::max(cell * 0.8, width - cell * 0.2);
            const double head = std::max(2.0, cell * 0.35);
            p->setPen(QPen(colour, std::max(1.0, cell / 8)));
            p->drawLine(QPointF(left, middle), QPointF(right, middle));
            p->drawLine(QPointF(right - head, middle - head), QPointF(right, middle));
            p->drawLine(QPointF(right - head, middle + head), QPointF(right, middle));
        }
        p->restore();
    }

    void drawMark(const QString& name, double x, double width, double baseline, const QColor& colour) const
    {
        QPainter* p = m_pen.painter;
        const double cell = m_measure.cell();
        const double top = baseline - m_ascent;
        const double height = m_ascent + m_measure.metrics().descent();
        p->setPen(QPen(colour, 1));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRectF(x + 1.5, top + 0.5, std::max(0.0, width - 3), std::max(0.0, height - 1)));
        p->drawText(QPointF(x + cell, baseline), name);
    }

    const TextMeasure& m_measure;
    const TextPen& m_pen;
    double m_left;
    double m_right;
    double m_ascent;
    QColor m_fill;
    bool m_paragraphs = false;
    QString m_paragraph;
    QList<QTextLayout::FormatRange> m_formats;
    double m_paragraphX = 0;
    int m_paragraphLine = 0;
};

}  // namespace

TextMeasure::TextMeasure() : TextMeasure(QFont()) {}

TextMeasure::TextMeasure(const QFont& font) : m_font(font), m_metrics(font)
{
    const double zero = m_metrics.horizontalAdvance(QLatin1Char('0'));
    m_charWidth = zero > 0 ? zero : 8;
}

double TextMeasure::advance(const QString& text) const
{
    // Shaping a whole line is slow (a second for 100,000 lines of CJK);
    // adding cached advances gives the same width where nothing joins.
    if (needsShaping(text))
        return m_metrics.horizontalAdvance(text);
    double sum = 0;
    // A surrogate that is not shown as a mark makes needsShaping true, so the units reaching this
    // loop are whole characters and a step of one is enough.
    for (int i = 0; i < text.size(); ++i)
        sum += characterAdvance(text, i);
    return sum;
}

double TextMeasure::characterAdvance(const QString& text, int i) const
{
    const bool pair = startsPair(text, i);
    const char32_t code = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
    if (code < 0x80)
        return cell();
    // The cache is filled from a const method without a lock, so one TextMeasure must not be
    // shared between threads. Entries stay valid because the font is set only at construction.
    auto it = m_characters.constFind(code);
    if (it != m_characters.constEnd())
        return *it;
    const double w = m_metrics.horizontalAdvance(text.mid(i, pair ? 2 : 1));
    m_characters.insert(code, w);
    return w;
}

bool isPlainAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

bool expandAscii(const QString& text, QString& out)
{
    // The expanded length first, then the units in place.
    qsizetype length = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\t')
            length += kTabStop - length % kTabStop;
        else if (u >= 0x20 && u < 0x7F)
            ++length;
        else
            return false;
    }
    if (length == text.size()) {
        out = text;
        return true;
    }
    out.resize(length);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    qsizetype at = 0;
    for (const QChar c : text) {
        if (c.unicode() != u'\t') {
            to[at++] = c.unicode();
            continue;
        }
        for (const qsizetype stop = at + kTabStop - at % kTabStop; at < stop;)
            to[at++] = u' ';
    }
    Q_ASSERT(at == length);
    return true;
}

bool needsShaping(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80)
            continue;
        if (const int mark = markLength(text, i)) {
            i += mark - 1;
            continue;
        }
        if (QChar::isSurrogate(u) || !addsUp(u))
            return true;
    }
    return false;
}

double unshapedWidth(const QString& text, const TextMeasure& measure)
{
    int column = 0;    // for tab stops, in expanded units
    int cells = 0;     // what ASCII, tabs and marks take
    double other = 0;  // advances of the rest
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        int width = 1;
        if (u == u'\t') {
            width = kTabStop - column % kTabStop;
        } else if (u >= 0x20 && u < 0x7F) {
            // one cell
        } else if (const int mark = markLength(text, i)) {
            width = markColumns(markedCode(text, i));
            i += mark - 1;
        } else {
            if (QChar::isSurrogate(u) || !addsUp(u))
                return -1;
            other += measure.characterAdvance(text, i);
            ++column;
            continue;
        }
        column += width;
        cells += width;
    }
    return cells * measure.cell() + other;
}

QList<TextSegment> cutSegments(const QString& text, SpanView spans, bool showBlanks, const FoundRanges* found)
{
    QList<TextSegment> segments;
    const int n = static_cast<int>(text.size());
    if (n == 0)
        return segments;
    const std::vector<bool> highlighted = highlightedUnits(n, spans);
    const std::vector<Found> levels = foundUnits(n, found);
    auto foundAt = [&levels](int i) { return levels.empty() ? Found::None : levels[static_cast<std::size_t>(i)]; };
    int column = 0;
    TextSegment current;
    auto flush = [&] {
        if (!current.text.isEmpty())
            segments.append(std::move(current));
        current = TextSegment();
    };
    for (int i = 0; i < n;) {
        const char16_t u = text.at(i).unicode();
        const bool lit = !highlighted.empty() && highlighted[static_cast<std::size_t>(i)];
        if (const int units = markLength(text, i)) {
            flush();
            TextSegment mark;
            mark.source = i;
            const char32_t code = markedCode(text, i);
            mark.text = markName(code);
            mark.highlighted = lit;
            mark.found = foundAt(i);
            mark.mark = true;
            mark.ascii = false;
            segments.append(std::move(mark));
            column += markColumns(code);
            i += units;
            continue;
        }
        if (showBlanks && lit && (u == u' ' || u == u'\t')) {
            // A tab alone, or the run of spaces up to the next unit that
            // is not a highlighted space.
            flush();
            TextSegment blank;
            blank.source = i;
            blank.highlighted = true;
            blank.found = foundAt(i);
            if (u == u'\t') {
                const int spaces = kTabStop - column % kTabStop;
                blank.text = QString(spaces, QLatin1Char(' '));
                blank.blank = ShownBlank::Tab;
                column += spaces;
                ++i;
            } else {
                int end = i;
                while (end < n && text.at(end) == QLatin1Char(' ') && highlighted[static_cast<std::size_t>(end)]
                       && foundAt(end) == blank.found)
                    ++end;
                blank.text = QString(end - i, QLatin1Char(' '));
                blank.blank = ShownBlank::Spaces;
                column += end - i;
                i = end;
            }
            segments.append(std::move(blank));
            continue;
        }
        const Found level = foundAt(i);
        if ((lit != current.highlighted || level != current.found) && !current.text.isEmpty())
            flush();
        if (current.text.isEmpty())
            current.source = i;
        current.highlighted = lit;
        current.found = level;
        if (u == u'\t') {
            const int spaces = kTabStop - column % kTabStop;
            current.text.append(QString(spaces, QLatin1Char(' ')));
            column += spaces;
            ++i;
            continue;
        }
        // The run of units up to the next tab, mark or change of highlight,
        // taken at once. A surrogate pair stays whole, highlighted as its
        // first unit is.
        int end = i;
        while (end < n) {
            const char16_t v = text.at(end).unicode();
            const bool litHere = !highlighted.empty() && highlighted[static_cast<std::size_t>(end)];
            if (v == u'\t' || markLength(text, end) != 0 || litHere != lit || foundAt(end) != level
                || (showBlanks && lit && v == u' '))
                break;
            if (v >= 0x80)
                current.ascii = false;
            ++end;
        }
        if (end < n && startsPair(text, end - 1))
            ++end;
        current.text.append(QStringView(text).mid(i, end - i));
        column += end - i;
        i = end;
    }
    flush();
    return segments;
}

TextSegment carriageReturnMark()
{
    TextSegment mark;
    mark.text = markName(U'\r');
    mark.highlighted = true;
    mark.mark = true;
    mark.ascii = false;
    return mark;
}

bool drawnAsParagraph(const QList<TextSegment>& segments)
{
    return std::any_of(segments.cbegin(), segments.cend(),
                       [](const TextSegment& s) { return !s.mark && !s.ascii && needsShaping(s.text); });
}

double cursorToX(const QList<TextSegment>& segments, const TextMeasure& measure, int segment, int unit)
{
    Q_ASSERT(segment >= 0 && segment < segments.size());
    const TextSegment& at = segments.at(segment);
    Q_ASSERT(unit >= 0 && unit <= (at.mark ? 0 : at.text.size()));
    // The pieces before the paragraph `segment` is drawn in, and those of
    // it before `segment`.
    const bool paragraphs = drawnAsParagraph(segments) && joinsParagraph(at);
    int first = segment;
    while (paragraphs && first > 0 && joinsParagraph(segments.at(first - 1)))
        --first;
    double x = 0;
    for (int i = 0; i < first; ++i)
        x += segments.at(i).width;
    if (paragraphs) {
        QString text;
        for (int i = first; i < segment; ++i)
            text += segments.at(i).text;
        const int offset = static_cast<int>(text.size()) + unit;
        for (int i = segment; i < segments.size() && joinsParagraph(segments.at(i)); ++i)
            text += segments.at(i).text;
        QTextLayout layout(text, measure.font());
        const QTextLine line = paragraphLine(layout);
        // The edge the unit's character starts on, in its own run: the
        // left of a left-to-right one, the right of a right-to-left one;
        // past the piece, the edge its last character ends on.
        int cursor = unit < at.text.size() ? offset : layout.previousCursorPosition(offset);
        return x + line.cursorToX(&cursor, unit < at.text.size() ? QTextLine::Leading : QTextLine::Trailing);
    }
    for (int i = first; i < segment; ++i)
        x += segments.at(i).width;
    if (at.mark || at.ascii)
        return x + (at.mark ? 0 : unit * measure.cell());
    return x + measure.advance(at.text.left(unit));
}

void measureSegments(QList<TextSegment>& segments, const TextMeasure& measure)
{
    for (TextSegment& s : segments) {
        if (s.mark)
            s.width = markColumns(s) * measure.cell();
        else if (s.ascii)
            s.width = s.text.size() * measure.cell();
        else
            s.width = measure.advance(s.text);
    }
}

QString wrapText(const QList<TextSegment>& segments)
{
    QString text;
    for (const TextSegment& s : segments)
        text += s.mark ? QString(QChar(kMarkStandIn)) : s.text;
    return text;
}

TextExtent layoutText(const QList<TextSegment>& segments, const TextMeasure& measure, double left,
                      double width, double offset, bool wrap, const TextPen* pen,
                      const std::vector<int>* opportunities)
{
    TextExtent extent;
    if (segments.isEmpty())
        return extent;
    const double cell = measure.cell();
    const double maxWidth = std::max(cell, width);
    const double origin = left - offset;
    std::optional<PieceWriter> writer;
    if (pen && pen->painter) {
        writer.emplace(measure, *pen, left, width);
        writer->setParagraphs(drawnAsParagraph(segments));
    }

    // What each unit advances the pen when wrapping: a mark its box, a
    // surrogate pair its character on its first unit.
    auto unitAdvance = [&](const TextSegment& s, int i) {
        if (s.mark)
            return markColumns(s) * cell;
        const char16_t u = s.text.at(i).unicode();
        if (u < 0x80)
            return cell;
        return QChar::isLowSurrogate(u) && i > 0 && startsPair(s.text, i - 1) ? 0.0 : measure.characterAdvance(s.text, i);
    };
    auto wrapWidth = [&](const TextSegment& s) {
        if (s.mark || s.ascii)
            return s.mark ? markColumns(s) * cell : s.text.size() * cell;
        double w = 0;
        for (int i = 0; i < s.text.size(); ++i)
            w += unitAdvance(s, i);
        return w;
    };
    // Most lines fit: they need no breaks and are walked as when unwrapped.
    double total = 0;
    if (wrap) {
        for (const TextSegment& s : segments)
            total += wrapWidth(s);
    }
    if (!wrap || total < maxWidth) {
        // One line: every piece whole, its band as wide as the piece
        // wherever the line is scrolled.
        double& x = extent.end;
        for (int i = 0; i < segments.size(); ++i) {
            const TextSegment& s = segments.at(i);
            const double w = wrap ? wrapWidth(s) : s.width;
            if (writer)
                writer->draw(s, i, 0, static_cast<int>(s.text.size()), origin + x, w, w, 0);
            x += w;
        }
        if (writer)
            writer->flush();
        return extent;
    }

    // The text the breaks are found in: the pieces end to end, each mark as
    // its stand-in, and what each unit advances the pen.
    QString joined;
    QStringView text;
    if (segments.size() == 1 && !segments.first().mark) {
        text = segments.first().text;
    } else {
        joined = wrapText(segments);
        text = joined;
    }
    // Text of ASCII only advances a cell a unit; other text unit by unit.
    const bool uniform =
        std::all_of(segments.cbegin(), segments.cend(), [](const TextSegment& s) { return s.ascii && !s.mark; });
    std::vector<double> advances;
    if (!uniform) {
        advances.reserve(static_cast<std::size_t>(text.size()));
        for (const TextSegment& s : segments) {
            const int units = s.mark ? 1 : static_cast<int>(s.text.size());
            for (int i = 0; i < units; ++i)
                advances.push_back(unitAdvance(s, i));
        }
    }
    const std::vector<int> found = opportunities ? std::vector<int>() : lineBreakOpportunities(text);
    const std::vector<int>& breaks = opportunities ? *opportunities : found;
    const WrappedLines lines =
        uniform ? wrapLines(text, cell, breaks, maxWidth) : wrapLines(text, advances, breaks, maxWidth);
    extent.extraLines = lines.extraLines;
    extent.end = lines.end;
    if (!writer)
        return extent;

    // Each piece cut where a line starts inside it.
    int at = 0;     // the unit of `text` the piece starts at
    int next = 0;   // the next line start to reach
    int line = 0;
    double x = 0;
    for (int index = 0; index < segments.size(); ++index) {
        const TextSegment& s = segments.at(index);
        const int units = s.mark ? 1 : static_cast<int>(s.text.size());
        for (int from = 0; from < units;) {
            if (next < lines.starts.size() && lines.starts.at(next) == at + from) {
                ++line;
                ++next;
                x = 0;
            }
            const int to = next < lines.starts.size() && lines.starts.at(next) < at + units ? lines.starts.at(next) - at
                                                                                             : units;
            double w = uniform ? (to - from) * cell : 0;
            for (int i = from; !uniform && i < to; ++i)
                w += advances[static_cast<std::size_t>(at + i)];
            const int end = s.mark ? static_cast<int>(s.text.size()) : to;
            writer->draw(s, index, from, end, origin + x, w, std::min(w, std::max(0.0, maxWidth - x)), line);
            x += w;
            from = to;
        }
        at += units;
    }
    writer->flush();
    return extent;
}

}  // namespace patch::ui
