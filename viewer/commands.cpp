// Keyboard commands: the table of actions, the walks of it for the window
// shortcuts and the event filter, and the focus moves behind them.
#include "viewer/quillmere.h"

#include "diffview/difflistview.h"
#include "diffview/diffpane.h"
#include "filetree/filetree.h"
#include "settings/settings.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>

#include <iterator>

using namespace patch;
using namespace patch::commands;
using namespace patch::ui;

// The commands the next features bring (find, its next and previous match,
// page and end steps sideways, viewed marks) are rows of their own; a find
// bar's Esc and Return go before the rows below in FindScope.
const Quillmere::CommandAction Quillmere::kCommandActions[] = {
    // Anywhere in the viewer.
    {&kFocusFilter, WindowScope, KeyClaim::Never, nullptr, [](Quillmere& v) { v.focusFilter(); }, false},
    {&kToggleMode, WindowScope, KeyClaim::Never, nullptr,
     [](Quillmere& v) { v.setMode(v.isSplit() ? ViewMode::Unified : ViewMode::Split, true); }, false},
    {&kTextView, WindowScope, KeyClaim::Never, nullptr, [](Quillmere& v) { v.requestTextView(); }, false},
    // The filter box: Esc clears it, then hands the keys to the diff.
    {&kClearFilter, FilterScope, KeyClaim::Always, nullptr, [](Quillmere& v) { v.clearFilterOrFocusDiff(); }, false},
    // The diff list. While the pane holds the focus for a hidden list the
    // row steps are claimed all the same but do nothing.
    {&kNextRow, ListScope, KeyClaim::Always, [](const Quillmere& v) { return !v.m_diffPane->list()->isHidden(); },
     [](Quillmere& v) { v.m_diffPane->stepRow(+1); }, false},
    {&kPrevRow, ListScope, KeyClaim::Always, [](const Quillmere& v) { return !v.m_diffPane->list()->isHidden(); },
     [](Quillmere& v) { v.m_diffPane->stepRow(-1); }, false},
    {&kScrollLeft, ListScope, KeyClaim::WhenGuarded, [](const Quillmere& v) { return v.m_diffPane->canScrollSideways(); },
     [](Quillmere& v) { v.m_diffPane->scrollSideways(-1); }, false},
    {&kScrollRight, ListScope, KeyClaim::WhenGuarded, [](const Quillmere& v) { return v.m_diffPane->canScrollSideways(); },
     [](Quillmere& v) { v.m_diffPane->scrollSideways(+1); }, false},
    // Space and Return open a fold; on any other row the list gets them.
    {&kExpandRow, ListScope, KeyClaim::Never,
     [](const Quillmere& v) { return !v.m_diffPane->list()->isHidden() && v.m_diffPane->currentIsFold(); },
     [](Quillmere& v) { v.m_diffPane->expandCurrentFold(); }, true},
    // The diff list and the file tree.
    {&kNextHunk, ListScope | TreeScope, KeyClaim::Always, nullptr, [](Quillmere& v) { v.m_diffPane->stepHunk(+1); }, false},
    {&kPrevHunk, ListScope | TreeScope, KeyClaim::Always, nullptr, [](Quillmere& v) { v.m_diffPane->stepHunk(-1); }, false},
    {&kPrevFile, ListScope | TreeScope, KeyClaim::Always, nullptr, [](Quillmere& v) { v.stepFile(-1); }, false},
    {&kNextFile, ListScope | TreeScope, KeyClaim::Always, nullptr, [](Quillmere& v) { v.stepFile(+1); }, false},
    {&kCopy, ListScope | TreeScope, KeyClaim::Always, nullptr, [](Quillmere& v) { v.m_diffPane->copySelectionOrPath(); },
     false},
};

const QList<QKeySequence>& Quillmere::commandKeys(int row) const
{
    const int revision = Settings::instance().revision();
    if (m_commandKeysRevision != revision) {
        m_commandKeys.clear();
        for (const CommandAction& action : kCommandActions)
            m_commandKeys.append(keySequences(*action.command));
        m_commandKeysRevision = revision;
    }
    return m_commandKeys.at(row);
}

unsigned Quillmere::scopeOf(const QObject* watched) const
{
    if (m_diffPane && (watched == m_diffPane || watched == m_diffPane->list()))
        return ListScope;
    if (m_fileTree && m_fileTree->isList(watched))
        return TreeScope;
    if (m_filterEdit && watched == m_filterEdit)
        return FilterScope;
    return 0;
}

int Quillmere::commandFor(const QKeyEvent* key, unsigned scope, bool claiming) const
{
    for (int i = 0; i < int(std::size(kCommandActions)); ++i) {
        const CommandAction& row = kCommandActions[i];
        if (!(row.scopes & scope) || !matchesKeys(key, commandKeys(i)))
            continue;
        const bool guarded = !row.guard || row.guard(*this);
        if (claiming) {
            if (row.claim == KeyClaim::Always || (row.claim == KeyClaim::WhenGuarded && guarded))
                return i;
            continue;
        }
        if (guarded)
            return i;
        if (row.passWhenGuardFails)
            return -1;
    }
    return -1;
}

void Quillmere::createShortcuts()
{
    for (int i = 0; i < int(std::size(kCommandActions)); ++i) {
        const CommandAction& row = kCommandActions[i];
        if (!(row.scopes & WindowScope))
            continue;
        for (const QKeySequence& seq : commandKeys(i)) {
            auto* s = new QShortcut(seq, this);
            s->setContext(Qt::WidgetWithChildrenShortcut);
            connect(s, &QShortcut::activated, this, [this, &row] {
                if (!row.guard || row.guard(*this))
                    row.action(*this);
            });
        }
    }
}

bool Quillmere::eventFilter(QObject* watched, QEvent* event)
{
    // Keys this viewer handles itself are claimed before window shortcuts
    // see them, then handled as they are pressed.
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        if (const unsigned scope = scopeOf(watched)) {
            const int row = commandFor(static_cast<QKeyEvent*>(event), scope, type == QEvent::ShortcutOverride);
            if (row >= 0) {
                if (type == QEvent::ShortcutOverride)
                    event->accept();
                else
                    kCommandActions[row].action(*this);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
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
