#include "viewer/filesession.h"

#include "materialize/materializejob.h"
#include "viewer/rowcolouring.h"
#include "scan/scanjob.h"

#include <utility>

namespace patch {

FileSession::FileSession(QObject* parent) : QObject(parent) {}

FileSession::~FileSession()
{
    stop();
}

void FileSession::stop()
{
    // A running job ends on its own and delivers nothing.
    m_scanJob.stop(0);
    m_scanJob = WorkerHandle();
    stopReload();
    m_rowsJob.stop(0);
    m_rowsJob = WorkerHandle();
    m_colourJob.stop(0);
    m_colourJob = WorkerHandle();
}

WorkerHandle FileSession::startScanJob(
    void (FileSession::*deliver)(std::shared_ptr<ScanOutcome>, std::shared_ptr<PathTree>, const FileTotals&))
{
    WorkerHandle job = WorkerHandle::forReceiver(this);
    const QString path = m_path;
    // The file tree's index depends only on the scan result: the worker
    // builds it too, so the window does not wait for it on huge patches.
    if (!job.start([job, path, deliver] {
            std::shared_ptr<ScanOutcome> result = runScan(path, job.cancelFlag());
            auto tree = std::make_shared<PathTree>();
            FileTotals totals;
            if (!result->failed && !result->cancelled && !job.cancelFlag()->load()) {
                tree->build(result.get());
                totals = totalsOf(*result);
            }
            job.post<FileSession>(
                [result = std::move(result), tree = std::move(tree), totals, deliver](FileSession& session) {
                    (session.*deliver)(result, tree, totals);
                });
        }))
        return WorkerHandle();
    return job;
}

bool FileSession::startScan(const QString& path)
{
    if (path.isEmpty())
        return false;
    m_path = path;
    m_scanJob.stop(0);
    m_scanJob = startScanJob(&FileSession::onFirstScan);
    return !m_scanJob.isEmpty();
}

bool FileSession::startReload()
{
    if (!m_state.outcome || m_path.isEmpty())
        return false;
    m_reloadJob.stop(0);
    m_reloadJob = startScanJob(&FileSession::onReloadResult);
    return !m_reloadJob.isEmpty();
}

void FileSession::stopReload()
{
    m_reloadJob.stop(0);
    m_reloadJob = WorkerHandle();
}

void FileSession::onFirstScan(std::shared_ptr<ScanOutcome> result, std::shared_ptr<PathTree> tree,
                              const FileTotals& totals)
{
    if (result && !result->failed && !result->cancelled)
        m_state.prebuiltTree = std::move(tree);
    onScanResult(std::move(result), &totals);
}

void FileSession::onScanResult(std::shared_ptr<ScanOutcome> result, const FileTotals* totals)
{
    if (!result || result->cancelled)
        return;
    // This worker is done; a later request may start another.
    m_scanJob = WorkerHandle();
    if (result->failed) {
        emit failed(result->message);
        return;
    }
    if (m_state.outcome)
        return;  // the outcome is set once
    m_state.outcome = std::move(result);
    m_state.totals = totals ? *totals : totalsOf(*m_state.outcome);
    emit loaded();
}

void FileSession::onReloadResult(std::shared_ptr<ScanOutcome> result, std::shared_ptr<PathTree> tree,
                                 const FileTotals& totals)
{
    if (!result || result->cancelled)
        return;
    m_reloadJob = WorkerHandle();
    if (result->failed) {
        emit reloadFailed(result->message);
        return;
    }
    // The rows and colouring jobs read for the old outcome: stopped, and
    // their generation passed, so nothing they built is taken for the new one.
    ++m_generation;
    m_rowsJob.stop(0);
    m_rowsJob = WorkerHandle();
    m_colourJob.stop(0);
    m_colourJob = WorkerHandle();
    LoadedPatch next;
    next.outcome = std::move(result);
    next.prebuiltTree = std::move(tree);
    next.totals = totals;
    // The old state lives until every holder has moved to the new one.
    LoadedPatch old = std::exchange(m_state, std::move(next));
    emit reloaded(old.outcome.get());
    letGo(std::move(old));
}

void FileSession::letGo(LoadedPatch&& state)
{
    // Nothing on this thread points into `state` any more. Freeing the
    // records of a million files takes tens of milliseconds: they are freed
    // on a thread of their own, which is their last holder (what a job
    // captured is destroyed on its thread); here only if none can start.
    auto doomed = std::make_shared<LoadedPatch>(std::move(state));
    WorkerHandle reaper = WorkerHandle::forReceiver(nullptr);
    reaper.start([doomed = std::move(doomed)] {});
    reaper.stop(0);
}

int FileSession::firstFileToShow() const
{
    if (!m_state.outcome || m_state.outcome->files.isEmpty())
        return -1;
    for (int i = 0; i < m_state.outcome->files.size(); ++i) {
        const DiffFile& f = m_state.outcome->files.at(i);
        if (f.hunkCount > 0 || f.status != FileStatus::Unknown)
            return i;
    }
    return 0;
}

const DiffFile* FileSession::file(int index) const
{
    if (!m_state.outcome || index < 0 || index >= m_state.outcome->files.size())
        return nullptr;
    return &m_state.outcome->files.at(index);
}

const CommitInfo* FileSession::commit(int index) const
{
    if (!m_state.outcome || index < 0 || index >= m_state.outcome->commits.size())
        return nullptr;
    return &m_state.outcome->commits.at(index);
}

std::shared_ptr<PathTree> FileSession::takePathTree()
{
    std::shared_ptr<PathTree> tree = std::move(m_state.prebuiltTree);
    if (tree && tree->outcome() != m_state.outcome.get())
        tree.reset();
    return tree;
}

bool FileSession::needsRows(int index) const
{
    const DiffFile* f = file(index);
    return f && patch::needsRows(*f, rowsFor(index).get());
}

FileSession::RowsRequest FileSession::requestRows(int index)
{
    ++m_generation;
    m_rowsJob.stop(0);
    m_rowsJob = WorkerHandle();
    m_colourJob.stop(0);
    m_colourJob = WorkerHandle();
    m_state.requested = index;
    m_state.recentFiles.removeAll(index);
    m_state.recentFiles.append(index);
    evictRows();
    if (!needsRows(index)) {
        startColouring(index);
        return RowsRequest::Held;
    }
    if (m_path.isEmpty())
        return RowsRequest::NoPatch;
    m_rowsJob = WorkerHandle::forReceiver(this);
    const WorkerHandle worker = m_rowsJob;
    const MaterializeJob job = makeMaterializeJob(m_path, *m_state.outcome, index, m_generation);
    if (!m_rowsJob.start([worker, job] {
            std::shared_ptr<const FileRows> rows = runMaterialize(job, worker.cancelFlag());
            worker.post<FileSession>([rows = std::move(rows), job](FileSession& session) {
                session.onRowsBuilt(job.fileIndex, job.generation, rows);
            });
        })) {
        m_rowsJob = WorkerHandle();
        return RowsRequest::NotStarted;
    }
    return RowsRequest::Started;
}

void FileSession::evictRows()
{
    // The file requested last stands at the end and is never let go here.
    while (m_state.recentFiles.size() > kRecentFiles) {
        const int f = m_state.recentFiles.takeFirst();
        // Rows leave memory and are built again when asked for; a result
        // without rows keeps only what it says about the file.
        const auto it = m_state.rows.constFind(f);
        if (it != m_state.rows.constEnd() && !(*it)->rows.isEmpty())
            m_state.rows.erase(it);
        m_state.styles.remove(f);
        m_state.plain.remove(f);
        m_state.inViewOnly.remove(f);
    }
}

void FileSession::onRowsBuilt(int i, int gen, std::shared_ptr<const FileRows> rows)
{
    if (!rows)
        return;
    if (!m_state.outcome || gen != m_generation || i != m_state.requested || !file(i))
        return;
    m_rowsJob = WorkerHandle();
    if (!rows->encoding.isEmpty())
        m_state.encodings.insert(i, rows->encoding);
    m_state.rows.insert(i, std::move(rows));
    m_state.styles.remove(i);
    m_state.plain.remove(i);
    m_state.inViewOnly.remove(i);
    emit fileReady(i);
    startColouring(i);
}

void FileSession::startColouring(int index)
{
    // Only the file requested last is coloured, once for the rows held.
    if (index != m_state.requested || m_state.plain.contains(index)
        || (m_state.styles.contains(index) && !m_state.inViewOnly.contains(index)))
        return;
    const DiffFile* f = file(index);
    std::shared_ptr<const FileRows> rows = rowsFor(index);
    if (!f || !rows || rows->rows.isEmpty())
        return;
    const HunksInView inView = m_hunksInView ? m_hunksInView(index) : HunksInView();
    m_colourJob = startRowColouring(this, std::move(rows), f->displayPath(), index, m_generation, inView);
}

void FileSession::onRowsColoured(int i, int gen, std::shared_ptr<const RowStyles> styles)
{
    if (gen != m_generation || i != m_state.requested)
        return;
    m_colourJob = WorkerHandle();
    const bool shownInView = m_state.inViewOnly.remove(i);
    if (!styles || !styles->madeFor(rowsFor(i))) {
        m_state.plain.insert(i);
        // The hunks in view were shown coloured: the file goes plain.
        if (shownInView && m_state.styles.remove(i))
            emit stylesReady(i, nullptr);
        return;
    }
    m_state.styles.insert(i, styles);
    emit stylesReady(i, std::move(styles));
}

void FileSession::onRowsColouredInView(int i, int gen, std::shared_ptr<const RowStyles> styles)
{
    if (gen != m_generation || i != m_state.requested || !styles || !styles->madeFor(rowsFor(i)))
        return;
    m_state.styles.insert(i, styles);
    m_state.inViewOnly.insert(i);
    emit stylesReady(i, std::move(styles));
}

}  // namespace patch
