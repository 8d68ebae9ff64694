#pragma once
// The load of one patch, apart from the widgets that show it: the scan job
// and its outcome, the job that builds the selected file's rows, the request
// generation that tells a current result from a superseded one, and the rows
// of the few files requested last. Lives on the GUI thread; the jobs see only
// what they captured and hand their results back through their worker.
//
// Reloading: an outcome, once set, is never changed. A reload scans the
// patch again on a worker of its own while everything shown stays; its
// outcome comes in as a new `LoadedPatch` (outcome, tree, totals, no rows)
// that replaces the old one whole, on the GUI thread, in one step.
// Contract: the old outcome is still alive while `reloaded` is emitted and
// is released when the signal returns; whoever holds a pointer into it
// (the tree model, the find bar, the commit card, the diff pane's record)
// must move to the new one in a slot of `reloaded`. The rows held, the rows
// job and its generation belong to the old outcome and go with it: a rows
// result of the old outcome is never taken for the new one.

#include "document/pathtree.h"
#include "document/totals.h"
#include "materialize/filerows.h"
#include "materialize/rowstyles.h"
#include "syntax/colouring.h"
#include "scan/records.h"
#include "worker/workerhandle.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace patch {

class FileSession : public QObject {
    Q_OBJECT
public:
    // Rows of this many files stay in memory.
    static constexpr int kRecentFiles = 3;

    enum class RowsRequest {
        Held,         // nothing to build, or the rows are in memory already
        NoPatch,      // no patch path to read them from
        Started,      // the rows job runs; fileReady follows
        NotStarted,   // no worker could be started
    };

    explicit FileSession(QObject* parent = nullptr);
    ~FileSession() override;

    // Starts scanning `path`; false when there is no path or no worker could
    // start (nothing is emitted then).
    bool startScan(const QString& path);
    // Asks for the rows of file `index`, superseding every earlier request.
    RowsRequest requestRows(int index);
    // Scans the patch again in the background, superseding a reload still
    // running; the outcome shown stays until `reloaded`, or stays for good
    // when the scan fails (`reloadFailed`; an empty file is refused). False
    // when there is no outcome yet or no worker could start.
    bool startReload();
    bool isReloading() const { return !m_reloadJob.isEmpty(); }
    // Stops the reload running, if any; it delivers nothing afterwards.
    void stopReload();
    // Stops the jobs; none delivers afterwards.
    void stop();

    // The jobs' results, on the GUI thread.
    // `totals` as the worker added them up; null: added up here.
    void onScanResult(std::shared_ptr<ScanOutcome> result, const FileTotals* totals = nullptr);
    void onRowsBuilt(int fileIndex, int generation, std::shared_ptr<const FileRows> rows);
    // `styles` null: the file stays plain (no known language, or its
    // colouring took too long).
    void onRowsColoured(int fileIndex, int generation, std::shared_ptr<const RowStyles> styles);
    // The first of two deliveries: only the hunks in view coloured. Shown
    // and held until the whole comes; a pass stopped before it leaves the
    // file to be coloured again when it is requested again.
    void onRowsColouredInView(int fileIndex, int generation, std::shared_ptr<const RowStyles> styles);
    // Asked, as a colouring pass starts, which hunks of file `index` are
    // in view (they are coloured first); unset: the first hunk.
    void setHunksInView(std::function<HunksInView(int index)> inView) { m_hunksInView = std::move(inView); }
    void onReloadResult(std::shared_ptr<ScanOutcome> result, std::shared_ptr<PathTree> tree,
                        const FileTotals& totals);

    const ScanOutcome* outcome() const { return m_state.outcome.get(); }
    // The same, shared with a job that reads it on a worker.
    std::shared_ptr<const ScanOutcome> sharedOutcome() const { return m_state.outcome; }
    const DiffFile* file(int index) const;
    // Commit `index` of the outcome (a file's `commitIndex`, a commit row's
    // index), or null: no outcome or out of range.
    const CommitInfo* commit(int index) const;
    // The file shown first: the first with hunks or a known status, else the
    // first of all; -1: no outcome or no files.
    int firstFileToShow() const;
    // The path tree the scan's worker built for the outcome, once.
    std::shared_ptr<PathTree> takePathTree();
    // The totals over the outcome's files, added up on the scan's worker.
    const FileTotals& totals() const { return m_state.totals; }
    // The rows held for file `index`, or null.
    std::shared_ptr<const FileRows> rowsFor(int index) const { return m_state.rows.value(index); }
    // The file has rows to build and none are held.
    bool needsRows(int index) const;
    // The encoding its rows were last built with; kept after they are let go.
    QString encodingOf(int index) const { return m_state.encodings.value(index); }
    const QString& patchPath() const { return m_path; }
    const QList<int>& recentFiles() const { return m_state.recentFiles; }
    int generation() const { return m_generation; }
    bool hasScanJob() const { return !m_scanJob.isEmpty(); }
    bool hasRowsJob() const { return !m_rowsJob.isEmpty(); }
    // The syntax colours held for file `index`, made for the rows held for
    // it, or null.
    std::shared_ptr<const RowStyles> stylesFor(int index) const { return m_state.styles.value(index); }
    bool hasColourJob() const { return !m_colourJob.isEmpty(); }
    // The task of the current colouring pass, as rowsTask.
    std::weak_ptr<const TaskState> colourTask() const { return m_colourJob.state(); }
    // The task of the current rows job, empty when there is none. It lives
    // until the job's thread has let go of it and the delivery it queued,
    // if any, has run or been dropped: the end a test of a stopped job
    // waits for.
    std::weak_ptr<const TaskState> rowsTask() const { return m_rowsJob.state(); }
    // The same for the scan job.
    std::weak_ptr<const TaskState> scanTask() const { return m_scanJob.state(); }
    // The same for the reload's scan.
    std::weak_ptr<const TaskState> reloadTask() const { return m_reloadJob.state(); }

signals:
    void loaded();
    // The scan failed; `message` says why (may be empty).
    void failed(const QString& message);
    // The rows of the file last requested have arrived.
    void fileReady(int index);
    // The syntax colours of the rows of file `index` last shown by
    // fileReady (or held) have arrived; `styles` is made for those rows. A
    // large file has two: its hunks in view coloured, then the whole. Null
    // after the first: the whole took too long, and the file goes plain.
    void stylesReady(int index, std::shared_ptr<const RowStyles> styles);
    // A reload's outcome has replaced `previous`, which is still alive
    // during the signal (see above).
    void reloaded(const patch::ScanOutcome* previous);
    // A reload's scan failed (`message` says why); the old outcome stays.
    void reloadFailed(const QString& message);

private:
    // Everything that belongs to one outcome; replaced whole by a reload.
    struct LoadedPatch {
        std::shared_ptr<ScanOutcome> outcome;
        std::shared_ptr<PathTree> prebuiltTree;  // built by the scan's worker
        FileTotals totals;
        int requested = -1;        // the file of the current request
        QList<int> recentFiles;    // least recently requested first
        QHash<int, std::shared_ptr<const FileRows>> rows;
        QHash<int, QString> encodings;
        // Kept with the rows they were made for, and let go with them.
        QHash<int, std::shared_ptr<const RowStyles>> styles;
        QSet<int> plain;  // held rows that stay plain
        QSet<int> inViewOnly;  // held styles with only the hunks in view coloured
    };

    void evictRows();
    // After the rows of the file requested last are shown: the second pass,
    // which colours them on a worker of its own (viewer/rowcolouring).
    void startColouring(int index);
    // Frees an outcome's state off the GUI thread.
    static void letGo(LoadedPatch&& state);
    // Starts a scan job that hands its outcome, tree and totals to `deliver`.
    WorkerHandle startScanJob(void (FileSession::*deliver)(std::shared_ptr<ScanOutcome>,
                                                          std::shared_ptr<PathTree>, const FileTotals&));
    void onFirstScan(std::shared_ptr<ScanOutcome> result, std::shared_ptr<PathTree> tree, const FileTotals& totals);

    QString m_path;
    LoadedPatch m_state;
    WorkerHandle m_scanJob;
    WorkerHandle m_reloadJob;
    WorkerHandle m_rowsJob;
    WorkerHandle m_colourJob;
    int m_generation = 0;
    std::function<HunksInView(int index)> m_hunksInView;
};

}  // namespace patch
