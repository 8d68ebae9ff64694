// Keyboard commands, the window shortcuts and the event filter.
#include "viewer/quillmere.h"

#include "diffview/difflistview.h"
#include "diffview/diffrowdelegate.h"
#include "filetree/filetree.h"
#include "viewer/commandkeys.h"

#include <QFrame>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

using namespace patch;
using namespace patch::ui;

namespace {

using namespace patch::commands;

bool matches(const QKeyEvent* e, const Command& c)
{
    return matchesCommand(e, c);
}

}  // namespace

void Quillmere::createShortcuts()
{
    const auto make = [this](const Command& c, auto action) {
        for (const QKeySequence& seq : keySequences(c)) {
            auto* s = new QShortcut(seq, this);
            s->setContext(Qt::WidgetWithChildrenShortcut);
            connect(s, &QShortcut::activated, this, action);
        }
    };
    make(kFocusFilter, [this] { focusFilter(); });
    make(kToggleMode, [this] { setMode(m_view.split() ? ViewMode::Unified : ViewMode::Split, true); });
    make(kTextView, [this] { requestTextView(); });
}

void Quillmere::focusFilter()
{
    if (!m_filterEdit)
        return;
    m_filterEdit->setFocus(Qt::ShortcutFocusReason);
    m_filterEdit->selectAll();
}

void Quillmere::clearFilterOrFocusDiff()
{
    if (!m_filterEdit->text().isEmpty())
        m_filterEdit->clear();
    else
        focusDiff();
}

void Quillmere::focusDiff()
{
    // A hidden list cannot take keys; the pane holds the focus for it.
    if (m_diffList->isHidden())
        m_diffPane->setFocus(Qt::OtherFocusReason);
    else
        m_diffList->setFocus(Qt::OtherFocusReason);
}

void Quillmere::holdListFocus(bool inTree)
{
    // Focus given to the viewer while the list is hidden lands in the pane,
    // inside the viewer, where the window shortcuts and the file, hunk and
    // copy keys work.
    if (focusProxy() != m_diffPane)
        setFocusProxy(m_diffPane);
    if (!m_diffList->hasFocus() && !m_diffPane->hasFocus())
        return;
    // A file without rows leaves nothing to come back for: the tree, where
    // the user can move on, takes the keys. Hiding the focused list would
    // hand the focus on along the tab chain, out of the viewer, so the
    // focus moves first.
    if (inTree && !m_compact && m_fileTree && !m_fileTree->isHidden()) {
        m_fileTree->focusList(Qt::OtherFocusReason);
        m_treeHoldsListFocus = true;
    } else {
        m_diffPane->setFocus(Qt::OtherFocusReason);
    }
}

void Quillmere::returnListFocus()
{
    if (focusProxy() != m_diffList)
        setFocusProxy(m_diffList);
    if (m_diffPane->hasFocus() || (m_treeHoldsListFocus && m_fileTree && m_fileTree->listHasFocus()))
        m_diffList->setFocus(Qt::OtherFocusReason);
    m_treeHoldsListFocus = false;
}

bool Quillmere::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Keys this viewer handles itself are claimed before window shortcuts see them.
    if (type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool onList = watched == m_diffList || watched == m_diffPane;
        const bool onTree = m_fileTree && m_fileTree->isList(watched);
        const bool claimed = (watched == m_filterEdit && matches(key, kClearFilter))
            || ((onList || onTree)
                && (matches(key, kNextHunk) || matches(key, kPrevHunk) || matches(key, kPrevFile)
                    || matches(key, kNextFile) || matches(key, kCopy)))
            || (onList
                && (matches(key, kNextRow) || matches(key, kPrevRow)
                    || ((matches(key, kScrollLeft) || matches(key, kScrollRight)) && m_hScrollBar
                        && !m_view.wrap && m_hScrollBar->isVisible())));
        if (claimed) {
            event->accept();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // The menu key and Shift+F10 act on the current row and open at it.
    if (m_diffList && (watched == m_diffList || watched == m_diffList->viewport()) && type == QEvent::ContextMenu
        && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex cur = m_diffList->currentIndex();
        const QRect r = cur.isValid() ? m_diffList->visualRect(cur) : QRect();
        showDiffMenu(r.isValid() ? QPoint(r.left() + 1, r.center().y()) : QPoint(-1, -1));
        return true;
    }
    if (watched == m_filterEdit && type == QEvent::KeyPress && matches(static_cast<QKeyEvent*>(event), kClearFilter)) {
        clearFilterOrFocusDiff();
        return true;
    }
    if (m_diffList && watched == m_diffList->viewport()
        && (type == QEvent::MouseMove || type == QEvent::Leave)) {
        trackHover(watched, event);
        return false;
    }
    if (m_diffList && (watched == m_diffList || watched == m_diffList->viewport()) && type == QEvent::Wheel)
        return scrollHorizontally(static_cast<QWheelEvent*>(event));
    const bool onList = watched == m_diffList || watched == m_diffPane;
    if (type != QEvent::KeyPress || !(onList || (m_fileTree && m_fileTree->isList(watched))))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (onList && watched == m_diffList) {
        if (handleDiffKey(key))
            return true;
        if (matches(key, kExpandRow))
            return false;  // not a fold: the list gets the key unchanged
    }
    return handleNavigationKey(key) || QWidget::eventFilter(watched, event);
}

bool Quillmere::handleDiffKey(QKeyEvent* key)
{
    if (matches(key, kNextRow)) {
        stepRow(+1);
        return true;
    }
    if (matches(key, kPrevRow)) {
        stepRow(-1);
        return true;
    }
    if ((matches(key, kScrollLeft) || matches(key, kScrollRight)) && m_hScrollBar && !m_view.wrap
        && m_hScrollBar->isVisible()) {
        const int step = m_hScrollBar->singleStep();
        m_hScrollBar->setValue(m_hScrollBar->value() + (matches(key, kScrollLeft) ? -step : step));
        return true;
    }
    if (matches(key, kExpandRow)) {
        const QModelIndex cur = m_diffList->currentIndex();
        if (cur.isValid() && m_model && m_model->isFold(cur.row())) {
            expandFoldRow(cur.row());
            return true;
        }
    }
    return false;
}

bool Quillmere::handleNavigationKey(QKeyEvent* key)
{
    if (matches(key, kNextHunk)) {
        stepHunk(+1);
        return true;
    }
    if (matches(key, kPrevHunk)) {
        stepHunk(-1);
        return true;
    }
    if (matches(key, kPrevFile)) {
        stepFile(-1);
        return true;
    }
    if (matches(key, kNextFile)) {
        stepFile(+1);
        return true;
    }
    if (matches(key, kCopy)) {
        copyCommand();
        return true;
    }
    return false;
}

void Quillmere::trackHover(QObject*, QEvent* event)
{
    int r = -1;
    if (event->type() == QEvent::MouseMove) {
        const QModelIndex idx = m_diffList->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        r = idx.isValid() ? idx.row() : -1;
    }
    if (r != m_hoverRow) {
        m_hoverRow = r;
        m_delegate->setHoverRow(r);
        m_diffList->viewport()->update();
    }
    const bool onFold = m_model && m_model->isFold(r);
    m_diffList->viewport()->setCursor(onFold ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool Quillmere::scrollHorizontally(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const bool horizontal = std::abs(delta.x()) > std::abs(delta.y())
        || (event->modifiers() & Qt::ShiftModifier);
    if (!horizontal || !m_hScrollBar || !m_hScrollBar->isVisible())
        return false;
    // Shift turns the vertical wheel into a horizontal one (some platforms
    // already move the delta to x).
    const int d = delta.x() != 0 && std::abs(delta.x()) >= std::abs(delta.y()) ? delta.x() : delta.y();
    // Fine wheels and touchpads send small deltas: one single step per 120.
    m_wheelRemainder += d;
    const int steps = m_wheelRemainder / 120;
    m_wheelRemainder -= steps * 120;
    if (steps != 0)
        m_hScrollBar->setValue(m_hScrollBar->value() - steps * m_hScrollBar->singleStep());
    event->accept();
    return true;
}

void Quillmere::expandFoldRow(int row)
{
    if (!m_model || !m_model->isFold(row))
        return;
    // The fold opens in place: the current row stays on the first opened
    // line and the scroll position is kept.
    QScrollBar* bar = m_diffList->verticalScrollBar();
    const int scroll = bar->value();
    const int hidden = m_model->rowAt(row)->hiddenStart;
    const int hunk = m_model->hunkAt(row);
    m_model->expandFoldAt(row);
    if (m_currentFile >= 0)
        m_expandedByFile.insert(m_currentFile, m_model->expandedKeys());
    if (m_model->rowCount() > 0) {
        int target = hunk >= 0 ? m_model->rowForAnchor(m_model->anchorForLine(hunk, hidden)) : 0;
        if (target < 0)
            target = qMin(row, m_model->rowCount() - 1);
        m_restoringAnchor = true;
        m_diffList->selectionModel()->setCurrentIndex(m_model->index(target, 0), QItemSelectionModel::NoUpdate);
        bar->setValue(scroll);
        m_restoringAnchor = false;
    }
    updateWrapState();
    updateHorizontalScroll();
}
