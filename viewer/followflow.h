#pragma once
// The viewer following its patch on disk: while the FollowChanges setting
// is on, a settled change of the file (viewer/patchwatch.h) scans it again
// in the background while the old view stays; the new outcome is then shown
// in its place, keeping the selected file (by display path), its row, the
// filter, the folds opened in files that kept their display path and the
// find query (searched again), with the notice "Reloaded". The host is told
// no new load state. A patch that cannot be read again, is empty or fails
// to scan leaves the old view as it was, with a notice saying why.
//
// Contract:
// - Lives on the GUI thread with the viewer; it holds the viewer's widgets
//   and session, which must outlive it or be cut from it first (`stop`).
// - The swap runs in the session's `reloaded`, while the old outcome is
//   still alive: every widget that points into it (the tree model, the
//   combo box, the commit card, the find bar, the diff pane's record) is
//   cut from it first and the message reader stopped, then the viewer
//   hands them the new one in `showOutcome`.
// - `afterOutcome`, when set, is called once the new outcome is in the
//   session and before anything shows it, with the old outcome and the new
//   one (what is worked out per outcome, such as marks kept per file, is
//   worked out there).

#include "diffview/diffpane.h"
#include "viewer/patchwatch.h"
#include "viewer/viewerwidgets.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

namespace patch {

class FileSession;
class MessageReader;
struct ScanOutcome;

class FollowFlow : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<int()> currentFile;
        // Shows the session's outcome as a first load does, selecting file
        // `select` (-1: the first to show), without telling the host.
        std::function<void(int select)> showOutcome;
        std::function<void(const QString&)> message;
    };

    FollowFlow(FileSession* session, MessageReader* reader, const ui::ViewerWidgets& ui, Hooks hooks,
               QObject* parent);

    // Follows the patch from the session's first outcome on, as the setting says.
    void start();
    void stop();
    // The viewer selected a file: where no event came, compare the stamp.
    void fileSelected() { m_watch.check(); }
    const PatchWatch& watch() const { return m_watch; }
    int reloads() const { return m_reloads; }

    std::function<void(const ScanOutcome& previous, const ScanOutcome& fresh)> afterOutcome;

private:
    void applySetting();
    void onSettled();
    void onReloaded(const ScanOutcome* previous);
    void refuse(const QString& reason);

    FileSession* m_session;
    MessageReader* m_reader;
    const ui::ViewerWidgets& m_ui;
    Hooks m_hooks;
    PatchWatch m_watch;
    bool m_started = false;
    int m_reloads = 0;
};

// For each of the `indices` of `previous`, the file of `fresh` that stands
// where it stood: the one with the same display path, the same in number
// among the files of that path (a series lists a path once per commit that
// changed it). Files without one have no entry.
QHash<int, int> filesKeptByPath(const ScanOutcome& previous, const ScanOutcome& fresh, const QList<int>& indices);

}  // namespace patch
