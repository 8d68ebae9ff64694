// Keyboard commands: the table of actions, the walks of it for the window
// shortcuts and the event filter, and the focus moves behind them.
#include "viewer/commands.h"

#include "diffview/difflistview.h"
#include "diffview/diffpane.h"
#include "filetree/filetree.h"
#include "viewer/findbar.h"
#include "settings/settings.h"
#include "settings/settingswatch.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>

#include <iterator>
#include <utility>

namespace patch {

using namespace commands;

// The find box's Esc and Return come first: they are its own there.
const ViewerCommands::Action ViewerCommands::kActions[] = {
    // The find box.
    {&kCloseFind, FindScope, KeyClaim::Always, nullptr, [](ViewerCommands& v) { v.closeFind(); }, false},
    {&kFindNextInBox, FindScope, KeyClaim::Always, nullptr, [](ViewerCommands& v) { v.m_hooks.stepFind(+1); }, false},
    {&kFindPreviousInBox, FindScope, KeyClaim::Always, nullptr, [](ViewerCommands& v) { v.m_hooks.stepFind(-1); },
     false},
    // Esc in the list closes an open find bar; else the list gets it.
    {&kCloseFind, ListScope, KeyClaim::WhenGuarded, [](const ViewerCommands& v) { return v.m_find && v.m_find->isOpen(); },
     [](ViewerCommands& v) { v.closeFind(); }, true},
    {&kFind, WindowScope, KeyClaim::Never, nullptr, [](ViewerCommands& v) { v.m_hooks.openFind(); }, false},
    {&kFindNext, WindowScope, KeyClaim::Never, nullptr, [](ViewerCommands& v) { v.m_hooks.stepFind(+1); }, false},
    {&kFindPrevious, WindowScope, KeyClaim::Never, nullptr, [](ViewerCommands& v) { v.m_hooks.stepFind(-1); }, false},
    // Anywhere in the viewer.
    {&kFocusFilter, WindowScope, KeyClaim::Never, nullptr, [](ViewerCommands& v) { v.focusFilter(); }, false},
    {&kToggleMode, WindowScope, KeyClaim::Never, nullptr,
     [](ViewerCommands& v) { v.m_hooks.toggleMode(); }, false},
    {&kTextView, WindowScope, KeyClaim::Never, nullptr, [](ViewerCommands& v) { v.m_hooks.textView(); }, false},
    // The filter box: Esc clears it, then hands the keys to the diff.
    {&kClearFilter, FilterScope, KeyClaim::Always, nullptr, [](ViewerCommands& v) { v.clearFilterOrFocusDiff(); }, false},
    {&kOpenMatch, FilterScope, KeyClaim::Always, nullptr, [](ViewerCommands& v) { v.m_hooks.openFirstMatch(); }, false},
    {&kFocusFiles, FilterScope, KeyClaim::Always, nullptr, [](ViewerCommands& v) { v.m_hooks.focusFiles(); }, false},
    // The diff list. While the pane holds the focus for a hidden list the
    // row steps are claimed all the same but do nothing.
    {&kNextRow, ListScope, KeyClaim::Always, [](const ViewerCommands& v) { return !v.m_w.pane->list()->isHidden(); },
     [](ViewerCommands& v) { v.m_w.pane->stepRow(+1); }, false},
    {&kPrevRow, ListScope, KeyClaim::Always, [](const ViewerCommands& v) { return !v.m_w.pane->list()->isHidden(); },
     [](ViewerCommands& v) { v.m_w.pane->stepRow(-1); }, false},
    {&kScrollLeft, ListScope, KeyClaim::WhenGuarded, [](const ViewerCommands& v) { return v.m_w.pane->canScrollSideways(); },
     [](ViewerCommands& v) { v.m_w.pane->scrollSideways(-1); }, false},
    {&kScrollRight, ListScope, KeyClaim::WhenGuarded, [](const ViewerCommands& v) { return v.m_w.pane->canScrollSideways(); },
     [](ViewerCommands& v) { v.m_w.pane->scrollSideways(+1); }, false},
    // Sideways by pages and to the ends; without sideways scrolling the
    // list gets these keys as it gets the arrows.
    {&kPageRight, ListScope, KeyClaim::WhenGuarded, [](const ViewerCommands& v) { return v.m_w.pane->canScrollSideways(); },
     [](ViewerCommands& v) { v.m_w.pane->pageSideways(+1); }, false},
    {&kPageLeft, ListScope, KeyClaim::WhenGuarded, [](const ViewerCommands& v) { return v.m_w.pane->canScrollSideways(); },
     [](ViewerCommands& v) { v.m_w.pane->pageSideways(-1); }, false},
    {&kScrollEnd, ListScope, KeyClaim::WhenGuarded, [](const ViewerCommands& v) { return v.m_w.pane->canScrollSideways(); },
     [](ViewerCommands& v) { v.m_w.pane->scrollSidewaysToEnd(); }, false},
    {&kScrollStart, ListScope, KeyClaim::WhenGuarded, [](const ViewerCommands& v) { return v.m_w.pane->canScrollSideways(); },
     [](ViewerCommands& v) { v.m_w.pane->scrollSidewaysToStart(); }, false},
    // Space and Return open a fold; on any other row the list gets them.
    {&kExpandRow, ListScope, KeyClaim::Never,
     [](const ViewerCommands& v) { return !v.m_w.pane->list()->isHidden() && v.m_w.pane->currentIsFold(); },
     [](ViewerCommands& v) { v.m_w.pane->expandCurrentFold(); }, true},
    // The diff list and the file tree.
    {&kNextHunk, ListScope | TreeScope, KeyClaim::Always, nullptr, [](ViewerCommands& v) { v.stepHunk(+1); }, false},
    {&kPrevHunk, ListScope | TreeScope, KeyClaim::Always, nullptr, [](ViewerCommands& v) { v.stepHunk(-1); }, false},
    {&kPrevFile, ListScope | TreeScope, KeyClaim::Always, nullptr, [](ViewerCommands& v) { v.m_hooks.stepFile(-1); }, false},
    {&kNextFile, ListScope | TreeScope, KeyClaim::Always, nullptr, [](ViewerCommands& v) { v.m_hooks.stepFile(+1); }, false},
    {&kCopy, ListScope | TreeScope, KeyClaim::Always, nullptr, [](ViewerCommands& v) { v.m_w.pane->copySelectionOrPath(); },
     false},
    // Claimed in the tree too, so that its type-to-find does not take V.
    {&kToggleViewed, ListScope | TreeScope, KeyClaim::Always, nullptr, [](ViewerCommands& v) { v.m_hooks.toggleViewed(); },
     false},
    {&kNextUnviewed, ListScope | TreeScope, KeyClaim::Always, nullptr, [](ViewerCommands& v) { v.m_hooks.nextUnviewed(); },
     false},
};

void ViewerCommands::rereadKeys()
{
    m_keys.clear();
    for (const Action& action : kActions)
        m_keys.append(keySequences(*action.command));
    for (const QPointer<QShortcut>& s : std::as_const(m_windowShortcuts))
        delete s.data();
    m_windowShortcuts.clear();
    for (int i = 0; i < int(std::size(kActions)); ++i) {
        const Action& row = kActions[i];
        if (!(row.scopes & WindowScope))
            continue;
        for (const QKeySequence& seq : keysOf(i)) {
            auto* s = new QShortcut(seq, m_w.window);
            s->setContext(Qt::WidgetWithChildrenShortcut);
            connect(s, &QShortcut::activated, this, [this, &row] {
                m_hunkEdge = 0;
                if (!row.guard || row.guard(*this))
                    row.action(*this);
            });
            m_windowShortcuts.append(s);
        }
    }
}

unsigned ViewerCommands::scopeOf(const QObject* watched) const
{
    if (m_w.pane && (watched == m_w.pane || watched == m_w.pane->list()))
        return ListScope;
    if (m_w.tree && m_w.tree->isList(watched))
        return TreeScope;
    if (m_w.filter && watched == m_w.filter)
        return FilterScope;
    if (m_find && watched == m_find->box())
        return FindScope;
    return 0;
}

int ViewerCommands::commandFor(const QKeyEvent* key, unsigned scope, bool claiming) const
{
    for (int i = 0; i < int(std::size(kActions)); ++i) {
        const Action& row = kActions[i];
        if (!(row.scopes & scope) || !matchesKeys(key, keysOf(i)))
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

ViewerCommands::ViewerCommands(const Widgets& widgets, Hooks hooks, QObject* parent)
    : QObject(parent), m_w(widgets), m_hooks(std::move(hooks))
{
}

void ViewerCommands::install()
{
    // The pane holds the focus while a file's rows load; the file, hunk and
    // copy keys work there too.
    for (QObject* o : {static_cast<QObject*>(m_w.pane->list()), static_cast<QObject*>(m_w.tree),
                       static_cast<QObject*>(m_w.filter), static_cast<QObject*>(m_w.pane)})
        o->installEventFilter(this);
    m_w.tree->installListFilter(this);
    rereadKeys();
    // Queued: a reading may come from a save that a window shortcut's
    // action made, and the shortcuts cannot go while one of them fires.
    if (SettingsWatch* watch = Settings::instance().watch())
        connect(watch, &SettingsWatch::reread, this, &ViewerCommands::rereadKeys, Qt::QueuedConnection);
}

void ViewerCommands::uninstall()
{
    for (QObject* o : {static_cast<QObject*>(m_w.pane->list()), static_cast<QObject*>(m_w.tree),
                       static_cast<QObject*>(m_w.filter), static_cast<QObject*>(m_w.pane)})
        o->removeEventFilter(this);
    m_w.tree->removeListFilter(this);
    if (m_find)
        m_find->box()->removeEventFilter(this);
}

bool ViewerCommands::eventFilter(QObject* watched, QEvent* event)
{
    // Keys this viewer handles itself are claimed before window shortcuts
    // see them, then handled as they are pressed.
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        if (const unsigned scope = scopeOf(watched)) {
            if (type == QEvent::KeyPress)
                m_hunkEdgeAtPress = std::exchange(m_hunkEdge, 0);
            const int row = commandFor(static_cast<QKeyEvent*>(event), scope, type == QEvent::ShortcutOverride);
            if (row >= 0) {
                if (type == QEvent::ShortcutOverride)
                    event->accept();
                else
                    kActions[row].action(*this);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void ViewerCommands::focusFilter()
{
    if (!m_w.filter)
        return;
    m_w.filter->setFocus(Qt::ShortcutFocusReason);
    m_w.filter->selectAll();
}

void ViewerCommands::stepHunk(int dir)
{
    if (m_hunkEdgeAtPress == dir && m_w.pane->atHunkEdge(dir)) {
        m_hooks.stepFileAtHunk(dir);
        return;
    }
    if (m_w.pane->stepHunk(dir))
        m_hunkEdge = dir;
}

void ViewerCommands::setFindBar(ui::FindBar* bar)
{
    m_find = bar;
    bar->box()->installEventFilter(this);
}

void ViewerCommands::closeFind()
{
    m_find->close();
    m_w.pane->setFocus(Qt::OtherFocusReason);
}

void ViewerCommands::clearFilterOrFocusDiff()
{
    if (!m_w.filter->text().isEmpty())
        m_w.filter->clear();
    else
        m_w.pane->setFocus(Qt::OtherFocusReason);  // a hidden list cannot take keys
}

}  // namespace patch
