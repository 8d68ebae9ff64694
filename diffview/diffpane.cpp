/*
 * Shows the rows of one file of a patch in a list, under a header line, with a status line for a
 * file that has nothing to list. setFile takes the file's record, then showRows gives the rows to
 * the model and brings back opened folds, the current row and the scroll position; requests made
 * earlier wait until then. Places are kept as anchors in the file, because folding and view
 * changes renumber the rows. The rows are shared, but the record is a bare pointer that must stay
 * valid until setFile replaces it.
 */
#include "diffview/diffpane.h"

#include "diffview/difflistview.h"
#include "diffview/diffrowdelegate.h"
#include "diffview/headerfit.h"
#include "diffview/headerposition.h"
#include "diffview/rowcopy.h"
#include "diffview/sidewaysreveal.h"
#include "materialize/filerows.h"
#include "scan/displaytext.h"
#include "scan/labels.h"
#include "scan/records.h"
#include "theme/plaintext.h"
#include "theme/themedcontrols.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace patch::ui {

namespace {

const QString kDetailSeparator = QStringLiteral("  \u00B7  ");

}  // namespace

QString DiffPane::wrapReason()
{
    // The numbers come from the painter's own limits, so the text follows when they change.
    return QStringLiteral("over %1 rows or %2 characters per line")
        .arg(DiffRowDelegate::kWrapMaxRows)
        .arg(DiffRowDelegate::kWrapMaxLineLength);
}

DiffPane::DiffPane(QWidget* parent) : QFrame(parent)
{
    // A plain box: its line takes the palette's WindowText (the theme's
    // border), where a styled panel would take the style's own colour. The
    // margin inside it shows the pane colour.
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setAutoFillBackground(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_header = new QLabel;
    m_header->setTextFormat(Qt::PlainText);
    m_header->setWordWrap(false);
    // With its width hint ignored, a long path cannot force the pane wider; fitHeader cuts the
    // text to the width the label gets.
    m_header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_header->installEventFilter(this);
    m_layout->addWidget(m_header, 0);

    m_model = new DiffRowModel(this);
    m_delegate = new DiffRowDelegate(this);
    m_delegate->setModel(m_model);
    m_list = new DiffListView;
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // The header's position badge names the current row's hunk.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { fitHeader(); });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_layout->addWidget(m_list, 1);

    m_status = new QLabel;
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    m_status->hide();
    m_layout->addWidget(m_status, 0);

    m_sideways = new QScrollBar(Qt::Horizontal);
    m_sideways->setRange(0, 0);
    m_sideways->hide();
    m_layout->addWidget(m_sideways, 0);
    useThemedControls(m_sideways);
    useThemedControls(m_list->verticalScrollBar());

    setFocusProxy(m_list);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);

    // The list itself does not move sideways: the value goes to the painter as an offset, and the
    // repaint has to be asked for.
    connect(m_sideways, &QScrollBar::valueChanged, this, [this](int value) {
        m_delegate->setHorizontalOffset(value);
        m_list->viewport()->update();
    });
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            expandFoldRow(index.row());
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, &DiffPane::showMenu);
    // A new vertical range can come with a scroll bar that appears or goes, which changes the
    // width left for text, so the sideways range is worked out again.
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateSidewaysScroll(); });
    // A scroll outside m_restoringAnchor counts as a new place and drops the saved anchor, so the
    // next rebuild starts from the row then at the top. Moves made under the flag keep the anchor.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!m_restoringAnchor)
            m_anchorValid = false;
    });
}

DiffPane::~DiffPane()
{
    // Children being torn down still send events (focus out, hide); the
    // filter would look at widgets that are already half destroyed.
    m_header->removeEventFilter(this);
    m_list->viewport()->removeEventFilter(this);
    m_list->removeEventFilter(this);
    // The scroll bars and the list are cut off before the model is taken away, since the changes
    // of range and value this causes would call back into the pane.
    m_sideways->disconnect(this);
    m_list->verticalScrollBar()->disconnect(this);
    m_list->disconnect(this);
    // The list lets go of the model first, so that emptying it no longer makes the list react to
    // vanishing rows.
    m_list->setModel(nullptr);
    m_model->disconnect(this);
    m_model->clear();
    m_delegate->setModel(nullptr);
}

void DiffPane::addHeaderAlternative(QWidget* widget)
{
    // Placed right below the header line, so it stands in the same spot when setHeaderLineShown
    // hides that line.
    m_layout->insertWidget(m_layout->indexOf(m_header) + 1, widget, 0);
}

void DiffPane::setHeaderLineShown(bool shown)
{
    m_header->setVisible(shown);
}

// Takes the file but not its rows: the model keeps what it had until showRows or clearRows. The
// requests for the next file, to enter at a hunk or open at a place, are moved into the fields for
// this file and reset, so they serve one file and do not leak into the one after.
void DiffPane::setFile(int index, const DiffFile* record)
{
    m_file = index;
    m_record = record;
    m_anchorValid = false;
    m_enterAtHunk = std::exchange(m_enterNextFileAtHunk, 0);
    updateFindMarks();
    m_openAt = std::exchange(m_nextPlace, Place());
    if (!record) {
        m_lineFile = -1;  // a line asked for names a file of the records let go
        return;
    }
    const QString letter = statusLetter(record->status);
    QString text;
    QString tip;
    // Two differing paths are shown with an arrow between them; if one is empty or both are the
    // same, chosenPath supplies the single path.
    if (!record->oldPath().isEmpty() && !record->newPath().isEmpty() && record->oldPath() != record->newPath()) {
        text = QStringLiteral("%1  %2 → %3").arg(letter, shownText(record->oldPath()), shownText(record->newPath()));
        tip = text;
    } else {
        tip = shownText(chosenPath(*record));
        text = letter + QStringLiteral("  ") + tip;
    }

    // The line's parts, fitted to its width on every resize: the letter,
    // the path (what follows the letter and its two blanks), the detail.
    m_headerLetter = letter;
    m_headerPath = text.mid(letter.size() + 2);
    m_headerDetail = headerDetailText(*record);
    if (!m_headerDetail.isEmpty())
        tip += kDetailSeparator + m_headerDetail;
    fitHeader();
    // Paths come from the patch: the tip shows them exactly as written,
    // whole whatever the line had room for.
    m_header->setToolTip(plainToolTip(tip));
}

// Measures the parts in the header's own font, lets fitFileHeader decide what has room and joins
// what is left. The separator is measured together with the detail and with each badge, as it is
// drawn with them; leaving it out would let the line run over.
void DiffPane::fitHeader()
{
    if (!m_record)
        return;
    const QFontMetrics metrics(m_header->font());
    const QString letter = m_headerLetter + QStringLiteral("  ");
    HeaderWidths widths;
    widths.letter = m_headerLetter.isEmpty() ? 0 : metrics.horizontalAdvance(letter);
    widths.detail = m_headerDetail.isEmpty() ? 0 : metrics.horizontalAdvance(kDetailSeparator + m_headerDetail);
    widths.path = metrics.horizontalAdvance(m_headerPath);
    const QStringList badges = headerBadges();
    for (const QString& badge : badges)
        widths.badges.push_back(metrics.horizontalAdvance(kDetailSeparator + badge));
    // A pixel for the antialiased edge of the last glyph.
    const HeaderFit fit = fitFileHeader(widths, std::max(0, m_header->contentsRect().width() - 1));
    QString text = fit.letter ? letter : QString();
    const QString path = fit.pathWidth >= widths.path
        ? m_headerPath
        : metrics.elidedText(m_headerPath, Qt::ElideMiddle, fit.pathWidth);
    // If shortening leaves nothing at all, the whole path goes in and the label clips it, so the
    // line still shows part of a name.
    text += path.isEmpty() ? m_headerPath : path;
    if (fit.detail)
        text += kDetailSeparator + m_headerDetail;
    // Badges are dropped from the front, where headerBadges puts the position: of three badges
    // with two dropped, the last one stays.
    for (int i = fit.badgesDropped; i < int(badges.size()); ++i)
        text += kDetailSeparator + badges.at(i);
    m_header->setText(text);
}

QStringList DiffPane::headerBadges() const
{
    // The position gives way first, the viewer's marks after it.
    QStringList badges;
    // The badge counts hunks from 1: index 2 is passed on as 3. A row outside any hunk has index
    // -1 and so gives 0, the same as no current row.
    int hunk = 0;
    int hunks = 0;
    if (const FileRows* file = m_model->file()) {
        hunks = int(file->hunks.size());
        const QModelIndex cur = m_list->currentIndex();
        hunk = cur.isValid() ? m_model->hunkAt(cur.row()) + 1 : 0;
    }
    const QString position = positionBadge(m_filePlace, m_fileCount, hunk, hunks);
    if (!position.isEmpty())
        badges.append(position);
    return badges + m_headerBadges;
}

void DiffPane::setFilePlace(int place, int files)
{
    if (place == m_filePlace && files == m_fileCount)
        return;
    m_filePlace = place;
    m_fileCount = files;
    fitHeader();
}

void DiffPane::setHeaderBadges(const QStringList& badges)
{
    if (badges == m_headerBadges)
        return;
    m_headerBadges = badges;
    fitHeader();
}

void DiffPane::clearRows()
{
    // The model points into the rows, so it is emptied before the pane gives up its share, which
    // may be the last one.
    m_model->clear();
    m_rows.reset();
}

void DiffPane::showStatus(const QString& text)
{
    clearRows();
    // Hiding the focused list would move the focus on to the next widget
    // of the tab chain, and the next key would be typed there: the pane
    // holds it meanwhile and hands it back when the rows are shown.
    setListShown(false, false);
    m_sideways->hide();
    m_status->setText(text);
    m_status->show();
}

// Describes what is on screen so that setFile and showRows can return to it. The pixel offset
// keeps a row that is partly scrolled out as it was: a top row that begins 7 pixels above the view
// gives topPx -7. The current row is noted apart from the top row because it may be out of view.
// Without rows the place stays invalid.
DiffPane::Place DiffPane::place() const
{
    Place place;
    if (!m_model->file() || m_model->rowCount() == 0)
        return place;
    const QModelIndex top = m_list->indexAt(QPoint(1, 1));
    if (top.isValid()) {
        place.valid = true;
        place.top = m_model->anchorForRow(top.row());
        place.topPx = m_list->visualRect(top).top();
    }
    const QModelIndex cur = m_list->currentIndex();
    if (cur.isValid()) {
        place.hasCurrent = true;
        place.current = m_model->anchorForRow(cur.row());
    }
    return place;
}

std::pair<int, int> DiffPane::hunksInView() const
{
    if (!m_model->file() || m_model->rowCount() == 0)
        return {0, 0};
    const QRect view = m_list->viewport()->rect();
    const QModelIndex top = m_list->indexAt(QPoint(1, 1));
    QModelIndex bottom = m_list->indexAt(QPoint(1, std::max(1, view.height() - 2)));
    // No row at the lower edge means the rows end above it, so the last row stands in.
    if (!bottom.isValid())
        bottom = m_model->index(m_model->rowCount() - 1);
    // A fold over the whole file has no hunk: the first stands for it.
    const int first = std::max(0, top.isValid() ? m_model->hunkAt(top.row()) : 0);
    // The bottom row may have no hunk and give -1; the lower bound keeps the pair from running
    // backwards.
    const int last = std::max(first, m_model->hunkAt(bottom.row()));
    return {first, last};
}

// Moves the opened folds to a new numbering of the files; newIndex maps old index to new. With 2
// mapped to 0 and 1 absent, the folds of file 2 are kept under 0 and those of file 1 are dropped.
// The shown file's folds are stored first so that they move along. m_file keeps its old index
// until setFile.
void DiffPane::renumberFolds(const QHash<int, int>& newIndex)
{
    rememberFolds();
    QHash<int, QSet<std::uint64_t>> kept;
    for (auto it = m_foldsByFile.constBegin(); it != m_foldsByFile.constEnd(); ++it)
        if (const auto to = newIndex.constFind(it.key()); to != newIndex.constEnd())
            kept.insert(*to, it.value());
    m_foldsByFile = std::move(kept);
}

QList<int> DiffPane::filesWithFolds() const
{
    QList<int> files = m_foldsByFile.keys();
    // The shown file may have folds open in the model that are not in the table yet, so it is
    // added if missing.
    if (m_file >= 0 && m_model->file() && !m_model->expandedKeys().isEmpty() && !files.contains(m_file))
        files.append(m_file);
    return files;
}

void DiffPane::rememberFolds()
{
    // Without rows in the model nothing is written, since its key set would then replace the folds
    // remembered for this file.
    if (m_file >= 0 && m_model->file())
        m_foldsByFile.insert(m_file, m_model->expandedKeys());
}

// Works in a fixed order: read the anchors from the old rows, swap the content, set the current
// row, settle wrapping, then scroll. Anchors cannot be read once the rows are gone, and scrolling
// has to wait until wrapping has fixed the row heights.
void DiffPane::showRows(std::shared_ptr<const FileRows> rows, const ViewState& wanted)
{
    m_wanted = wanted;
    // Compared by address: rows read again for the same file are a new object and count as
    // different, so the list's row numbers are not carried over to them. The test for null keeps
    // "no rows before, none now" from counting as the same.
    const bool sameRows = m_model->file() && m_model->file() == rows.get();
    // The anchor: the one kept by an earlier rebuild, or the top row.
    bool haveAnchor = false;
    RowAnchor anchor;
    int anchorTop = 0;
    // A place asked for at opening goes before a saved anchor, and that before the row now at the
    // top. It needs rows: a call without them leaves m_openAt for a later call.
    const bool openingAt = m_openAt.valid && rows && !rows->rows.isEmpty();
    if (openingAt) {
        anchor = m_openAt.top;
        anchorTop = m_openAt.topPx;
        haveAnchor = true;
    } else if (m_anchorValid) {
        // Aiming at the saved anchor again keeps repeated rebuilds from drifting. If one rebuild
        // folds the anchored line away and lands on another row, the next still looks for the
        // original line.
        anchor = m_savedAnchor;
        anchorTop = m_savedAnchorTop;
        haveAnchor = true;
    } else if (sameRows && m_model->rowCount() > 0) {
        const QModelIndex top = m_list->indexAt(QPoint(1, 1));
        if (top.isValid()) {
            anchor = m_model->anchorForRow(top.row());
            anchorTop = m_list->visualRect(top).top();
            haveAnchor = true;
        }
    }
    // The current row, as a place in the file rather than a row number.
    bool haveCurrent = false;
    bool currentSelected = false;
    RowAnchor currentAnchor;
    if (sameRows) {
        const QModelIndex cur = m_list->currentIndex();
        if (cur.isValid()) {
            haveCurrent = true;
            currentAnchor = m_model->anchorForRow(cur.row());
            currentSelected = m_list->selectionModel() && m_list->selectionModel()->isSelected(cur);
        }
    } else if (openingAt && m_openAt.hasCurrent) {
        haveCurrent = true;
        currentAnchor = m_openAt.current;
    }
    // Used once; later rebuilds go by the anchor saved below.
    if (openingAt)
        m_openAt = Place();
    // Rebuild. The model points into the rows, and the painter paints the
    // model's; the pane holds them while they are shown. Wrapping stays as
    // it was until the new rows tell whether it is allowed.
    m_view.mode = wanted.mode;
    m_view.trimContext = wanted.trimContext;
    // The painter learns the new mode before the model swaps its rows, so a size the list asks for
    // during the swap fits that mode.
    m_delegate->setViewState(m_view);
    // An empty set of rows is handled as none, which brings up the status line; the rows passed in
    // are still read for its text.
    std::shared_ptr<const FileRows> shown = rows && !rows->rows.isEmpty() ? rows : nullptr;
    m_model->setContent(shown.get(), m_view, m_foldsByFile.value(m_file));
    m_delegate->setViewState(m_view);
    // The previous rows are released here, after setContent has turned the model to the new ones.
    // The other way round, the model could point at freed rows.
    m_rows = std::move(shown);
    m_delegate->setRowStyles(m_styles, m_rows);
    const int count = m_model->rowCount();
    // The current row again.
    if (haveCurrent && count > 0) {
        int r = m_model->rowForAnchor(currentAnchor);
        if (r < 0)
            r = 0;
        const QModelIndex idx = m_model->index(qMin(r, count - 1), 0);
        // NoUpdate moves the current row and leaves the selection alone, so a rebuild does not
        // select a row that was not selected before.
        m_list->selectionModel()->setCurrentIndex(
            idx, currentSelected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    }
    // Wrapping, and the status line when there is nothing to list.
    updateWrapState();
    if (count == 0 && m_record) {
        m_status->setText(shownText(fileDetailText(*m_record, rows.get())));
        m_status->show();
    } else {
        m_status->hide();
    }
    // Back to the anchor.
    if (haveAnchor && count > 0) {
        const int r = m_model->rowForAnchor(anchor);
        if (r >= 0) {
            m_restoringAnchor = true;
            m_list->scrollTo(m_model->index(r, 0), QAbstractItemView::PositionAtTop);
            // scrollTo puts the row's top edge at the top of the view; this restores the part that
            // was scrolled out. An anchorTop of -7 moves the bar 7 pixels further down.
            if (anchorTop != 0) {
                QScrollBar* bar = m_list->verticalScrollBar();
                bar->setValue(bar->value() - anchorTop);
            }
            m_restoringAnchor = false;
        }
        // Saved even when no row was found for it, so a later rebuild, with other folds or another
        // mode, can try the same place again.
        m_savedAnchor = anchor;
        m_savedAnchorTop = anchorTop;
        m_anchorValid = true;
    } else {
        m_anchorValid = false;
        if (count > 0 && !haveCurrent) {
            // A newly shown file opens at its top.
            m_restoringAnchor = true;
            m_list->verticalScrollBar()->setValue(0);
            m_restoringAnchor = false;
        }
    }
    updateSidewaysScroll();
    // Done after the anchor so that entering at a hunk wins over it. While rows is null, as
    // opposed to empty, the request is kept.
    if (m_enterAtHunk != 0 && rows)
        enterAtHunk(std::exchange(m_enterAtHunk, 0));
    // Last of all, so a line asked for wins over both the anchor and the hunk.
    showPendingLine();
}

void DiffPane::showLineOnceShown(int file, int hunk, std::int32_t row)
{
    // A length of 0 means there is no match to bring into view sideways.
    showMatchOnceShown(file, hunk, row, 0, 0);
}

// Stores the request and tries it at once. If another file is shown or the rows are not in yet, it
// stays pending and showRows tries again; a newer request replaces it.
void DiffPane::showMatchOnceShown(int file, int hunk, std::int32_t row, std::int32_t start, std::int32_t length)
{
    m_lineFile = file;
    m_lineHunk = hunk;
    m_lineRow = row;
    m_lineStart = start;
    m_lineLength = length;
    showPendingLine();
}

void DiffPane::showPendingLine()
{
    if (m_lineFile < 0 || m_lineFile != m_file || !m_model->file())
        return;
    // One attempt for each request: it is cleared even if no row turns up, so that a later rebuild
    // does not jump there unexpectedly.
    m_lineFile = -1;
    const int row = openPendingLine();
    if (row < 0)
        return;
    const QModelIndex idx = m_model->index(row, 0);
    m_list->setCurrentIndex(idx);
    m_list->scrollTo(idx, QAbstractItemView::PositionAtCenter);
    if (m_lineLength > 0)
        revealSideways(m_lineRow);
}

int DiffPane::openPendingLine()
{
    // A line inside a folded run has no row of its own. Then the folds that hide it are opened and
    // the line is looked up a second time.
    int row = m_model->rowShowingLine(m_lineHunk, m_lineRow);
    if (row < 0) {
        const QSet<std::uint64_t> keys = foldKeysShowing(*m_model->file(), m_lineHunk, m_lineRow);
        // If these folds are open already, opening them again cannot help, and the search goes on
        // to the nearest place by anchor.
        if (!keys.isEmpty() && !m_model->expandedKeys().contains(keys)) {
            // As a click on the fold opens it: the folds are the file's.
            m_model->expandFolds(keys);
            rememberFolds();
            // The view is about to go to the line, so a place saved before no longer applies.
            m_anchorValid = false;
            updateWrapState();
            updateSidewaysScroll();
            row = m_model->rowShowingLine(m_lineHunk, m_lineRow);
        }
    }
    // A line the rows do not hold (not one of the file's): its hunk's place.
    return row >= 0 ? row : m_model->rowForAnchor(m_model->anchorForLine(m_lineHunk, m_lineRow));
}

void DiffPane::revealSideways(std::int32_t index)
{
    if (!canScrollSideways())
        return;
    const int area = m_delegate->textAreaWidth(m_list->viewport()->width());
    // The left edge is rounded down and the right edge up, so that the match is covered whole:
    // 100.4 to 131.2 becomes 100 to 132. The end is added up in qsizetype because start plus
    // length could exceed 32 bits.
    const auto left = int(std::floor(m_delegate->unitX(index, m_lineStart)));
    const auto right = int(std::ceil(m_delegate->unitX(index, qsizetype(m_lineStart) + m_lineLength)));
    m_sideways->setValue(offsetRevealing(m_sideways->value(), area, left, right));
}

// Going forward enters at the first hunk, going back at the last: in a file of four hunks, -1 goes
// to index 3. A file without hunks is left where it is.
void DiffPane::enterAtHunk(int dir)
{
    const FileRows* file = m_model->file();
    if (!file || file->hunks.isEmpty())
        return;
    const int row = m_model->headerRowOfHunk(dir > 0 ? 0 : int(file->hunks.size()) - 1);
    if (row < 0)
        return;
    const QModelIndex idx = m_model->index(row, 0);
    m_list->setCurrentIndex(idx);
    m_list->scrollTo(idx, QAbstractItemView::PositionAtTop);
}

void DiffPane::rebuild()
{
    // Passing m_rows by value keeps the rows alive while showRows replaces the member. m_wanted is
    // passed instead of m_view, so a wish to wrap that was refused before is judged again.
    showRows(m_rows, m_wanted);
}

bool DiffPane::wrapAllowed() const
{
    const FileRows* shown = m_model->file();
    // Judged by the rows now listed, so folding can bring a long file below the row limit and
    // opening folds can take it over. Without rows the longest line counts as 0.
    return DiffRowDelegate::wrapAllowed(true, m_model->rowCount(), shown ? shown->longestLine : 0);
}

void DiffPane::updateWrapState()
{
    const bool allowed = wrapAllowed();
    // m_wanted keeps the wish while m_view holds what is in force, so wrapping comes back by
    // itself once the rows are within the limits.
    m_view.wrap = m_wanted.wrap && allowed;
    emit wrapAvailability(allowed, allowed ? QString() : wrapReason());
    // The painter learns the flag first: showing the list, or the change of
    // its word wrap, lays the rows out with the heights it gives, and rows
    // laid out before it changed keep heights of the other kind.
    const bool heightsChanged = m_delegate->wrap() != m_view.wrap;
    m_delegate->setViewState(m_view);
    m_list->setWordWrap(m_view.wrap);
    if (heightsChanged)
        m_list->relayoutRows();
    setListShown(m_model->rowCount() > 0, m_record != nullptr);
}

void DiffPane::setListShown(bool shown, bool fileWithoutRows)
{
    // The window's focus widget is the one that has the keys, or, while
    // the window is not active, the one that gets them when it becomes
    // active. A window that becomes active with its focus widget hidden
    // gives the keys to the first widget of its tab chain (the file tree),
    // so a list that hides before the window is active hands its place on
    // to the pane just the same.
    QWidget* focused = window()->focusWidget();
    if (shown) {
        m_list->setVisible(true);
        if (focusProxy() != m_list)
            setFocusProxy(m_list);
        // The pane held the keys for the hidden list and now returns them. The list is made
        // visible beforehand, as a hidden widget cannot take the focus.
        if (focused == this)
            m_list->setFocus(Qt::OtherFocusReason);
        emit listShown();
        return;
    }
    // A hidden list cannot take keys: the pane takes them in its place.
    if (focusProxy())
        setFocusProxy(nullptr);
    if (focused == m_list || focused == this) {
        emit listHiding(fileWithoutRows);
        // A receiver of listHiding may have moved the focus elsewhere, and that choice stands. The
        // pane takes it if the list still has it; with the focus proxy removed, setFocus stays on
        // the pane instead of passing to the list again.
        if (window()->focusWidget() == m_list)
            setFocus(Qt::OtherFocusReason);
    }
    m_list->setVisible(false);
}

void DiffPane::applyTheme(UiScale scale, bool dark)
{
    m_delegate->setScale(scale);
    m_delegate->setDark(dark);
    m_list->setFont(monoFont(scale));
    setPaletteColors(m_list, {{QPalette::Base, ui::pane(dark)}, {QPalette::Text, ui::text(dark)},
                      {QPalette::Highlight, ui::selection(dark)}, {QPalette::HighlightedText, ui::selectionText(dark)}});
    setPaletteColors(this, {{QPalette::Window, ui::pane(dark)}, {QPalette::Base, ui::pane(dark)}, {QPalette::WindowText, ui::border(dark)},
                            {QPalette::Mid, ui::control(dark)}});
    // At least one pixel, so the frame does not vanish at a small scale.
    setLineWidth(std::max(1, scale.px(1)));
    m_header->setFont(uiFont(scale));
    setPaletteColors(m_header, {{QPalette::WindowText, ui::text(dark)}});
    m_status->setFont(smallUiFont(scale));
    setPaletteColors(m_status, {{QPalette::WindowText, ui::mutedText(dark)}});
    const int m = scale.px(10);
    m_layout->setContentsMargins(m, m, m, m);
}

void DiffPane::setRowStyles(std::shared_ptr<const RowStyles> styles)
{
    // Kept as well as handed on, because showRows gives them to the painter again with the next
    // rows.
    m_styles = std::move(styles);
    m_delegate->setRowStyles(m_styles, m_rows);
    m_list->viewport()->update();
}

void DiffPane::setSyntaxPalette(const SyntaxColours& palette)
{
    m_delegate->setSyntaxPalette(palette);
    m_list->viewport()->update();
}

void DiffPane::setSyntaxColoursShown(bool on)
{
    m_delegate->setSyntaxColoursShown(on);
    m_list->viewport()->update();
}

const RowStyles* DiffPane::paintedStyles() const
{
    return m_delegate->paintedStyles();
}

void DiffPane::updateSidewaysScroll()
{
    // While the text wraps or the list is hidden the painter gets offset 0, but the bar keeps its
    // value, so the position can return when the bar does.
    int offset = 0;
    if (m_view.wrap || !m_record || m_list->isHidden()) {
        m_sideways->hide();
    } else {
        const int area = m_delegate->textAreaWidth(m_list->viewport()->width());
        // The range ends where the longest line just reaches the right edge: content 1500 pixels
        // wide in an area of 900 gives 0 to 600. Content that fits gives 0, which hides the bar.
        const int max = qMax(0, m_delegate->contentWidth() - area);
        // A new range can change the value; with signals blocked, the painter gets the final
        // offset once, below.
        const QSignalBlocker block(m_sideways);
        m_sideways->setRange(0, max);
        m_sideways->setSingleStep(qMax(1, int(m_delegate->charWidth())));
        m_sideways->setPageStep(qMax(1, area));
        m_sideways->setVisible(max > 0);
        if (m_sideways->value() > max)
            m_sideways->setValue(max);
        offset = m_sideways->value();
    }
    m_delegate->setHorizontalOffset(offset);
    m_list->viewport()->update();
}

void DiffPane::stepRow(int dir)
{
    const int rows = m_model->rowCount();
    if (rows <= 0)
        return;
    const QModelIndex cur = m_list->currentIndex();
    const int c = cur.isValid() ? cur.row() : -1;
    // Without a current row c is -1, so a step in either direction lands on row 0: down gives -1 +
    // 1, and up gives -2, raised to 0.
    const int target = dir > 0 ? qMin(c + 1, rows - 1) : qMax(c - 1, 0);
    const QModelIndex idx = m_model->index(target, 0);
    m_list->setCurrentIndex(idx);
    m_list->scrollTo(idx, QAbstractItemView::EnsureVisible);
}

bool DiffPane::atHunkEdge(int dir) const
{
    const FileRows* file = m_model->file();
    if (!m_record || !file || file->hunks.isEmpty())
        return false;
    const QModelIndex cur = m_list->currentIndex();
    const int h = cur.isValid() ? m_model->hunkAt(cur.row()) : -1;
    // Forward, the edge is the last hunk; backward, the first. A row outside any hunk is at
    // neither.
    return h >= 0 && h == (dir > 0 ? int(file->hunks.size()) - 1 : 0);
}

void DiffPane::insertBar(QWidget* bar)
{
    // The bar goes directly above the list; one inserted later lands below those inserted before.
    m_layout->insertWidget(m_layout->indexOf(m_list), bar, 0);
}

void DiffPane::setFindMarksSource(FindMarksSource source)
{
    m_findMarksSource = std::move(source);
    updateFindMarks();
}

void DiffPane::updateFindMarks()
{
    // Without a source or a file, empty marks are set so that those of the previous file do not
    // stay painted.
    m_delegate->setFindMarks(m_findMarksSource && m_file >= 0 ? m_findMarksSource(m_file) : FindMarks());
    m_list->viewport()->update();
}

const FindMarks& DiffPane::findMarks() const
{
    return m_delegate->findMarks();
}

// Returns true when the current row was already in the outermost hunk in that direction, which
// lets the caller go on to another file. Even then the view goes to that hunk's header. False also
// covers the cases where there is nothing to step through.
bool DiffPane::stepHunk(int dir)
{
    const FileRows* file = m_model->file();
    if (!m_record || !file || file->hunks.isEmpty())
        return false;
    const int hunks = int(file->hunks.size());
    const QModelIndex cur = m_list->currentIndex();
    const int h = cur.isValid() ? m_model->hunkAt(cur.row()) : -1;
    // A row outside any hunk starts at the first hunk going down and at the last going up.
    // Otherwise the target is held in range: from the last of four hunks, 3 + 1 is cut back to 3.
    const int target = h < 0 ? (dir <= 0 ? hunks - 1 : 0) : qBound(0, h + dir, hunks - 1);
    const int row = m_model->headerRowOfHunk(target);
    if (row < 0)
        return false;
    // Asked before the current row moves. Afterwards, a normal step from the last hunk but one
    // into the last would look like the edge.
    const bool atEdge = atHunkEdge(dir);
    if (atEdge)
        emit message(QStringLiteral("No more hunks in this file"));
    const QModelIndex idx = m_model->index(row, 0);
    m_list->setCurrentIndex(idx);
    m_list->scrollTo(idx, QAbstractItemView::PositionAtTop);
    return atEdge;
}

bool DiffPane::canScrollSideways() const
{
    return !m_view.wrap && m_sideways->isVisible();
}

void DiffPane::scrollSideways(int dir)
{
    m_sideways->setValue(m_sideways->value() + dir * m_sideways->singleStep());
}

void DiffPane::pageSideways(int dir)
{
    m_sideways->setValue(m_sideways->value() + dir * m_sideways->pageStep());
}

void DiffPane::scrollSidewaysToEnd()
{
    // Goes to the end of the widest line in view, not of the widest in the file: a line of 1200
    // pixels in an area of 900 gives an offset of 300.
    const QRect viewport = m_list->viewport()->rect();
    const QModelIndex top = m_list->indexAt(viewport.topLeft());
    if (!top.isValid())
        return;
    const QModelIndex bottom = m_list->indexAt(QPoint(0, viewport.bottom()));
    const int last = bottom.isValid() ? bottom.row() : m_model->rowCount() - 1;
    int widest = 0;
    for (int r = top.row(); r <= last; ++r) {
        const DisplayRow* row = m_model->rowAt(r);
        // Hunk headers and folds are not measured; of a pair, both sides count.
        if (row && (row->kind == DisplayRowKind::Single || row->kind == DisplayRowKind::Pair))
            widest = std::max({widest, m_delegate->lineWidth(row->leftRow), m_delegate->lineWidth(row->rightRow)});
    }
    // The scroll bar holds the value within its range.
    m_sideways->setValue(widest - m_delegate->textAreaWidth(m_list->viewport()->width()));
}

void DiffPane::scrollSidewaysToStart()
{
    m_sideways->setValue(0);
}

bool DiffPane::currentIsFold() const
{
    const QModelIndex cur = m_list->currentIndex();
    return cur.isValid() && m_model->isFold(cur.row());
}

bool DiffPane::expandCurrentFold()
{
    if (!currentIsFold())
        return false;
    expandFoldRow(m_list->currentIndex().row());
    return true;
}

void DiffPane::scrollToTop()
{
    m_list->scrollToTop();
}

void DiffPane::expandFoldRow(int row)
{
    if (!m_model->isFold(row))
        return;
    // The fold opens in place: the current row stays on the first opened
    // line and the scroll position is kept.
    QScrollBar* bar = m_list->verticalScrollBar();
    const int scroll = bar->value();
    // Read before the fold opens, as opening it changes the rows that rowAt points into.
    const int hidden = m_model->rowAt(row)->hiddenStart;
    const int hunk = m_model->hunkAt(row);
    m_model->expandFoldAt(row);
    rememberFolds();
    if (m_model->rowCount() > 0) {
        // The target is the first line the fold was hiding. A fold outside any hunk goes to row 0,
        // and if the anchor finds nothing, the fold's old row number serves, cut to the last row.
        int target = hunk >= 0 ? m_model->rowForAnchor(m_model->anchorForLine(hunk, hidden)) : 0;
        if (target < 0)
            target = qMin(row, m_model->rowCount() - 1);
        m_restoringAnchor = true;
        m_list->selectionModel()->setCurrentIndex(m_model->index(target, 0), QItemSelectionModel::NoUpdate);
        // Changing the current row can make the list scroll to it, so the old position is set
        // again afterwards.
        bar->setValue(scroll);
        m_restoringAnchor = false;
    }
    // The added rows may exceed the limit for wrapping or contain longer lines, so wrapping and
    // the sideways range are both worked out anew.
    updateWrapState();
    updateSidewaysScroll();
}

// Watches the header, the list and its viewport. False lets the event go on to the widget; true
// ends it here.
bool DiffPane::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_header) {
        if (type == QEvent::Resize || type == QEvent::FontChange)
            fitHeader();
        return false;
    }
    // The menu key and Shift+F10 act on the current row and open at it.
    if (type == QEvent::ContextMenu && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex cur = m_list->currentIndex();
        const QRect r = cur.isValid() ? m_list->visualRect(cur) : QRect();
        // Without a visible place for a current row, the point (-1, -1) is passed, which lies on
        // no row, and showMenu falls back to the current index.
        showMenu(r.isValid() ? QPoint(r.left() + 1, r.center().y()) : QPoint(-1, -1));
        return true;
    }
    if (watched == m_list->viewport() && (type == QEvent::MouseMove || type == QEvent::Leave)) {
        trackHover(event);
        return false;
    }
    if (type == QEvent::Wheel)
        return scrollByWheel(static_cast<QWheelEvent*>(event));
    return QFrame::eventFilter(watched, event);
}

void DiffPane::trackHover(QEvent* event)
{
    int r = -1;
    if (event->type() == QEvent::MouseMove) {
        const QModelIndex idx = m_list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        r = idx.isValid() ? idx.row() : -1;
    }
    // Mouse moves come in quick succession, so a repaint is asked for just when the row changes;
    // -1 stands for no row, as after leaving the view.
    if (r != m_hoverRow) {
        m_hoverRow = r;
        m_delegate->setHoverRow(r);
        m_list->viewport()->update();
    }
    // Set even if the row number is the same, because a fold opened under the pointer leaves a
    // line of text at that number.
    m_list->viewport()->setCursor(m_model->isFold(r) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool DiffPane::scrollByWheel(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const bool horizontal = std::abs(delta.x()) > std::abs(delta.y()) || (event->modifiers() & Qt::ShiftModifier);
    // False leaves the event to the list, which scrolls up and down with it.
    if (!horizontal || !m_sideways->isVisible())
        return false;
    // Shift turns the vertical wheel into a horizontal one (some platforms
    // already move the delta to x).
    const int d = delta.x() != 0 && std::abs(delta.x()) >= std::abs(delta.y()) ? delta.x() : delta.y();
    // Fine wheels and touchpads send small deltas: one single step per 120.
    m_wheelRemainder += d;
    // The division cuts towards zero and the rest is carried over with its sign. Three deltas of
    // 50 give no step, no step, then one step with 30 left over.
    const int steps = m_wheelRemainder / 120;
    m_wheelRemainder -= steps * 120;
    // A positive delta lowers the value, which moves the view to the left.
    if (steps != 0)
        m_sideways->setValue(m_sideways->value() - steps * m_sideways->singleStep());
    // Taken even when no full step came of it, so the list does not act on the small deltas of a
    // sideways gesture.
    event->accept();
    return true;
}

void DiffPane::setClipboardText(const QString& text, const QString& notice)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    emit message(notice);
}

namespace {
QList<int> selectedRows(const DiffListView& list)
{
    QList<int> rows;
    // selectedIndexes promises no order by row, so a caller must not count on rising numbers.
    for (const QModelIndex& idx : list.selectionModel()->selectedIndexes())
        rows.append(idx.row());
    return rows;
}
}  // namespace

void DiffPane::copySelectionOrPath()
{
    if (m_list->selectionModel() && m_list->selectionModel()->hasSelection()) {
        const QString text = m_record ? copiedRows(*m_model, selectedRows(*m_list), m_view.split(), false) : QString();
        setClipboardText(text, QStringLiteral("Copied selection"));
        return;
    }
    // With nothing selected the path is copied; an empty path leaves the clipboard as it was.
    const QString path = m_record ? chosenPath(*m_record) : QString();
    if (!path.isEmpty())
        setClipboardText(path, QStringLiteral("Copied path"));
}

void DiffPane::copyWithPrefixes()
{
    if (!m_record || !m_list->selectionModel())
        return;
    const QString text = copiedRows(*m_model, selectedRows(*m_list), m_view.split(), true);
    if (!text.isEmpty())
        setClipboardText(text, QStringLiteral("Copied with diff prefixes"));
}

void DiffPane::copyHunk()
{
    if (!m_record)
        return;
    const QModelIndex cur = m_list->currentIndex();
    const int hunk = cur.isValid() ? m_model->hunkAt(cur.row()) : -1;
    // No current row, or one outside any hunk, arrives here as -1, for which hunk() has to give
    // null.
    if (!m_model->hunk(hunk))
        return;
    setClipboardText(copiedHunk(*m_model, hunk), QStringLiteral("Copied hunk"));
}

// Runs a change of the folds while the view holds still: notes the places, applies the operation,
// rebuilds, then puts the current row and the scroll position back. The notice is sent when the
// rows come out the same as before, to tell the user that the command had no effect.
template <typename Operation>
void DiffPane::runFoldAction(Operation operation, const QString& notice)
{
    const QList<DisplayRow> rowsBefore = m_model->displayRows();
    // The place, taken before the rows change under the list: the current
    // row, where it stands on screen; without one in view, the top row.
    const QModelIndex cur = m_list->currentIndex();
    const QRect viewport = m_list->viewport()->rect();
    const bool currentInView = cur.isValid() && viewport.intersects(m_list->visualRect(cur));
    const QModelIndex placeIndex = currentInView ? cur : m_list->indexAt(QPoint(1, 1));
    const bool havePlace = placeIndex.isValid();
    const RowAnchor place = havePlace ? m_model->anchorForRow(placeIndex.row()) : RowAnchor();
    const int placeTop = havePlace ? m_list->visualRect(placeIndex).top() : 0;
    const RowAnchor current = cur.isValid() ? m_model->anchorForRow(cur.row()) : RowAnchor();
    const bool currentSelected = cur.isValid() && m_list->selectionModel()->isSelected(cur);
    operation();
    // Has to come before the rebuild: showRows opens the folds it finds in m_foldsByFile, so the
    // old entry there would undo the operation.
    rememberFolds();
    rebuild();
    // cur dates from before the change. It still tells that there was a current row, but its
    // number may be wrong by now, so the row comes from the anchor.
    if (cur.isValid() && m_model->rowCount() > 0) {
        const int r = m_model->rowForAnchor(current);
        m_restoringAnchor = true;
        m_list->selectionModel()->setCurrentIndex(
            m_model->index(qBound(0, r, m_model->rowCount() - 1), 0),
            currentSelected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
        m_restoringAnchor = false;
    }
    // After the current row, since setting that may have scrolled the list.
    if (havePlace)
        keepRowAt(place, placeTop);
    // Judged by the rows shown, not by their count nor by the set of
    // opened runs.
    if (m_model->showsSameRows(rowsBefore) && !notice.isEmpty())
        emit message(notice);
}

void DiffPane::keepRowAt(const RowAnchor& place, int top)
{
    const int r = m_model->rowForAnchor(place);
    if (r < 0)
        return;
    const QModelIndex idx = m_model->index(r, 0);
    m_restoringAnchor = true;
    m_list->scrollTo(idx, QAbstractItemView::PositionAtTop);
    QScrollBar* bar = m_list->verticalScrollBar();
    // The row's position is measured after scrollTo, not taken as 0, because near the end of the
    // list it cannot reach the top. A row standing at 40 that belongs at 100 moves the bar by -60.
    bar->setValue(bar->value() + m_list->visualRect(idx).top() - top);
    m_restoringAnchor = false;
    // Saved so that the next rebuild returns to this row unless the user scrolls first.
    m_savedAnchor = place;
    m_savedAnchorTop = top;
    m_anchorValid = true;
}

void DiffPane::showMenu(const QPoint& pos)
{
    const bool hasSelection = m_list->selectionModel() && m_list->selectionModel()->hasSelection();
    QModelIndex idx = m_list->indexAt(pos);
    // A point below the last row, or one outside the view, acts on the current row.
    if (!idx.isValid())
        idx = m_list->currentIndex();
    const int row = idx.isValid() ? idx.row() : -1;
    const int hunk = m_model->hunkAt(row);
    // Noted for the check after the menu closes, since the hunk number found above holds just for
    // this file and these rows.
    const int fileAtOpen = m_file;
    const FileRows* rowsAtOpen = m_model->file();

    QMenu menu(this);
    menu.setToolTipsVisible(true);
    QAction* copySel = menu.addAction(hasSelection ? QStringLiteral("Copy selection") : QStringLiteral("Copy file path"));
    QAction* copyPrefixed = menu.addAction(QStringLiteral("Copy with diff prefixes"));
    copyPrefixed->setEnabled(hasSelection);
    QAction* copyHunkAction = menu.addAction(QStringLiteral("Copy hunk"));
    menu.addSeparator();
    QAction* expandAll = menu.addAction(QStringLiteral("Expand all context"));
    if (!m_model->hasFolds())
        expandAll->setToolTip(QStringLiteral("No folded context in this file"));
    QAction* collapse = menu.addAction(QStringLiteral("Collapse context"));
    collapse->setEnabled(m_model->rowCount() > 0);
    if (m_model->rowCount() == 0)
        collapse->setToolTip(QStringLiteral("No diff rows in this file"));
    QAction* collapseHunk = hunk >= 0 ? menu.addAction(QStringLiteral("Collapse this hunk")) : nullptr;

    // Becomes null if the pane is deleted while the menu is open, so it is tested before a member
    // is read.
    const QPointer<DiffPane> self(this);
    QAction* chosen = menu.exec(m_list->viewport()->mapToGlobal(pos));
    // The menu ran its own event loop: the pane, the file and the rows it
    // was opened for may be gone.
    if (!self || !chosen || m_file != fileAtOpen || m_model->file() != rowsAtOpen)
        return;
    if (chosen == copySel) {
        copySelectionOrPath();
    } else if (chosen == copyPrefixed) {
        copyWithPrefixes();
    } else if (chosen == copyHunkAction) {
        copyHunk();
    } else if (chosen == expandAll) {
        runFoldAction([this] { m_model->expandAllContext(); }, QStringLiteral("No folded context in this file"));
    } else if (chosen == collapse) {
        // Without trimming there are no folds to return to, so the user is told which setting to
        // turn on instead.
        if (m_wanted.trimContext)
            runFoldAction([this] { m_model->collapseAllContext(); }, QStringLiteral("No context to collapse"));
        else
            emit message(QStringLiteral("Enable Trim context to fold long context"));
    } else if (collapseHunk && chosen == collapseHunk) {
        runFoldAction([this, hunk] { m_model->collapseHunkContext(hunk); },
                      QStringLiteral("No context to collapse in this hunk"));
    }
}

}  // namespace patch::ui
