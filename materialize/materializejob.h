#pragma once
// The job that builds one file's rows on a worker thread: it reopens the
// patch, checks that it is the one that was scanned, re-reads the file's
// byte range and posts a fresh DiffFile back to the viewer.

#include "scan/records.h"
#include "worker/workerhandle.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

namespace patch {

// Everything the job needs, captured by value when the file is requested.
struct MaterializeJob {
    WorkerHandle worker;
    QString patchPath;
    int fileIndex = -1;
    int generation = 0;
    std::int64_t sectionStart = 0;
    std::int64_t sectionEnd = 0;
    std::int64_t patchSize = 0;
    std::int64_t patchModifiedMs = 0;
    bool noTextChanges = false;
    bool lineEndingOnly = false;
    bool whitespaceOnly = false;
};

// A job for file `fileIndex` of `outcome` (which must hold it).
MaterializeJob makeMaterializeJob(const WorkerHandle& worker, const QString& patchPath, const ScanOutcome& outcome,
                                  int fileIndex, int generation);

// The job's work: always returns a file, with a note and parseFailed when
// it could not be built. `cancelFlag` may be null.
std::shared_ptr<DiffFile> runMaterialize(const MaterializeJob& job, const std::atomic<bool>* cancelFlag);

// The body a worker thread runs: the work above, then the post.
void runMaterializeJob(const MaterializeJob& job);

}  // namespace patch
