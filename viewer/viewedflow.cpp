/*
 * Keeps one viewed flag per file of the loaded patch and brings the tree, the stats bar and the
 * store in line with it. A load seeds the flags from those shown before, then a worker reads the
 * store and onRead merges the result. A toggle changes its flag at once and queues a mark in
 * m_pending; startWrite moves the queue to m_inFlight and a worker, and onWritten starts the next
 * write if more has gathered. The widgets have to be served before a load for its marks to show.
 */
#include "viewer/viewedflow.h"

#include "document/pathtree.h"
#include "filetree/filetree.h"
#include "header/statsbar.h"
#include "marks/storefile.h"
#include "marks/viewedmarks.h"

#include <QDateTime>

#include <utility>

namespace patch {

namespace {

QString g_storePathForTesting;

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

ViewedFlow::ViewedFlow(QObject* parent) : QObject(parent) {}

ViewedFlow::~ViewedFlow()
{
    // Hands toggles still queued to a last write.
    stop();
}

QString ViewedFlow::storePath()
{
    return g_storePathForTesting.isEmpty() ? viewedStorePath() : g_storePathForTesting;
}

void ViewedFlow::setStorePathForTesting(const QString& path)
{
    g_storePathForTesting = path;
}

void ViewedFlow::serve(ui::FileTree* tree, ui::StatsBar* bar, std::function<void(int)> select,
                       std::function<void(const QString&)> notice)
{
    m_tree = tree;
    m_bar = bar;
    m_select = std::move(select);
    m_notice = std::move(notice);
}

void ViewedFlow::load(const QString& patchPath, std::shared_ptr<const ScanOutcome> outcome, const PathTree& tree)
{
    // The old read goes first: its flags are numbered by the old outcome's files, and onRead could
    // tell them apart only by a differing count.
    m_read.stop(0);
    m_read = WorkerHandle();
    // The patch loaded again: the marks shown carry over to the files of
    // the new outcome that kept their path and change until the store's
    // arrive; those toggled here and not yet written stay as they are then.
    std::vector<ViewedMark> shown;
    // Must run before the two members are replaced below, as it compares with the old path and
    // reads the old files. For another path `shown` stays empty.
    if (m_outcome && patchPath == m_patchPath)
        for (size_t i = 0; i < m_viewed.size(); ++i)
            if (m_viewed[i])
                shown.push_back(markOf(m_outcome->files.at(qsizetype(i)), *m_outcome, true, 0));
    m_patchPath = patchPath;
    m_outcome = std::move(outcome);
    const size_t files = m_outcome ? size_t(m_outcome->files.size()) : 0;
    m_viewed = m_outcome ? filesNamed(shown, *m_outcome) : std::vector<char>();
    // The read may reach the store before the write under way does, so the toggles of that write
    // are protected as well as the queued ones.
    std::vector<ViewedMark> unwritten = m_inFlight;
    unwritten.insert(unwritten.end(), m_pending.begin(), m_pending.end());
    m_toggledWhileReading = m_outcome ? filesNamed(unwritten, *m_outcome) : std::vector<char>();
    m_counted.assign(files, 0);
    m_files = 0;
    m_viewedCount = 0;
    for (size_t i = 0; i < files; ++i) {
        // Each entry is 0 or 1 and is summed as such: of three files, the second without a row and
        // the first two viewed, m_files becomes 2 and m_viewedCount 1.
        m_counted[i] = tree.nodeForFile(int(i)) >= 0;
        m_files += m_counted[i];
        m_viewedCount += m_counted[i] && m_viewed[i];
    }
    // The tree gets the vector's address; later changes are made in place and announced with
    // viewedChanged.
    if (m_tree)
        m_tree->setViewed(&m_viewed);
    showCount();
    if (!m_outcome || patchPath.isEmpty())
        return;
    m_read = WorkerHandle::forReceiver(this);
    const WorkerHandle worker = m_read;
    const QString store = storePath();
    // Shared ownership keeps the outcome alive for the worker even if another load replaces
    // m_outcome.
    const std::shared_ptr<const ScanOutcome> scan = m_outcome;
    if (!m_read.start([worker, store, patchPath, scan] {
            ViewedMarks marks = readViewedMarks(store, viewedPatchKey(patchPath), *scan, now());
            worker.post<ViewedFlow>(
                [viewed = std::move(marks.viewed)](ViewedFlow& flow) { flow.onRead(viewed); });
        }))
        m_read = WorkerHandle();
}

void ViewedFlow::onRead(const std::vector<char>& viewed)
{
    m_read = WorkerHandle();
    if (viewed.size() != m_viewed.size())
        return;
    // A toggle made while the store was read is the user's latest word.
    for (size_t i = 0; i < viewed.size(); ++i)
        if (!m_toggledWhileReading[i])
            m_viewed[i] = viewed[i] ? 1 : 0;
    m_viewedCount = 0;
    for (size_t i = 0; i < m_viewed.size(); ++i)
        m_viewedCount += m_viewed[i] && m_counted[i];
    // No single file is named, since any flag may have changed.
    if (m_tree)
        m_tree->viewedChanged(-1);
    showCount();
    emit marksRead();
}

void ViewedFlow::stop()
{
    m_read.stop(0);
    m_read = WorkerHandle();
    // A write under way ends all the same; what it would report goes.
    m_write.stop(0);
    m_write = WorkerHandle();
    m_inFlight.clear();
    // The last write posts nothing back and holds copies of what it saves, so it needs nothing
    // from the flow once started.
    if (!m_pending.empty()) {
        const QString store = storePath();
        const QString key = m_patchPath;
        WorkerHandle last = WorkerHandle::forReceiver(this);
        std::vector<ViewedMark> changes = std::exchange(m_pending, {});
        last.start([store, key, changes] { saveViewedChanges(store, viewedPatchKey(key), changes, now()); });
        last.stop(0);
    }
}

bool ViewedFlow::isViewed(int file) const
{
    // A file of -1, meaning none selected, counts as not viewed.
    return file >= 0 && size_t(file) < m_viewed.size() && m_viewed[size_t(file)];
}

void ViewedFlow::toggle(int file)
{
    if (!m_outcome || file < 0 || size_t(file) >= m_viewed.size())
        return;
    const size_t i = size_t(file);
    m_viewed[i] = m_viewed[i] ? 0 : 1;
    // onRead leaves flags noted here alone; with no read running there is nothing to guard
    // against.
    if (!m_read.isEmpty())
        m_toggledWhileReading[i] = 1;
    // A file without a row can be toggled and stored, but does not move the count.
    if (m_counted[i])
        m_viewedCount += m_viewed[i] ? 1 : -1;
    m_pending.push_back(markOf(m_outcome->files.at(file), *m_outcome, m_viewed[i], now()));
    if (m_tree)
        m_tree->viewedChanged(file);
    showCount();
    // With a write running the mark just waits in m_pending, and onWritten picks it up.
    if (m_write.isEmpty())
        startWrite();
}

void ViewedFlow::stepToUnviewed(const QList<int>& kept, int current)
{
    const int next = nextUnviewedFile(kept, current, m_viewed);
    if (next >= 0) {
        if (m_select)
            m_select(next);
    } else if (m_notice) {
        // If `current` is kept but not viewed, it is itself the one left: with files 0 and 2 kept,
        // only 2 unviewed and 2 current, the notice says no other file is left.
        m_notice(isViewed(current) || !kept.contains(current) ? QStringLiteral("Every file is viewed")
                                                              : QStringLiteral("No other file left to view"));
    }
}

void ViewedFlow::startWrite()
{
    if (m_pending.empty())
        return;
    m_write = WorkerHandle::forReceiver(this);
    const WorkerHandle worker = m_write;
    const QString store = storePath();
    const QString patchPath = m_patchPath;
    std::vector<ViewedMark> changes = std::exchange(m_pending, {});
    // Remembered so that a load during the write can still protect these toggles.
    m_inFlight = changes;
    if (!m_write.start([worker, store, patchPath, changes] {
            const bool ok = saveViewedChanges(store, viewedPatchKey(patchPath), changes, now());
            worker.post<ViewedFlow>([ok, changes](ViewedFlow& flow) { flow.onWritten(ok, changes); });
        })) {
        // No worker started, so the toggles go back into the queue, which is still empty here, and
        // wait for the next toggle or stop.
        m_write = WorkerHandle();
        m_inFlight.clear();
        m_pending = std::move(changes);
        emit written(false);
    }
}

void ViewedFlow::onWritten(bool ok, std::vector<ViewedMark> changes)
{
    m_write = WorkerHandle();
    m_inFlight.clear();
    if (!ok) {
        // Kept for the next write, before the toggles made since: merging
        // keeps the later of two toggles of a file whatever their order.
        changes.insert(changes.end(), m_pending.begin(), m_pending.end());
        m_pending = std::move(changes);
        // Not retried at once, or a store that cannot be written would be tried without end.
        emit written(false);
        return;
    }
    emit written(true);
    // Takes the toggles made during the write that just ended; with none it returns.
    startWrite();
}

void ViewedFlow::showCount()
{
    if (m_bar)
        m_bar->setViewed(m_viewedCount, m_files);
}

}  // namespace patch
