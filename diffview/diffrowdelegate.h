#pragma once
// Paints the rows of the diff list and tells the list how tall they are:
// hunk headers and folds as tinted bands, diff lines with line-number
// gutters, the sign column, tints, inline highlights, the "\ No newline"
// marker, soft wrapping and the sideways offset of the pane's own scroll
// bar, and the find bar's matches over all of it. Also the width measures
// behind that scroll bar and the rule that decides whether a file may wrap.

#include "diffview/celllayout.h"
#include "diffview/findmarks.h"
#include "diffview/syntaxcolours.h"
#include "diffview/textlayout.h"
#include "materialize/displayrows.h"
#include "materialize/filerows.h"
#include "materialize/rowstyles.h"
#include "settings/viewstate.h"
#include "theme/theme.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QStyledItemDelegate>

#include <cstdint>
#include <memory>
#include <vector>

namespace patch::ui {

class DiffRowModel;

class DiffRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Wrapping lays out every line of every row, so it is offered only up
    // to these sizes.
    static constexpr int kWrapMaxRows = 5000;
    static constexpr int kWrapMaxLineLength = 10000;

    explicit DiffRowDelegate(QObject* parent = nullptr);
    ~DiffRowDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The model is not owned and must outlive its use here. The rows
    // painted are those of the model's file; when the model shows other
    // rows, the measured widths are forgotten.
    void setModel(const DiffRowModel* model);
    void setScale(UiScale scale);
    void setDark(bool dark);
    // The layout (split) and wrapping come from here; trimming is the model's.
    void setViewState(const ViewState& view);
    void setHoverRow(int row);
    void setHorizontalOffset(int value);
    // The matches to mark in the model's rows (empty: none); the caller
    // repaints. They change no width or height.
    void setFindMarks(FindMarks marks);
    const FindMarks& findMarks() const { return m_findMarks; }
    // Syntax colours. `styles` are painted while the model shows `shown`
    // and they were made for it (RowStyles::madeFor); any others, or null,
    // leave the text plain. None of these changes a row's size or a width
    // measured: the caller repaints, nothing is laid out again.
    void setRowStyles(std::shared_ptr<const RowStyles> styles, std::shared_ptr<const FileRows> shown);
    // The palette of the current theme (syntaxPaletteFor); setDark sets
    // the one of the default raw colours, so a palette is set after it.
    void setSyntaxPalette(const SyntaxColours& palette) { m_syntaxPalette = palette; }
    void setSyntaxColoursShown(bool on) { m_syntaxShown = on; }
    // The styles painted now: null while the text is plain.
    const RowStyles* paintedStyles() const;

    double charWidth() const { return m_measure.charWidth(); }
    // The widest line of the file in pixels; 0 without a file.
    int contentWidth() const;
    // The unwrapped width of one line of the file in pixels, rounded; 0
    // for a row that is not there.
    int lineWidth(std::int32_t index) const;
    // Where unit `unit` of that line's text begins in pixels from the
    // text's left edge, unwrapped: the width of the text before it (a line
    // the font shapes is measured as its pieces, left to right).
    double unitX(std::int32_t index, qsizetype unit) const;
    // What line text gets at that viewport width.
    int textAreaWidth(int viewportWidth) const;
    static bool wrapAllowed(bool wanted, int rowCount, int longestLine);

    UiScale scale() const { return m_scale; }
    bool dark() const { return m_dark; }
    const ViewState& viewState() const { return m_view; }
    bool split() const { return m_view.split(); }
    bool wrap() const { return m_view.wrap; }
    int horizontalOffset() const { return m_horizontalOffset; }
    int hoverRow() const { return m_hoverRow; }
    const FileRows* file() const;
    const RowGeometry& geometry() const { return m_geometry; }

private:
    const DiffRow* diffRow(std::int32_t index) const;
    SpanView spansOf(const DiffRow& row) const;
    // The pieces of a line with their widths; those the font measures are
    // measured once per file's rows (cut at matches, afresh).
    QList<TextSegment> measuredSegments(std::int32_t index, const FoundRanges* found = nullptr) const;
    // The pieces of a row as drawn: its text cut at its spans and at the
    // matches `found`, with the marks of a change nothing else would show
    // (InvisibleChange).
    QList<TextSegment> rowSegments(std::int32_t index, const DiffRow& row, const FoundRanges* found = nullptr) const;
    const InvisibleChange* invisibleChange(std::int32_t index) const;
    double exactLineWidth(std::int32_t index) const;
    int lineCount(std::int32_t index, int width) const;
    // What wrapping learnt of a line: where it may break, found once per
    // file's rows, and how many lines it took at the last width asked.
    struct WrapMemo {
        std::vector<int> breaks;
        int width = -1;
        int lines = 1;
    };
    WrapMemo& wrapMemo(std::int32_t index, const QList<TextSegment>& segments) const;
    void forgetWidths();
    // After a reset of the model: other rows are measured afresh.
    void followModelFile();

    void paintHeader(QPainter* p, const QRect& rect, const DisplayRow& row, bool selected, bool hovered) const;
    void paintFold(QPainter* p, const QRect& rect, const DisplayRow& row, bool selected, bool hovered) const;
    void paintSplit(QPainter* p, const QRect& rect, const DisplayRow& row, bool selected, bool hovered) const;
    void paintUnified(QPainter* p, const QRect& rect, const DisplayRow& row, bool selected, bool hovered) const;
    void paintMarkerBar(QPainter* p, const QRect& rect, const DiffRow* row) const;
    void paintSide(QPainter* p, const SideCells& cells, std::int32_t index, bool selected, bool leftColumn) const;

    const DiffRowModel* m_model = nullptr;
    const FileRows* m_measuredFile = nullptr;  // the rows the widths below are of
    UiScale m_scale;
    bool m_dark = false;
    ViewState m_view;
    int m_horizontalOffset = 0;
    int m_hoverRow = -1;
    FindMarks m_findMarks;
    TextMeasure m_measure;  // the monospace font, its metrics and character width
    QFont m_smallFont;
    RowGeometry m_geometry;
    mutable int m_cachedContentWidth = -1;
    // Widths of the pieces of lines that hold other than ASCII, by DiffRow.
    mutable QHash<std::int32_t, QList<double>> m_measuredWidths;
    // Of the lines that wrapped, by DiffRow.
    mutable QHash<std::int32_t, WrapMemo> m_wraps;
    mutable QString m_expanded;  // the last line lineCount expanded, its units kept for the next
    std::shared_ptr<const RowStyles> m_styles;
    // The rows m_styles were made for, held so that no other rows can take
    // their address while they are.
    std::shared_ptr<const FileRows> m_stylesRows;
    SyntaxColours m_syntaxPalette{};
    bool m_syntaxShown = true;
};

}  // namespace patch::ui
