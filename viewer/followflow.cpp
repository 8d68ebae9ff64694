/*
 * Runs the reload of a patch that changed on disk. The watch reports a settled change, the session
 * is asked to read the patch again, and its answer comes back either as `reloaded`, which swaps
 * the view, or as a failure, which only shows a notice. Whether the watch runs is decided in
 * applySetting alone, called at the start and whenever the setting may have changed.
 */
#include "viewer/followflow.h"

#include "filetree/filetree.h"
#include "header/commitcard.h"
#include "header/statsbar.h"
#include "scan/records.h"
#include "settings/settings.h"
#include "settings/settingswatch.h"
#include "viewer/filecombomodel.h"
#include "viewer/filesession.h"
#include "viewer/findbar.h"
#include "viewer/messagereader.h"

#include <QHash>

namespace patch {

// Say `previous` lists a.c, b.c, a.c and index 2 is asked for: that is a.c with one before it, so
// nth is 1. If `fresh` lists a.c, a.c, b.c, its second a.c is at 1 and the result is 2 -> 1. With
// only one a.c left there, index 2 gets no entry.
QHash<int, int> filesKeptByPath(const ScanOutcome& previous, const ScanOutcome& fresh, const QList<int>& indices)
{
    // Each asked-for file as (display path, how many before it had that
    // path), found again in one walk over each list.
    struct Wanted {
        int index;
        int nth;
    };
    QHash<QString, QList<Wanted>> wanted;
    // Indices out of range, such as -1 for no current file, are dropped here; one given twice just
    // writes the same entry twice.
    for (const int i : indices)
        if (i >= 0 && i < previous.files.size())
            wanted[previous.files.at(i).displayPath()].append({i, -1});
    if (wanted.isEmpty())
        return {};
    QHash<QString, int> seen;
    for (int i = 0; i < previous.files.size(); ++i) {
        const auto it = wanted.find(previous.files.at(i).displayPath());
        if (it == wanted.end())
            continue;
        int& count = seen[it.key()];
        // Taken before the count goes up, so the first file of a path has nth 0, as in the second
        // walk.
        for (Wanted& w : *it)
            if (w.index == i)
                w.nth = count;
        ++count;
    }
    QHash<int, int> kept;
    seen.clear();
    for (int i = 0; i < fresh.files.size(); ++i) {
        const auto it = wanted.constFind(fresh.files.at(i).displayPath());
        if (it == wanted.constEnd())
            continue;
        const int nth = seen[it.key()]++;
        for (const Wanted& w : *it)
            if (w.nth == nth)
                kept.insert(w.index, i);
    }
    return kept;
}

FollowFlow::FollowFlow(FileSession* session, MessageReader* reader, const ui::ViewerWidgets& ui, Hooks hooks,
                       QObject* parent)
    : QObject(parent), m_session(session), m_reader(reader), m_ui(ui), m_hooks(std::move(hooks))
{
    connect(&m_watch, &PatchWatch::settled, this, &FollowFlow::onSettled);
    connect(m_session, &FileSession::reloaded, this, &FollowFlow::onReloaded);
    connect(m_session, &FileSession::reloadFailed, this, [this](const QString& message) { refuse(message); });
}

void FollowFlow::start()
{
    if (m_started)
        return;
    // Keeps a second call from connecting the signals below twice.
    m_started = true;
    if (m_ui.statsBar)
        connect(m_ui.statsBar, &ui::StatsBar::followChangesToggled, this, [this](bool on) {
            Settings::instance().setFollowChanges(on);
            applySetting();
        });
    // The setting may also change in the file while the viewer runs.
    if (SettingsWatch* watch = Settings::instance().watch())
        connect(watch, &SettingsWatch::reread, this, &FollowFlow::applySetting);
    applySetting();
}

void FollowFlow::stop()
{
    m_watch.stop();
    disconnect(m_session, nullptr, this, nullptr);
    m_started = false;
}

// Can be called any number of times: it acts only when the wish and the watch's state differ.
// Following needs an outcome, since its stamp is what the file is compared with.
void FollowFlow::applySetting()
{
    const ScanOutcome* shown = m_session->outcome();
    const bool on = Settings::instance().followChanges() && shown;
    if (on && !m_watch.isFollowing())
        m_watch.follow(m_session->patchPath(), shown->stamp);  // a change made meanwhile counts at once
    else if (!on && m_watch.isFollowing()) {
        m_watch.stop();
        m_session->stopReload();  // a change already being read is not shown either
    }
}

void FollowFlow::onSettled()
{
    if (!Settings::instance().followChanges() || !m_session->outcome())
        return;
    // A refused start leaves the old view in place and only tells the user.
    if (!m_session->startReload())
        refuse(QStringLiteral("Unable to start the parse worker"));
}

void FollowFlow::refuse(const QString& reason)
{
    m_hooks.message(reason.isEmpty() ? QStringLiteral("Not reloaded.") : QStringLiteral("Not reloaded. ") + reason);
}

void FollowFlow::onReloaded(const ScanOutcome* previous)
{
    const ScanOutcome* fresh = m_session->outcome();
    if (!previous || !fresh)
        return;
    // What the user had, in the old outcome's terms (it is alive until
    // this returns).
    const int current = m_hooks.currentFile();
    QList<int> wanted = m_ui.diffPane ? m_ui.diffPane->filesWithFolds() : QList<int>();
    wanted.append(current);
    const QHash<int, int> kept = filesKeptByPath(*previous, *fresh, wanted);
    // Read now, because the pane is emptied further down.
    const ui::DiffPane::Place place = m_ui.diffPane ? m_ui.diffPane->place() : ui::DiffPane::Place();

    // Nothing keeps a pointer into the old outcome past this point.
    m_reader->stop();
    if (m_ui.commitCard)
        m_ui.commitCard->clearCommit();
    if (m_ui.findBar)
        m_ui.findBar->setPatch(m_session->patchPath(), nullptr, {});
    if (m_ui.fileTree)
        m_ui.fileTree->setSource(nullptr, nullptr);
    if (m_ui.fileCombo)
        fillFileCombo(m_ui.fileCombo, m_ui.fileComboModel, nullptr, {}, -1);
    if (m_ui.diffPane) {
        m_ui.diffPane->setFile(-1, nullptr);
        m_ui.diffPane->renumberFolds(kept);
    }

    if (afterOutcome)
        afterOutcome(*previous, *fresh);

    // A current file that is gone gives -1: the place is then not handed on, so it cannot be
    // applied to a different file. Otherwise the pane must have it before `showOutcome` selects
    // the file.
    const int select = kept.value(current, -1);
    if (select >= 0 && m_ui.diffPane)
        m_ui.diffPane->openNextFileAt(place);
    m_hooks.showOutcome(select);
    ++m_reloads;
    m_hooks.message(QStringLiteral("Reloaded"));
}

}  // namespace patch
