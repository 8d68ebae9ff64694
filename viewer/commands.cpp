// Keyboard commands, the window shortcuts and the event filter.
#include "viewer/quillmere.h"

#include "diffview/difflistview.h"
#include "diffview/diffpane.h"
#include "filetree/filetree.h"
#include "viewer/commandkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>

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
    make(kToggleMode, [this] { setMode(isSplit() ? ViewMode::Unified : ViewMode::Split, true); });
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
    m_diffPane->setFocus(Qt::OtherFocusReason);
}

void Quillmere::onListHiding(bool fileWithoutRows)
{
    // A file without rows leaves nothing to come back for: the tree, where
    // the user can move on, takes the keys. Hiding the focused list would
    // hand the focus on along the tab chain, out of the viewer, so the
    // focus moves first; otherwise the pane keeps it.
    if (fileWithoutRows && !m_compact && m_fileTree && !m_fileTree->isHidden()) {
        m_fileTree->focusList(Qt::OtherFocusReason);
        m_treeHoldsListFocus = true;
    }
}

void Quillmere::onListShown()
{
    if (m_treeHoldsListFocus && m_fileTree && m_fileTree->listHasFocus())
        m_diffPane->list()->setFocus(Qt::OtherFocusReason);
    m_treeHoldsListFocus = false;
}

bool Quillmere::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    DiffListView* list = m_diffPane ? m_diffPane->list() : nullptr;
    const bool onList = list && (watched == list || watched == m_diffPane);
    // Keys this viewer handles itself are claimed before window shortcuts see them.
    if (type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool onTree = m_fileTree && m_fileTree->isList(watched);
        const bool claimed = (watched == m_filterEdit && matches(key, kClearFilter))
            || ((onList || onTree)
                && (matches(key, kNextHunk) || matches(key, kPrevHunk) || matches(key, kPrevFile)
                    || matches(key, kNextFile) || matches(key, kCopy)))
            || (onList
                && (matches(key, kNextRow) || matches(key, kPrevRow)
                    || ((matches(key, kScrollLeft) || matches(key, kScrollRight))
                        && m_diffPane->canScrollSideways())));
        if (claimed) {
            event->accept();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_filterEdit && type == QEvent::KeyPress && matches(static_cast<QKeyEvent*>(event), kClearFilter)) {
        clearFilterOrFocusDiff();
        return true;
    }
    if (type != QEvent::KeyPress || !(onList || (m_fileTree && m_fileTree->isList(watched))))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == list) {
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
        m_diffPane->stepRow(+1);
        return true;
    }
    if (matches(key, kPrevRow)) {
        m_diffPane->stepRow(-1);
        return true;
    }
    if ((matches(key, kScrollLeft) || matches(key, kScrollRight)) && m_diffPane->canScrollSideways()) {
        m_diffPane->scrollSideways(matches(key, kScrollLeft) ? -1 : +1);
        return true;
    }
    return matches(key, kExpandRow) && m_diffPane->expandCurrentFold();
}

bool Quillmere::handleNavigationKey(QKeyEvent* key)
{
    if (matches(key, kNextHunk)) {
        m_diffPane->stepHunk(+1);
        return true;
    }
    if (matches(key, kPrevHunk)) {
        m_diffPane->stepHunk(-1);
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
        m_diffPane->copySelectionOrPath();
        return true;
    }
    return false;
}
