#include "diffview/difflistview.h"

#include <QResizeEvent>
#include <QScrollBar>

namespace patch::ui {

DiffListView::DiffListView(QWidget* parent) : QListView(parent)
{
    // Rows are of two heights even unwrapped (hunk headers are taller), so
    // sizes are never uniform; the sideways bar is the pane's own.
    setUniformItemSizes(false);
    setLayoutMode(QListView::SinglePass);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    setWordWrap(false);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

void DiffListView::resizeEvent(QResizeEvent* event)
{
    // Row heights depend on the width, and on it only while items wrap. The
    // list view itself would post a full layout 100 ms after any resize of a
    // wrapping list (also when only the height changed) and show the stale
    // one until then; here the layout is redone at once, only when needed,
    // and the row at the top stays where it was.
    if (!wordWrap() || !model() || event->size().width() == event->oldSize().width()) {
        QAbstractItemView::resizeEvent(event);
        return;
    }
    const QModelIndex top = indexAt(QPoint(1, 1));
    const int topOffset = top.isValid() ? visualRect(top).top() : 0;
    doItemsLayout();
    if (!top.isValid())
        return;
    scrollTo(top, QAbstractItemView::PositionAtTop);
    if (topOffset != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - topOffset);
}

void DiffListView::focusInEvent(QFocusEvent* event)
{
    const bool hadCurrent = currentIndex().isValid();
    QListView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid() && selectionModel())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

}  // namespace patch::ui
