#pragma once
// The job that builds one file's rows on a worker thread: it reopens the
// patch, checks that it is the one that was scanned and re-reads the file's
// byte range; rows are kept only when the patch was not written while they
// were read and their lines have the scan's content digest. A pure function
// of what it captured: whoever runs it hands the result on.

#include "materialize/filerows.h"
#include "platform/filestamp.h"
#include "scan/records.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

namespace patch {

// Everything the job needs, captured by value when the file is requested.
struct MaterializeJob {
    QString patchPath;
    int fileIndex = -1;
    int generation = 0;
    std::int64_t sectionStart = 0;
    std::int64_t sectionEnd = 0;
    // The patch as the scan opened it, and the file's content digest.
    platform::FileStamp scanned;
    std::uint64_t contentDigest = 0;
    bool noTextChanges = false;
    bool lineEndingOnly = false;
    bool whitespaceOnly = false;
    // The mail part the section lies in: its decoding, its declared charset.
    MimePart part;
    bool coloured = false;  // the patch's lines carry colour sequences
};

// A job for file `fileIndex` of `outcome` (which must hold it).
MaterializeJob makeMaterializeJob(const QString& patchPath, const ScanOutcome& outcome, int fileIndex, int generation);

// The job's work: always returns rows, with a note and parseFailed when
// they could not be built (kFileChangedMessage when the patch is not the
// one scanned, before or after reading). `cancelFlag` may be null.
std::shared_ptr<FileRows> runMaterialize(const MaterializeJob& job, const std::atomic<bool>* cancelFlag);

}  // namespace patch
