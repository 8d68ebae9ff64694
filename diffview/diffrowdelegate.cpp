/*
 * Measures diff rows and paints them from one font, one geometry and one way of cutting text, so
 * that the height reported for a row agrees with what is drawn in it. sizeHint turns a row into a
 * count of wrapped lines through lineCount, while paint sends it to a header, fold, split or
 * unified painter, the last two ending in paintSide. When wrapping, both routes hand layoutText
 * the break positions kept in m_wraps. Const methods fill the caches as they are asked, and
 * forgetWidths must empty them whenever the font or the model's rows change, because their keys
 * are row indexes alone.
 */
#include "diffview/diffrowdelegate.h"

#include "diffview/diffrowmodel.h"
#include "diffview/linebreaks.h"
#include "diffview/rowcolors.h"
#include "diffview/syntaxruns.h"
#include "materialize/filerows.h"
#include "theme/changeshades.h"
#include "scan/labels.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace patch::ui {

namespace {

constexpr double kEmptyColumnStrength = 0.3;

const QString& noNewlineText()
{
    static const QString text = QStringLiteral("\\ No newline");
    return text;
}

// A line is placed so that its text sits in the middle of `height`.
double baselineIn(const QRect& rect, int height, const QFontMetricsF& m)
{
    // The text reaches from baseline - ascent to baseline + descent, and this centres that span.
    // With height 20, ascent 12 and descent 4 the baseline is at top + 14, so the text covers 2 to
    // 18.
    return rect.top() + (height + m.ascent() - m.descent()) / 2;
}

// A null row counts as no change, so the absent side of a split row can be passed as it is.
bool isChange(const DiffRow* row)
{
    return row && row->kind != DiffRowKind::Context;
}

}  // namespace

DiffRowDelegate::DiffRowDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    setScale(UiScale{});
    setDark(false);
}

DiffRowDelegate::~DiffRowDelegate() = default;

void DiffRowDelegate::setModel(const DiffRowModel* model)
{
    // Without this, a reset of the old model would still call followModelFile, and setting the
    // same model twice would connect it twice.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    // Every change of the model's file is a reset of the model.
    if (m_model)
        connect(m_model, &QAbstractItemModel::modelReset, this, &DiffRowDelegate::followModelFile);
    // followModelFile compares against this pointer, so it has to name the new model's rows before
    // the first reset arrives.
    m_measuredFile = file();
    forgetWidths();
}

const FileRows* DiffRowDelegate::file() const
{
    return m_model ? m_model->file() : nullptr;
}

void DiffRowDelegate::followModelFile()
{
    // Built rows are never changed: new rows are a new value. A fold
    // opened in the same rows keeps the widths.
    if (file() == m_measuredFile)
        return;
    m_measuredFile = file();
    forgetWidths();
}

void DiffRowDelegate::setScale(UiScale scale)
{
    m_scale = UiScale::fromHost(scale.factor);
    // The order matters: the measure is built from the new scale, and the geometry below takes its
    // character width from the new measure.
    m_measure = TextMeasure(monoFont(m_scale));
    m_smallFont = smallUiFont(m_scale);
    m_geometry = RowGeometry::at(m_scale, m_measure.charWidth());
    forgetWidths();
}

void DiffRowDelegate::setDark(bool dark)
{
    m_dark = dark;
    m_syntaxPalette = syntaxPaletteFor(defaultRawSyntaxColours(dark), dark);
}

void DiffRowDelegate::setViewState(const ViewState& view)
{
    m_view = view;
}

void DiffRowDelegate::setHoverRow(int row)
{
    m_hoverRow = row;
}

void DiffRowDelegate::setHorizontalOffset(int value)
{
    m_horizontalOffset = std::max(0, value);
}

void DiffRowDelegate::setFindMarks(FindMarks marks)
{
    m_findMarks = std::move(marks);
}

void DiffRowDelegate::setRowStyles(std::shared_ptr<const RowStyles> styles, std::shared_ptr<const FileRows> shown)
{
    // The styles and their rows are set or dropped together, since paintedStyles compares the kept
    // rows with the model's. The check comes before the moves because they empty both arguments.
    if (styles && styles->madeFor(shown)) {
        m_styles = std::move(styles);
        m_stylesRows = std::move(shown);
    } else {
        m_styles.reset();
        m_stylesRows.reset();
    }
}

// The test is made afresh at each call. Styles that stop showing because the model moved to other
// rows are kept, and show again if it returns to the same rows object.
const RowStyles* DiffRowDelegate::paintedStyles() const
{
    // The model may have moved on to other rows since the styles were set.
    if (!m_syntaxShown || !m_styles || m_stylesRows.get() != file())
        return nullptr;
    return m_styles.get();
}

void DiffRowDelegate::forgetWidths()
{
    // -1 stands for "not measured", as 0 is a real result for a file whose lines are all empty.
    m_cachedContentWidth = -1;
    m_measuredWidths.clear();
    m_wraps.clear();
}

bool DiffRowDelegate::wrapAllowed(bool wanted, int rowCount, int longestLine)
{
    // Both limits are inclusive: 5000 rows with a longest line of 10000 may wrap, 5001 rows may
    // not. A file without rows does not wrap.
    return wanted && rowCount > 0 && rowCount <= kWrapMaxRows && longestLine <= kWrapMaxLineLength;
}

int DiffRowDelegate::textAreaWidth(int viewportWidth) const
{
    // The ui:: is needed, because inside the class the plain name finds this member and not the
    // free function.
    return ui::textAreaWidth(viewportWidth, m_view.split(), m_geometry);
}

const DiffRow* DiffRowDelegate::diffRow(std::int32_t index) const
{
    return m_model ? m_model->diffRow(index) : nullptr;
}

SpanView DiffRowDelegate::spansOf(const DiffRow& row) const
{
    const FileRows* rows = file();
    return rows ? rows->spansOf(row) : SpanView();
}

const InvisibleChange* DiffRowDelegate::invisibleChange(std::int32_t index) const
{
    const FileRows* rows = file();
    return rows ? rows->invisibleChangeOf(index) : nullptr;
}

QList<TextSegment> DiffRowDelegate::rowSegments(std::int32_t index, const DiffRow& row,
                                                const FoundRanges* found) const
{
    const InvisibleChange* change = invisibleChange(index);
    QList<TextSegment> segments = cutSegments(row.text, spansOf(row), change && change->whitespace, found);
    // The mark is an extra piece behind the text. Its source is the text's length, one past the
    // last unit: for a text of 5 units, whose last index is 4, it is 5.
    if (change && change->carriageReturn) {
        segments.append(carriageReturnMark());
        segments.last().source = static_cast<std::int32_t>(row.text.size());
    }
    return segments;
}

// Only lines that need shaping, cut without matches, go through the cache. Other lines are
// measured on each call, and so are lines with matches, because their cuts move as the search
// changes and stored widths would land on the wrong pieces.
QList<TextSegment> DiffRowDelegate::measuredSegments(std::int32_t index, const FoundRanges* found) const
{
    const DiffRow* row = diffRow(index);
    if (!row)
        return {};
    QList<TextSegment> segments = rowSegments(index, *row, found);
    // The widths kept are those of the pieces cut without matches.
    if (!needsShaping(row->text) || (found && !found->empty())) {
        measureSegments(segments, m_measure);
        return segments;
    }
    auto it = m_measuredWidths.constFind(index);
    // Widths are matched to pieces by position, so a stored list is used only if it has one width
    // for each piece.
    if (it != m_measuredWidths.constEnd() && it->size() == segments.size()) {
        for (qsizetype i = 0; i < segments.size(); ++i)
            segments[i].width = it->at(i);
        return segments;
    }
    measureSegments(segments, m_measure);
    QList<double> widths;
    widths.reserve(segments.size());
    for (const TextSegment& s : segments)
        widths.append(s.width);
    m_measuredWidths.insert(index, widths);
    return segments;
}

int DiffRowDelegate::contentWidth() const
{
    if (m_cachedContentWidth >= 0)
        return m_cachedContentWidth;
    const FileRows* rowsOf = file();
    if (!rowsOf)
        return 0;
    double widest = 0;
    // This walks the rows of the file and not the displayed ones, so lines inside closed folds
    // count too and opening a fold leaves the width as it was. Rounding happens once, on the final
    // maximum.
    for (std::int32_t i = 0; i < rowsOf->rows.size(); ++i)
        widest = std::max(widest, exactLineWidth(i));
    m_cachedContentWidth = static_cast<int>(std::lround(widest));
    return m_cachedContentWidth;
}

double DiffRowDelegate::exactLineWidth(std::int32_t index) const
{
    const DiffRow* row = diffRow(index);
    if (!row)
        return 0;
    // A negative width means that a plain sum will not do. Rows with an invisible change are sent
    // that way on purpose, since their marks are not part of row->text and the sum would miss
    // them.
    double width = invisibleChange(index) ? -1 : unshapedWidth(row->text, m_measure);
    if (width >= 0)
        return width;
    width = 0;
    for (const TextSegment& s : measuredSegments(index))
        width += s.width;
    return width;
}

int DiffRowDelegate::lineWidth(std::int32_t index) const
{
    return static_cast<int>(std::lround(exactLineWidth(index)));
}

double DiffRowDelegate::unitX(std::int32_t index, qsizetype unit) const
{
    const DiffRow* row = diffRow(index);
    if (!row)
        return 0;
    // Units outside the text are pulled to its ends: -3 gives x = 0, and a unit past the end gives
    // the width of the whole text.
    const QString before = row->text.left(std::clamp<qsizetype>(unit, 0, row->text.size()));
    const double plain = unshapedWidth(before, m_measure);
    if (plain >= 0)
        return plain;
    QList<TextSegment> segments = cutSegments(before, SpanView());
    measureSegments(segments, m_measure);
    double x = 0;
    for (const TextSegment& s : segments)
        x += s.width;
    return x;
}

int DiffRowDelegate::lineCount(std::int32_t index, int width) const
{
    const DiffRow* row = diffRow(index);
    // An empty line normally takes one line, but one with an invisible change may have a mark to
    // place and so goes on to the layout.
    const bool marked = row && invisibleChange(index);
    if (!row || (row->text.isEmpty() && !marked))
        return 1;
    // Most lines fit; the width of one that needs no shaping is a sum.
    const double unwrapped = marked ? -1 : unshapedWidth(row->text, m_measure);
    if (unwrapped >= 0 && unwrapped < std::max(m_measure.cell(), double(width)))
        return 1;
    // Where a line breaks depends only on its characters and their widths,
    // never on its highlights, so a line of ASCII is walked as it stands,
    // its tabs expanded. The list asks again at the same width as it lays out.
    auto it = m_wraps.constFind(index);
    if (it != m_wraps.constEnd() && it->width == width)
        return it->lines;
    QList<TextSegment> segments;
    if (!marked && expandAscii(row->text, m_expanded))
        segments.append(TextSegment{m_expanded, 0, false, false, true});
    else
        segments = rowSegments(index, *row);
    // The break positions survive a change of width; only the line count is worked out again.
    // layoutText reports the lines after the first, so extraLines 2 becomes 3 lines. It gets no
    // pen, as this is measuring only.
    WrapMemo& memo = wrapMemo(index, segments);
    memo.lines = layoutText(segments, m_measure, 0, width, 0, true, nullptr, &memo.breaks).extraLines + 1;
    memo.width = width;
    return memo.lines;
}

DiffRowDelegate::WrapMemo& DiffRowDelegate::wrapMemo(std::int32_t index, const QList<TextSegment>& segments) const
{
    // A stored entry is returned without a look at `segments`, so callers may cut a line
    // differently but must pass pieces that join to the same text. A new entry has width -1
    // because its lines are not counted yet. Use the reference before the next insertion, which
    // may move the entries.
    auto it = m_wraps.find(index);
    if (it == m_wraps.end())
        it = m_wraps.insert(index, WrapMemo{lineBreakOpportunities(wrapText(segments)), -1, 1});
    return *it;
}

QSize DiffRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = option.rect.width();
    const RowGeometry& g = m_geometry;
    // Without a model or a valid index the row still gets the height of one line.
    const DisplayRow* shown = m_model && index.isValid() ? m_model->rowAt(index.row()) : nullptr;
    if (!shown)
        return QSize(width, g.lineHeight);
    const DisplayRow& row = *shown;
    switch (row.kind) {
    case DisplayRowKind::HunkHeader:
        return QSize(width, g.headerHeight);
    case DisplayRowKind::Fold:
        return QSize(width, g.foldHeight);
    case DisplayRowKind::Single:
    case DisplayRowKind::Pair:
        break;
    }
    if (!m_view.wrap || !file())
        return QSize(width, g.lineHeight);
    const int area = textAreaWidth(width);
    // In split view the taller side decides: 3 lines on the left and 1 on the right at a line
    // height of 18 give 54. In unified view the row measured must be the one paintUnified picks,
    // or the height would belong to another line.
    int lines = 0;
    if (m_view.split())
        lines = std::max(lineCount(row.leftRow, area), lineCount(row.rightRow, area));
    else
        lines = lineCount(row.leftRow >= 0 ? row.leftRow : row.rightRow, area);
    // The painter steps one whole line height per line.
    return QSize(width, std::max(g.lineHeight, lines * g.lineHeight));
}

void DiffRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setClipRect(option.rect, Qt::IntersectClip);
    // Asking file() also covers the model pointer, since file() is null without a model. The early
    // return below must restore the painter, as save has already run.
    const DisplayRow* shown = file() && index.isValid() ? m_model->rowAt(index.row()) : nullptr;
    if (!shown) {
        painter->restore();
        return;
    }
    const DisplayRow& row = *shown;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = index.row() == m_hoverRow;

    QStyleOptionViewItem panel(option);
    // The style draws only the plain panel; selection and hover are painted below in the theme's
    // own colours. `selected` was read from the original option, so clearing the bits in the copy
    // does not lose it.
    panel.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

    const QRect& rect = option.rect;
    // Headers and folds depend on this fill, since they paint their band only when not selected.
    // Diff rows fill the selection again after their tints.
    if (selected)
        painter->fillRect(rect, selection(m_dark));
    switch (row.kind) {
    case DisplayRowKind::HunkHeader:
        paintHeader(painter, rect, row, selected, hovered);
        break;
    case DisplayRowKind::Fold:
        paintFold(painter, rect, row, selected, hovered);
        break;
    case DisplayRowKind::Single:
    case DisplayRowKind::Pair:
        if (m_view.split())
            paintSplit(painter, rect, row, selected, hovered);
        else
            paintUnified(painter, rect, row, selected, hovered);
        break;
    }
    painter->restore();
}

void DiffRowDelegate::paintHeader(QPainter* p, const QRect& rect, const DisplayRow& row, bool selected,
                                  bool hovered) const
{
    if (!selected)
        p->fillRect(rect, mix(window(m_dark), blue(m_dark), hovered ? 0.20 : 0.10));
    const int inset = m_geometry.gap;
    const QRect area = rect.adjusted(inset, 0, -inset, 0);
    // The header carries the patch's own text after "@@": it is laid out
    // like line text, left to right with its hidden characters shown.
    QList<TextSegment> segments = cutSegments(row.label, {});
    measureSegments(segments, m_measure);
    TextPen pen;
    pen.painter = p;
    pen.normal = pen.highlight = selected ? selectionText(m_dark) : blue(m_dark);
    pen.mark = selected ? selectionText(m_dark) : mutedText(m_dark);
    pen.baseline = baselineIn(rect, rect.height(), m_measure.metrics());
    pen.lineHeight = rect.height();
    // The header is laid out without wrapping and may be longer than the row, so the clip keeps it
    // inside the insets.
    p->save();
    p->setClipRect(area, Qt::IntersectClip);
    layoutText(segments, m_measure, area.left(), area.width(), 0, false, &pen);
    p->restore();
}

void DiffRowDelegate::paintFold(QPainter* p, const QRect& rect, const DisplayRow& row, bool selected,
                                bool hovered) const
{
    if (!selected)
        p->fillRect(rect, mix(window(m_dark), blue(m_dark), hovered ? 0.18 : 0.06));
    p->setFont(m_smallFont);
    p->setPen(selected ? selectionText(m_dark) : blue(m_dark));
    p->drawText(rect.adjusted(m_geometry.gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                row.label);
}

// The selection is painted over the row's tint, so this narrow bar at the left edge is what still
// tells the kind of change. Context rows and null rows get none.
void DiffRowDelegate::paintMarkerBar(QPainter* p, const QRect& rect, const DiffRow* row) const
{
    if (!isChange(row))
        return;
    p->fillRect(QRect(rect.left(), rect.top(), m_geometry.markerWidth, rect.height()),
                kindColor(row->kind, m_dark));
}

void DiffRowDelegate::paintSplit(QPainter* p, const QRect& rect, const DisplayRow& row, bool selected,
                                 bool hovered) const
{
    const RowCells cells = splitCells(rect, m_geometry);
    const DiffRow* left = diffRow(row.leftRow);
    const DiffRow* right = diffRow(row.rightRow);
    p->fillRect(cells.divider, border(m_dark));
    const QColor empty = mix(pane(m_dark), border(m_dark), kEmptyColumnStrength);
    // A missing side gets the empty shade, a changed side its tint, and a context side nothing, so
    // the panel shows through. These fills come before hover, selection and text, which would
    // otherwise be covered.
    for (const auto& [side, cell] : {std::pair{left, &cells.left}, std::pair{right, &cells.right}}) {
        if (!side)
            p->fillRect(cell->column, empty);
        else if (isChange(side))
            p->fillRect(cell->column, rowTint(side->kind, m_dark));
    }
    if (hovered && !selected)
        p->fillRect(rect, hover(m_dark));
    if (selected) {
        p->fillRect(rect, selection(m_dark));
        // There is one bar for the whole row, coloured by the left line when there is one and by
        // the right line otherwise.
        paintMarkerBar(p, rect, left ? left : right);
    }
    if (left)
        paintSide(p, cells.left, row.leftRow, selected, true);
    if (right)
        paintSide(p, cells.right, row.rightRow, selected, false);
}

void DiffRowDelegate::paintUnified(QPainter* p, const QRect& rect, const DisplayRow& row, bool selected,
                                   bool hovered) const
{
    // The left row wins when both are set; the right one is used only if leftRow is negative.
    const std::int32_t index = row.leftRow >= 0 ? row.leftRow : row.rightRow;
    const DiffRow* line = diffRow(index);
    if (!line)
        return;
    if (isChange(line))
        p->fillRect(rect, rowTint(line->kind, m_dark));
    if (hovered && !selected)
        p->fillRect(rect, hover(m_dark));
    if (selected) {
        p->fillRect(rect, selection(m_dark));
        paintMarkerBar(p, rect, line);
    }
    paintSide(p, unifiedCells(rect, m_geometry).left, index, selected, true);
}

void DiffRowDelegate::paintSide(QPainter* p, const SideCells& cells, std::int32_t index, bool selected,
                                bool leftColumn) const
{
    const DiffRow* row = diffRow(index);
    if (!row)
        return;
    const QColor onSelection = selectionText(m_dark);
    p->setFont(m_measure.font());

    const QRect& area = cells.text;
    const int lineHeight = m_geometry.lineHeight;
    const bool wrap = m_view.wrap;
    // In a row wrapped to 3 lines of 18, the numbers centre in the top 18 pixels and not in all
    // 54. An unwrapped row uses the full height of its cell.
    const int firstLineHeight = wrap ? lineHeight : cells.column.height();
    // The numbers and the sign stand beside the first line of a wrapped row.
    auto firstLine = [&](const QRect& field) { return QRect(field.left(), field.top(), field.width(), firstLineHeight); };

    p->setPen(selected ? onSelection : mutedText(m_dark));
    const int numberFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
    // A line number of 0 or less leaves its field blank.
    auto drawNumber = [&](const QRect& field, std::int32_t number) {
        if (number > 0)
            p->drawText(firstLine(field), numberFlags, QString::number(number));
    };
    if (m_view.split()) {
        drawNumber(cells.number, leftColumn ? row->oldLine : row->newLine);
    } else {
        drawNumber(cells.number, row->oldLine);
        drawNumber(cells.newNumber, row->newLine);
        const QColor signColor = row->kind == DiffRowKind::Context ? ui::text(m_dark) : kindColor(row->kind, m_dark);
        p->setPen(selected ? onSelection : signColor);
        p->drawText(firstLine(cells.sign), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QString(rowSign(row->kind)));
    }
    p->fillRect(cells.rule, border(m_dark));

    // Wrapped rows were measured unscrolled; the viewer keeps the offset at
    // 0 then, and so does the painter.
    const int offset = wrap ? 0 : m_horizontalOffset;
    TextPen pen;
    pen.painter = p;
    pen.normal = selected ? onSelection : ui::text(m_dark);
    pen.highlight = pen.normal;
    pen.band = wordBandColor(row->kind, m_dark, selected);
    pen.mark = selected ? onSelection : mutedText(m_dark);
    // A match is marked the same on a selected row: its text is the
    // theme's text colour there too, which keeps its ratio on both shades.
    pen.found = foundMatch(false, m_dark);
    pen.current = foundMatch(true, m_dark);
    pen.foundText = ui::text(m_dark);
    // This is the baseline of the first line, computed from the same height as the gutter fields
    // so that numbers and text line up.
    pen.baseline = baselineIn(cells.column, firstLineHeight, m_measure.metrics());
    pen.lineHeight = lineHeight;

    // `found` has to live as long as `matches` points to it. With no matches the pointer is null,
    // which lets measuredSegments use its stored widths.
    const FoundRanges found = foundOnRow(m_findMarks, index, static_cast<int>(row->text.size()));
    const FoundRanges* matches = found.empty() ? nullptr : &found;
    p->save();
    // Scrolled text starts left of the area by the offset, so without the clip it would run over
    // the line numbers.
    p->setClipRect(area, Qt::IntersectClip);
    // The wrapped branch passes pieces that were not measured beforehand, just as lineCount does.
    // Only the unwrapped branch uses the stored widths.
    const QList<TextSegment> segments = wrap ? rowSegments(index, *row, matches) : measuredSegments(index, matches);
    // On the selection the text keeps the selection's text colour.
    SegmentColours colours;
    // `colours` is declared outside this block because the pen keeps a pointer to it that
    // layoutText still needs.
    if (const RowStyles* styles = selected ? nullptr : paintedStyles()) {
        const RowSide side = paintedSide(m_view.split(), leftColumn, row->kind);
        colours = segmentColours(row->text, segments, styles->of(index, side), m_syntaxPalette);
        if (!colours.isEmpty())
            pen.colours = &colours;
    }
    // Passing the remembered breaks makes the painted lines end where the measured ones did. A
    // line that lineCount settled early has no entry yet, and wrapMemo makes it here.
    const TextExtent extent = layoutText(segments, m_measure, area.left(), area.width(), offset, wrap, &pen,
                                         wrap ? &wrapMemo(index, segments).breaks : nullptr);
    p->restore();

    if (!row->noNewlineAtEnd)
        return;
    // The marker stands one cell behind the end of the text as scrolled. With area.left() 100,
    // extent.end 250, offset 30 and a cell of 8 it begins at 328.
    const int markerLeft =
        static_cast<int>(std::lround(area.left() + (extent.end - offset) + m_measure.cell()));
    const int markerWidth = m_geometry.noNewlineWidth;
    // The text clip is gone by now, so a marker that does not fit whole is left out instead of
    // running into the gutter or the next column. In an area from 100 to 400, a marker 90 wide
    // fits at 310 but not at 311.
    if (markerLeft < area.left() || markerLeft + markerWidth > area.left() + area.width())
        return;
    p->setFont(m_smallFont);
    p->setPen(selected ? onSelection : mutedText(m_dark));
    // The marker belongs to the last line of a wrapped row: with 2 extra lines of 18 the box
    // starts 36 below the top of the cell.
    const QRect box(markerLeft, cells.column.top() + extent.extraLines * lineHeight, markerWidth, firstLineHeight);
    p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, noNewlineText());
}

}  // namespace patch::ui
