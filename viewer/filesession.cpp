#include "viewer/filesession.h"

#include "materialize/materializejob.h"
#include "viewer/rowcolouring.h"
#include "scan/scanjob.h"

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
    m_rowsJob.stop(0);
    m_rowsJob = WorkerHandle();
    m_colourJob.stop(0);
    m_colourJob = WorkerHandle();
}

bool FileSession::startScan(const QString& path)
{
    if (path.isEmpty())
        return false;
    m_path = path;
    m_scanJob.stop(0);
    m_scanJob = WorkerHandle::forReceiver(this);
    const WorkerHandle job = m_scanJob;
    // The file tree's index depends only on the scan result: the worker
    // builds it too, so the window does not wait for it on huge patches.
    auto tree = std::make_shared<PathTree>();
    m_prebuiltTree = tree;
    if (!m_scanJob.start([job, path, tree] {
            std::shared_ptr<ScanOutcome> result = runScan(path, job.cancelFlag());
            FileTotals totals;
            if (!result->failed && !result->cancelled && !job.cancelFlag()->load()) {
                tree->build(result.get());
                totals = totalsOf(*result);
            }
            job.post<FileSession>([result = std::move(result), totals](FileSession& session) {
                session.onScanResult(result, &totals);
            });
        })) {
        m_scanJob = WorkerHandle();
        m_prebuiltTree.reset();
        return false;
    }
    return true;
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
    if (m_outcome)
        return;  // the outcome is set once
    m_outcome = std::move(result);
    m_totals = totals ? *totals : totalsOf(*m_outcome);
    emit loaded();
}

int FileSession::firstFileToShow() const
{
    if (!m_outcome || m_outcome->files.isEmpty())
        return -1;
    for (int i = 0; i < m_outcome->files.size(); ++i) {
        const DiffFile& f = m_outcome->files.at(i);
        if (f.hunkCount > 0 || f.status != FileStatus::Unknown)
            return i;
    }
    return 0;
}

const DiffFile* FileSession::file(int index) const
{
    if (!m_outcome || index < 0 || index >= m_outcome->files.size())
        return nullptr;
    return &m_outcome->files.at(index);
}

const CommitInfo* FileSession::commit(int index) const
{
    if (!m_outcome || index < 0 || index >= m_outcome->commits.size())
        return nullptr;
    return &m_outcome->commits.at(index);
}

std::shared_ptr<PathTree> FileSession::takePathTree()
{
    std::shared_ptr<PathTree> tree = std::move(m_prebuiltTree);
    if (tree && tree->outcome() != m_outcome.get())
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
    m_requested = index;
    m_recentFiles.removeAll(index);
    m_recentFiles.append(index);
    evictRows();
    if (!needsRows(index)) {
        startColouring(index);
        return RowsRequest::Held;
    }
    if (m_path.isEmpty())
        return RowsRequest::NoPatch;
    m_rowsJob = WorkerHandle::forReceiver(this);
    const WorkerHandle worker = m_rowsJob;
    const MaterializeJob job = makeMaterializeJob(m_path, *m_outcome, index, m_generation);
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
    while (m_recentFiles.size() > kRecentFiles) {
        const int f = m_recentFiles.takeFirst();
        // Rows leave memory and are built again when asked for; a result
        // without rows keeps only what it says about the file.
        const auto it = m_rows.constFind(f);
        if (it != m_rows.constEnd() && !(*it)->rows.isEmpty())
            m_rows.erase(it);
        m_styles.remove(f);
        m_plain.remove(f);
    }
}

void FileSession::onRowsBuilt(int i, int gen, std::shared_ptr<const FileRows> rows)
{
    if (!rows)
        return;
    if (!m_outcome || gen != m_generation || i != m_requested || !file(i))
        return;
    m_rowsJob = WorkerHandle();
    if (!rows->encoding.isEmpty())
        m_encodings.insert(i, rows->encoding);
    m_rows.insert(i, std::move(rows));
    m_styles.remove(i);
    m_plain.remove(i);
    emit fileReady(i);
    startColouring(i);
}

void FileSession::startColouring(int index)
{
    // Only the file requested last is coloured, once for the rows held.
    if (index != m_requested || m_styles.contains(index) || m_plain.contains(index))
        return;
    const DiffFile* f = file(index);
    std::shared_ptr<const FileRows> rows = rowsFor(index);
    if (!f || !rows || rows->rows.isEmpty())
        return;
    m_colourJob = startRowColouring(this, std::move(rows), f->displayPath(), index, m_generation);
}

void FileSession::onRowsColoured(int i, int gen, std::shared_ptr<const RowStyles> styles)
{
    if (gen != m_generation || i != m_requested)
        return;
    m_colourJob = WorkerHandle();
    if (!styles || !styles->madeFor(rowsFor(i))) {
        m_plain.insert(i);
        return;
    }
    m_styles.insert(i, styles);
    emit stylesReady(i, std::move(styles));
}

}  // namespace patch
