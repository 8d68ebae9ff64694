#pragma once
// The viewer's keyboard commands as one table of actions, and the object
// that walks it: the window shortcuts it makes and the event filter it puts
// on the diff pane, its list, the file tree's list and the filter box.
//
// Contract: GUI thread only. The widgets handed in outlive the object or
// `uninstall` runs before they go; the hooks are called only from a key
// press or a shortcut, never from the constructor.

#include "viewer/commandkeys.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QShortcut;
class QWidget;

namespace patch::ui {
class DiffPane;
class FileTree;
class FindBar;
}  // namespace patch::ui

namespace patch {

class ViewerCommands : public QObject {
    Q_OBJECT
public:
    // Where the keys come from; `window` carries the window shortcuts.
    struct Widgets {
        QWidget* window = nullptr;
        ui::DiffPane* pane = nullptr;
        ui::FileTree* tree = nullptr;
        QLineEdit* filter = nullptr;
    };
    // The viewer's own moves the rows call.
    struct Hooks {
        std::function<void()> toggleMode;
        std::function<void()> textView;
        std::function<void(int)> stepFile;  // -1: previous file, +1: next
        // The filter box's keys: the first file the filter keeps opens
        // with the focus in the diff; the focus moves to the files' list
        // (the tree, or the file box in the compact layout).
        std::function<void()> openFirstMatch;
        std::function<void()> focusFiles;
        // The next (dir > 0) or previous file, opened on its first hunk
        // (its last hunk going backwards).
        std::function<void(int)> stepFileAtHunk;
        // The next (dir > 0) or previous match of the find bar's search.
        std::function<void(int)> stepFind;
        // Opens the find bar, making it the first time (setFindBar).
        std::function<void()> openFind;
        // Marks the shown file viewed or not; goes to the next file not viewed.
        std::function<void()> toggleViewed;
        std::function<void()> nextUnviewed;
    };

    ViewerCommands(const Widgets& widgets, Hooks hooks, QObject* parent = nullptr);

    // Parses the key lists, makes the window shortcuts and puts the event
    // filter on the widgets; from then on each reading of the settings
    // file parses the lists and makes the shortcuts again, in the next
    // turn of the event loop.
    void install();
    // Takes the event filter off again (the widgets are about to go).
    void uninstall();
    // The find bar once it is made; its box is the find scope.
    void setFindBar(ui::FindBar* bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A row names its command, the scopes it serves, whether it claims its
    // key from the window shortcuts, its guard (null: always) and its
    // action. The rows are walked in order; the first whose scope and key
    // match and whose guard holds takes the key. A row that passes the key
    // on hands it to the widget unchanged when its guard fails; other rows
    // let the walk go on. So one key may serve commands of several scopes,
    // and in one scope the earlier row wins.
    struct Action {
        const Command* command;
        unsigned scopes;  // CommandScope bits
        KeyClaim claim;
        bool (*guard)(const ViewerCommands&);
        void (*action)(ViewerCommands&);
        bool passWhenGuardFails;
    };
    static const Action kActions[];

    // The keys of row `row`, parsed once per reading of the settings.
    const QList<QKeySequence>& keysOf(int row) const { return m_keys.at(row); }
    // Parses every row's key list and makes the window shortcuts from them.
    void rereadKeys();
    // The scope a key sent to `watched` is pressed in; 0: none of the table's.
    unsigned scopeOf(const QObject* watched) const;
    // The row taking the key, or -1; `claiming`: the walk before the key is
    // pressed, which asks about claims instead of running anything.
    int commandFor(const QKeyEvent* key, unsigned scope, bool claiming) const;
    void focusFilter();
    void clearFilterOrFocusDiff();
    void closeFind();
    // A hunk step; pressed again right after the notice at the file's last
    // (first) hunk, it goes on into the next (previous) file.
    void stepHunk(int dir);

    Widgets m_w;
    QPointer<ui::FindBar> m_find;
    Hooks m_hooks;
    QList<QList<QKeySequence>> m_keys;  // one list per row of kActions
    QList<QPointer<QShortcut>> m_windowShortcuts;
    // The direction of a hunk step that ended with the notice at the edge
    // of the file, while no other key has been pressed since; else 0. The
    // press being handled sees it as it was before the press.
    int m_hunkEdge = 0;
    int m_hunkEdgeAtPress = 0;
};

}  // namespace patch
