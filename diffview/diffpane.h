#pragma once
// The diff pane: the selected file's header line, its rows in a list (the
// model, the painter, the pane's own sideways scroll bar) or a status line
// when there are none. It keeps the user's place across rebuilds, the folds
// opened in each file, the hover row, and builds the copies of a selection
// and a hunk.
//
// Contract:
// - The viewer names the file (`setFile`), then hands over its rows with
//   the wanted `ViewState` (`showRows`): the mode and the trimming are taken
//   as given, wrapping only where the file allows it (`viewState` tells
//   what is in effect). Between the two the pane may show a status line
//   (`showStatus`) or nothing (`clearRows`).
// - The record and the rows are held by the caller's session; the record
//   must outlive the pane's use of it, the rows are shared while shown.
// - The pane reads no settings and touches no widget outside itself; what
//   the user should read comes out as `message`, what the stats bar shows
//   about wrapping as `wrapAvailability`.
// - Focus: while the list is shown the pane hands its focus to the list;
//   while it is hidden the pane keeps the focus itself (keys typed then
//   still reach the viewer's commands). `listHiding` lets the viewer move a
//   focus that should go elsewhere first; `listShown` follows showing it.

#include "diffview/diffrowmodel.h"
#include "diffview/findmarks.h"
#include "diffview/syntaxcolours.h"
#include "settings/viewstate.h"
#include "theme/theme.h"

#include <QFrame>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class QLabel;
class QScrollBar;
class QVBoxLayout;

namespace patch {
struct DiffFile;
struct FileRows;
}  // namespace patch

namespace patch::ui {

class DiffListView;
class DiffRowDelegate;

class DiffPane : public QFrame {
    Q_OBJECT
public:
    explicit DiffPane(QWidget* parent = nullptr);
    ~DiffPane() override;

    // Why a file may not wrap, as the stats bar's tool-tip says it.
    static QString wrapReason();

    DiffListView* list() const { return m_list; }
    const DiffRowModel* model() const { return m_model; }
    // The widget shown in place of the header line in the compact layout,
    // placed below it (the pane does not own what it lists).
    void addHeaderAlternative(QWidget* widget);
    void setHeaderLineShown(bool shown);

    // The file from now on: its header line, and no saved place. No record:
    // the pane lets go of the one it had (and of a line asked for in it).
    void setFile(int index, const DiffFile* record);
    // The user's place in the file shown: its top row and its current row
    // as places in the file, and how far the top row stands below the
    // list's top. Not `valid` while no rows are shown.
    struct Place {
        bool valid = false;
        RowAnchor top;
        int topPx = 0;
        bool hasCurrent = false;
        RowAnchor current;
    };
    Place place() const;
    // The first and last hunk (by index in the rows' hunks) of the rows in
    // the list's view; {0, 0} while no rows are shown.
    std::pair<int, int> hunksInView() const;
    // The next file named by `setFile` opens at `place` once its rows show
    // (as near as its rows allow), not at its top.
    void openNextFileAt(const Place& place) { m_nextPlace = place; }
    // The files were numbered anew: the folds opened in file `i` go to
    // `newIndex[i]`; those of files without a new index are let go.
    void renumberFolds(const QHash<int, int>& newIndex);
    // The files with folds opened, the shown one's included.
    QList<int> filesWithFolds() const;
    // Marks shown after the header line's detail, in the order they give
    // way (the first goes first); they stay until set again.
    void setHeaderBadges(const QStringList& badges);
    // The shown file's 1-based place among `files` (0: none), read with
    // the current row's hunk as the header's first badge.
    void setFilePlace(int place, int files);
    // No rows for the file: the model is empty.
    void clearRows();
    // No rows yet: the list hides and the status line says `text`.
    void showStatus(const QString& text);
    // The file's rows (null or empty: the status line tells why), shown
    // with `wanted`; the user's place, the current row and the opened folds
    // are kept.
    void showRows(std::shared_ptr<const FileRows> rows, const ViewState& wanted);
    // The layout, wrapping and trimming the model and the painter were given.
    const ViewState& viewState() const { return m_view; }
    // The file shown may wrap (wanted or not).
    bool wrapAllowed() const;

    void applyTheme(UiScale scale, bool dark);
    // Syntax colours of the rows: painted while they were made for the rows
    // shown (RowStyles::madeFor, checked again whenever rows are shown),
    // the switch is on and the row is not selected; null: plain text.
    // Each only repaints: no row is laid out or measured again.
    void setRowStyles(std::shared_ptr<const RowStyles> styles);
    // The theme's palette (syntaxPaletteFor), set after applyTheme.
    void setSyntaxPalette(const SyntaxColours& palette);
    void setSyntaxColoursShown(bool on);
    // The rows shown (null while none are), those styles are made for.
    std::shared_ptr<const FileRows> shownRows() const { return m_rows; }
    // The styles painted now; null while the text is plain.
    const RowStyles* paintedStyles() const;
    // The sideways scroll bar follows the rows' width and the viewport's.
    void updateSidewaysScroll();

    // Puts `bar` (a bar of the viewer's, such as the find bar) between the
    // file's header and its rows; the pane takes it as a child.
    void insertBar(QWidget* bar);

    // Where the matches to mark in a file's rows come from: asked for the
    // shown file's whenever `setFile` names one and at `updateFindMarks`.
    // The source must outlive the pane or be replaced first.
    using FindMarksSource = std::function<FindMarks(int file)>;
    void setFindMarksSource(FindMarksSource source);
    // Asks the source for the shown file's marks again and repaints.
    void updateFindMarks();
    const FindMarks& findMarks() const;

    // Steps; each works on the current row.
    void stepRow(int dir);
    // To the next (dir > 0) or previous hunk's header; true when the
    // current row was already in the last (first) hunk and the notice
    // saying so went out.
    bool stepHunk(int dir);
    // The current row lies in the file's last hunk (dir > 0) or its first.
    bool atHunkEdge(int dir) const;
    // The next file named by `setFile` opens on the header of its first
    // hunk (dir > 0) or its last (dir < 0) once its rows show.
    void enterNextFileAtHunk(int dir) { m_enterNextFileAtHunk = dir; }
    // Makes line `row` of hunk `hunk` of file `file` current and scrolls it
    // into view: now when the file's rows are shown, else once they come.
    void showLineOnceShown(int file, int hunk, std::int32_t row);
    // The same for a find's match: units [start, start + length) of the
    // line's text. A fold hiding the line opens, and when lines are not
    // wrapped the sideways scroll moves so the match (its start, when it is
    // wider than the text area) is in view.
    void showMatchOnceShown(int file, int hunk, std::int32_t row, std::int32_t start, std::int32_t length);
    // Sideways by one step; false when there is no sideways scrolling.
    bool canScrollSideways() const;
    void scrollSideways(int dir);
    // By a page of the text's visible width.
    void pageSideways(int dir);
    // To where the widest line among the rows in view ends at the right
    // edge of the text, and back to where every line starts.
    void scrollSidewaysToEnd();
    void scrollSidewaysToStart();
    bool currentIsFold() const;
    // Opens the current row when it is a fold; false when it is none.
    bool expandCurrentFold();
    void scrollToTop();

    // The selection's rows, else the file's path.
    void copySelectionOrPath();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void message(const QString& text);
    void wrapAvailability(bool allowed, const QString& reason);
    // `fileWithoutRows`: the file shown has none (not still loading).
    void listHiding(bool fileWithoutRows);
    void listShown();

private:
    void rebuild();
    // The header line's text for its width: its parts give way in the
    // order of fitFileHeader (diffview/headerfit.h).
    void fitHeader();
    // The badges in the order they give way: the position, then the marks.
    QStringList headerBadges() const;
    void rememberFolds();
    void updateWrapState();
    void setListShown(bool shown, bool fileWithoutRows);
    void expandFoldRow(int row);
    // Makes the first (dir > 0) or last hunk's header current, at the top.
    void enterAtHunk(int dir);
    void trackHover(QEvent* event);
    bool scrollByWheel(QWheelEvent* event);
    void setClipboardText(const QString& text, const QString& notice);
    void copyWithPrefixes();
    void copyHunk();
    void showMenu(const QPoint& pos);
    template <typename Operation>
    void runFoldAction(Operation operation, const QString& notice);
    // Scrolls so that the row of `place` stands `top` pixels below the
    // list's top (as near as the scroll range allows); it is the anchor
    // the next rebuild keeps.
    void keepRowAt(const RowAnchor& place, int top);

    DiffRowModel* m_model = nullptr;
    DiffRowDelegate* m_delegate = nullptr;
    DiffListView* m_list = nullptr;
    QScrollBar* m_sideways = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_status = nullptr;
    QVBoxLayout* m_layout = nullptr;

    int m_file = -1;
    const DiffFile* m_record = nullptr;
    // The header line's parts, whole and made safe for display.
    QString m_headerLetter;
    QString m_headerPath;
    QString m_headerDetail;
    QStringList m_headerBadges;
    int m_filePlace = 0;
    int m_fileCount = 0;
    std::shared_ptr<const FileRows> m_rows;  // what the model and the painter show
    std::shared_ptr<const RowStyles> m_styles;  // as last given, whatever rows they are of
    ViewState m_wanted;                      // as last given
    ViewState m_view;                        // in effect
    QHash<int, QSet<std::uint64_t>> m_foldsByFile;
    RowAnchor m_savedAnchor;
    int m_savedAnchorTop = 0;
    bool m_anchorValid = false;
    bool m_restoringAnchor = false;
    int m_hoverRow = -1;
    int m_enterNextFileAtHunk = 0;  // for the next setFile
    Place m_nextPlace;              // for the next setFile
    Place m_openAt;                 // for the shown file's rows, once they come
    int m_enterAtHunk = 0;          // for the shown file's rows, once they come
    // The line showLineOnceShown asked for; file -1: none.
    int m_lineFile = -1;
    int m_lineHunk = 0;
    std::int32_t m_lineRow = 0;
    std::int32_t m_lineStart = 0;
    std::int32_t m_lineLength = 0;  // 0: the line only
    void showPendingLine();
    // The row showing the pending line, its folds opened; -1: none.
    int openPendingLine();
    void revealSideways(std::int32_t index);
    int m_wheelRemainder = 0;  // sideways wheel delta not yet turned into steps
    FindMarksSource m_findMarksSource;
};

}  // namespace patch::ui
