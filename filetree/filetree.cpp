/*
 * Shows the files of an outcome as a tree, with a message laid over it when the filter matches
 * nothing. setSource hands the outcome and its PathTree to the model; setFilter changes the tree
 * and resets the model only when the tree's revision has moved. A reset is followed by
 * expandAndReselect, which opens the rows, in timed batches when there are many, and selects the
 * current file again. Clicks and moves of the current row leave as signals through reportRow,
 * while selectFile records its file in m_currentFile first, so that the caller gets no signal
 * back.
 */
#include "filetree/filetree.h"

#include "document/pathtree.h"
#include "filetree/diffstatdelegate.h"
#include "filetree/filetreemodel.h"
#include "filetree/rowgeometry.h"
#include "theme/themedcontrols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace patch::ui {

namespace {

// Draws a folder row's arrow at the tree's scale (folderArrow), in the
// view's text colour, and leaves everything else to the style it wraps.
class FolderArrowStyle : public QProxyStyle {
public:
    void setScale(UiScale scale) { m_scale = scale; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                       const QWidget* widget) const override
    {
        // Branch indicators are the one element drawn here; without this hand-over the view's
        // other parts would not be painted.
        if (element != PE_IndicatorBranch) {
            QProxyStyle::drawPrimitive(element, option, p, widget);
            return;
        }
        // Only a row with children has an arrow; the lines between rows
        // are not drawn.
        if (!(option->state & State_Children))
            return;
        const bool selected = option->state & State_Selected;
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(Qt::NoPen);
        p->setBrush(option->palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->drawPolygon(folderArrow(option->rect, m_scale, option->state & State_Open));
        p->restore();
    }

private:
    UiScale m_scale;
};

}  // namespace

FileTree::FileTree(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_model = new FileTreeModel(this);
    // The model gets the address of the pane's own counts, so when they change a repaint of the
    // viewport is enough and the model need not be reset.
    m_model->setFindCounts(&m_findCounts);

    m_headerStrip = new QWidget(this);
    m_headerStrip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* strip = new QHBoxLayout(m_headerStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    layout->addWidget(m_headerStrip, 0);

    m_view = new QTreeView(this);
    m_delegate = new DiffstatDelegate(m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    auto* arrows = new FolderArrowStyle;
    // setStyle does not take ownership, so the view is made the parent and deletes the style with
    // itself.
    arrows->setParent(m_view);
    m_view->setStyle(arrows);
    m_arrowStyle = arrows;
    m_view->setHeaderHidden(true);
    m_view->setRootIsDecorated(true);
    // Spares the view from measuring each row. It holds because the delegate's sizeHint gives the
    // same height for every index.
    m_view->setUniformRowHeights(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Nothing to scroll sideways to: the delegate fits each row into the width it is given and
    // shortens the name.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useThemedControls(m_view->verticalScrollBar());
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setMouseTracking(true);
    m_view->viewport()->setMouseTracking(true);
    m_view->installEventFilter(this);
    layout->addWidget(m_view, 1);

    m_expandTimer = new QTimer(this);
    m_expandTimer->setSingleShot(true);
    // A zero interval fires once the pending events are handled, so input and painting get a turn
    // between two batches of expandSomeRows.
    m_expandTimer->setInterval(0);
    connect(m_expandTimer, &QTimer::timeout, this, &FileTree::expandSomeRows);

    // Not added to the layout: it floats over the view, and placeMessage sets its geometry.
    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setTextFormat(Qt::RichText);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->hide();

    // The pane does not clear the filter itself; it only asks, and the change comes back through
    // setFilter.
    connect(m_emptyLabel, &QLabel::linkActivated, this, [this] { emit clearFilterRequested(); });
    // A click also reports the row that is already current, for which currentChanged stays silent.
    connect(m_view, &QAbstractItemView::clicked, this, &FileTree::reportRow);
    // The row made current reports its file unless it is the file already
    // selected (by selectFile, or by the user a moment before): the viewer
    // selecting a file hears nothing back.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        // Folder and commit rows give -1 and always pass on to reportRow.
        const int file = fileOf(index);
        if (file < 0 || file != m_currentFile)
            reportRow(index);
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, &FileTree::showMenu);

    // Must come after all the widgets exist: applyLook reaches the view, the delegate, the arrow
    // style, the model and the empty label.
    setDark(false);
    m_model->setDark(m_dark);
}

// A file row becomes the current file before its signal goes out, so a receiver that calls
// selectFile with it changes nothing. A commit row emits its own signal and leaves m_currentFile
// alone; a folder row has neither index and emits nothing.
void FileTree::reportRow(const QModelIndex& index)
{
    const int file = fileOf(index);
    if (file >= 0) {
        m_currentFile = file;
        emit fileSelected(file);
        return;
    }
    const QVariant commit = index.data(FileTreeModel::CommitIndexRole);
    if (commit.isValid())
        emit commitSelected(commit.toInt());
}

int FileTree::fileOf(const QModelIndex& index)
{
    // An invalid index yields an invalid QVariant, so a click on empty space or a view without a
    // current row also gives -1.
    const QVariant value = index.data(FileTreeModel::FileIndexRole);
    return value.isValid() ? value.toInt() : -1;
}

void FileTree::setScale(UiScale scale)
{
    m_scale = UiScale::fromHost(scale.factor);
    applyLook();
    // Row heights change with the scale, so the rows are laid out anew. This opens folders the
    // user had collapsed too; setDark changes only colours and leaves them as they are.
    expandAndReselect();
}

void FileTree::setDark(bool dark)
{
    m_dark = dark;
    applyLook();
}

void FileTree::applyLook()
{
    layout()->setSpacing(m_scale.px(6));
    m_view->setFont(uiFont(m_scale));
    m_view->verticalScrollBar()->setProperty("is_readonly", true);

    QPalette pal = m_view->palette();
    pal.setColor(QPalette::Base, ui::window(m_dark));
    pal.setColor(QPalette::Window, ui::window(m_dark));
    pal.setColor(QPalette::Text, ui::text(m_dark));
    pal.setColor(QPalette::Highlight, ui::selection(m_dark));
    pal.setColor(QPalette::HighlightedText, ui::selectionText(m_dark));
    pal.setColor(QPalette::Mid, ui::control(m_dark));  // the scroll bar's thumb
    m_view->setPalette(pal);
    m_view->setIndentation(m_scale.px(12));
    // The cast holds because the constructor stores a FolderArrowStyle here and nothing else
    // replaces it.
    static_cast<FolderArrowStyle*>(m_arrowStyle)->setScale(m_scale);

    m_delegate->setLook(m_scale, m_dark);
    m_model->setDark(m_dark);

    m_emptyLabel->setPalette(pal);
    m_emptyLabel->setFont(uiFont(m_scale));
    // The message carries its colours in its text.
    updateMessage();
    m_view->viewport()->update();
}

void FileTree::setSource(const ScanOutcome* outcome, PathTree* tree)
{
    m_outcome = outcome;
    m_tree = tree;
    // File indices belong to one outcome; an index kept from the previous one would select an
    // unrelated file.
    m_currentFile = -1;
    // Lets a context menu that is still open notice that its file index is from an earlier source
    // (showMenu).
    ++m_sourceGeneration;
    m_findCounts.stop();
    m_model->setSource(outcome, tree);
    // Records which rows the model now shows, for setFilter to compare with.
    m_shownRevision = tree ? tree->revision() : 0;
    expandAndReselect();
}

void FileTree::setFilter(const QString& text)
{
    if (!m_tree)
        return;
    m_tree->setFilter(text);
    // The kept files may differ now, so the counts follow the tree before any row is painted from
    // them.
    m_findCounts.refilter();
    // Resetting the model costs a persistent index per expanded row in the
    // view; with the same rows there is nothing to reset.
    if (m_tree->revision() == m_shownRevision) {
        // The message quotes the filter: going from "abc" to "abcd" with no match for either keeps
        // the same empty rows but needs a new text.
        updateMessage();
        return;
    }
    m_model->refresh();
    m_shownRevision = m_tree->revision();
    expandAndReselect();
}

void FileTree::startFindCounts()
{
    if (m_tree)
        m_findCounts.start(*m_tree);
    m_view->viewport()->update();
}

void FileTree::addFindCounts(const std::vector<std::pair<int, std::int64_t>>& counts)
{
    // Batches that arrive after stopFindCounts are dropped.
    if (!m_findCounts.counting())
        return;
    for (const auto& [file, count] : counts)
        m_findCounts.add(file, count);
    m_view->viewport()->update();
}

void FileTree::stopFindCounts()
{
    m_findCounts.stop();
    m_view->viewport()->update();
}

void FileTree::selectFile(int fileIndex)
{
    // Set before the view's current row changes, so the currentChanged handler finds the same file
    // and stays silent. It is also kept when the filter hides the file, so expandAndReselect can
    // select it once it is shown again.
    m_currentFile = fileIndex;
    const QModelIndex index = m_model->indexForFile(fileIndex);
    if (!index.isValid())
        return;
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void FileTree::setViewed(const std::vector<char>* viewed)
{
    m_model->setViewed(viewed);
    // No single file is named, so the whole viewport is repainted.
    viewedChanged(-1);
}

void FileTree::viewedChanged(int fileIndex)
{
    // A file with a row repaints that row alone; a negative index, or a file without a row,
    // repaints everything visible.
    const QModelIndex index = fileIndex >= 0 ? m_model->indexForFile(fileIndex) : QModelIndex();
    if (index.isValid())
        emit m_model->dataChanged(index, index, {FileTreeModel::ViewedRole});
    else
        m_view->viewport()->update();
}

int FileTree::matchCount() const
{
    return m_tree ? m_tree->matchCount() : 0;
}

void FileTree::installListFilter(QObject* filter)
{
    // Qt calls the filter installed last first, so this one sees the view's events before the
    // pane's own eventFilter and can keep keys from it.
    m_view->installEventFilter(filter);
}

void FileTree::removeListFilter(QObject* filter)
{
    m_view->removeEventFilter(filter);
}

bool FileTree::isList(const QObject* object) const
{
    return object && object == static_cast<const QObject*>(m_view);
}

void FileTree::focusList(Qt::FocusReason reason)
{
    m_view->setFocus(reason);
}

bool FileTree::listHasFocus() const
{
    return m_view->hasFocus();
}

void FileTree::expandAndReselect()
{
    // Ends an expansion still under way: its queued rows belong to the earlier state of the model
    // and must not be expanded in the new one.
    m_expandTimer->stop();
    m_toExpand.clear();
    m_nextToExpand = 0;
    if (m_model->visibleRowCount() <= kRowsExpandedPerTurn) {
        // One layout pass over every row that also records the expanded
        // ones: only rows with children, since file rows never have any.
        m_view->expandAll();
    } else {
        m_toExpand = m_model->parentRows();
        // The view lays out all expanded rows in one pass; for a million
        // rows that pass alone holds the window too long. Starting from the
        // top rows alone, each expansion lays out only the rows it shows.
        m_view->collapseAll();
        // The first batch runs at once, so the window never paints the tree fully collapsed; the
        // timer brings the rest.
        expandSomeRows();
    }
    // Works while folders are still queued too, since scrollTo opens the parents of the row it
    // shows. Expanding such a folder again later does no harm.
    if (m_currentFile >= 0)
        selectFile(m_currentFile);
    updateMessage();
}

bool FileTree::isExpanding() const
{
    return m_nextToExpand < m_toExpand.size();
}

// Opens queued folders until the rows they show reach the limit, then restarts the single-shot
// timer if some are left. The limit is checked before each folder, so one folder with more
// children than the limit is still opened whole in a single turn.
void FileTree::expandSomeRows()
{
    // Rows expanded above the anchor push it down; the scroll position
    // follows, so what the user looks at stays put.
    QModelIndex anchor = m_view->currentIndex();
    // Without a current row, the topmost row in view is the one to hold still.
    if (!anchor.isValid())
        anchor = m_view->indexAt(QPoint(0, 0));
    const QRect before = anchor.isValid() ? m_view->visualRect(anchor) : QRect();

    int rows = 0;
    while (isExpanding() && rows < kRowsExpandedPerTurn) {
        const QModelIndex index = m_toExpand.at(m_nextToExpand++);
        rows += m_model->rowCount(index);
        m_view->expand(index);
    }

    const QRect after = anchor.isValid() ? m_view->visualRect(anchor) : QRect();
    // An anchor inside a folder still closed has no valid rectangle and moves nothing. Otherwise,
    // if it went from 40 to 140, the bar advances by 100; its values are pixels because the view
    // scrolls per pixel.
    if (before.isValid() && after.isValid() && after.top() != before.top()) {
        QScrollBar* bar = m_view->verticalScrollBar();
        bar->setValue(bar->value() + after.top() - before.top());
    }
    if (isExpanding())
        m_expandTimer->start();
    else
        m_toExpand.clear();
}

void FileTree::updateMessage()
{
    const QString filter = m_tree ? m_tree->filterText() : QString();
    // A filter of blanks alone counts as none. Without a tree the text is empty, so the message
    // hides whatever matchCount returns.
    if (filter.trimmed().isEmpty() || matchCount() != 0) {
        m_emptyLabel->hide();
        return;
    }
    // The label renders rich text, so the filter is escaped and "<b>" appears as typed. The three
    // values go in with one arg() call, which replaces them in a single pass: a filter of "%3" is
    // not mistaken for the link's colour.
    m_emptyLabel->setText(
        QStringLiteral("<p style='color:%1;'>No files match &quot;%2&quot;</p>"
                       "<a href='clear' style='color:%3;'>Clear filter</a>")
            .arg(ui::text(m_dark).name(), filter.toHtmlEscaped(), ui::accent(m_dark).name()));
    placeMessage();
    m_emptyLabel->raise();
    m_emptyLabel->show();
}

void FileTree::placeMessage()
{
    const int margin = m_scale.px(8);
    // The view and the label are both children of the pane, so the view's geometry can be used
    // without mapping.
    m_emptyLabel->setGeometry(m_view->geometry().adjusted(margin, 0, -margin, 0));
}

void FileTree::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMessage();
}

// Tells which keys the tree claims ahead of window shortcuts. Ctrl, Alt and Meta combinations are
// left to the shortcuts; Shift is not tested and changes nothing.
bool FileTree::handlesKey(const QKeyEvent* event) const
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return is claimed on a file row only; on a folder or commit row a window shortcut may
        // still have it.
        return fileOf(m_view->currentIndex()) >= 0;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

bool FileTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // A window shortcut on a key the tree handles would otherwise
            // take the key before the tree sees it.
            if (handlesKey(static_cast<QKeyEvent*>(event))) {
                // An accepted override makes Qt send the key as an ordinary KeyPress, which the
                // case below or the view then handles.
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Right on a folder or commit row falls through to the view, which opens the row; a
            // file row has nothing to open, so there the key moves on to the diff.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right)
                && fileOf(m_view->currentIndex()) >= 0) {
                emit focusDiffRequested();
                return true;
            }
            break;
        }
        case QEvent::Move:
        case QEvent::Resize:
            // The header strip can grow without the pane changing size.
            if (!m_emptyLabel->isHidden())
                placeMessage();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FileTree::showMenu(const QPoint& pos)
{
    const int file = fileOf(m_view->indexAt(pos));
    if (file < 0)
        return;

    // The menu is a child of the pane and is deleted with it; the guarded pointer then turns null.
    const QPointer<QMenu> menu = new QMenu(this);
    menu->setToolTipsVisible(true);
    QAction* copyPath = menu->addAction(QStringLiteral("Copy path"));
    QAction* copySection = menu->addAction(QStringLiteral("Copy file section"));

    // The menu runs its own event loop: the pane, the patch or the filter may
    // all change before it returns.
    const QPointer<FileTree> self(this);
    const quint64 generation = m_sourceGeneration;
    QAction* chosen = menu->exec(m_view->viewport()->mapToGlobal(pos));
    // Nothing of the pane may be touched past this point if it was deleted while the menu was
    // open.
    if (!self)
        return;
    // Compared before the menu is deleted, as the actions go with it. A dismissed menu returns
    // null, which leaves both false.
    const bool pathChosen = chosen && chosen == copyPath;
    const bool sectionChosen = chosen && chosen == copySection;
    delete menu.data();
    // The index is still good only for the same source, and the file must still have a row: one
    // filtered out meanwhile is not copied.
    if (generation != m_sourceGeneration || !m_model->indexForFile(file).isValid())
        return;
    if (pathChosen)
        emit copyPathRequested(file);
    else if (sectionChosen)
        emit copySectionRequested(file);
}

}  // namespace patch::ui
