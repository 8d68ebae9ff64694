#pragma once
// The search of a whole patch on a worker: every file section is read again
// (the sections shared out over threads), its hunk lines found as the rows
// job finds them and their texts (context, removed and added, without the
// sign) searched with a FindQuery; the commit messages the scan keeps are
// searched too. No file's rows are built.
//
// Contract:
// - runFind is a pure function of the job it is given; it calls `sink` on
//   the job's threads, one call at a time, with batches as files finish,
//   and once more with `last` set at the end (not when cancelled). Whoever
//   runs it on a WorkerHandle posts each batch (post delivers nothing once
//   the task is stopped, so a stopped search delivers nothing after stop()).
// - A match is (file, hunk, row, start, length): `row` is the index of the
//   row in the file's rows as the rows job numbers them, `hunk` its hunk's
//   index, start and length in units of the row's text. A commit message's
//   match has file -1, its commit's index and row -1; its start is in the
//   text commitMessageText gives.
// - Each file with matches or a change, and each message with matches,
//   comes in one batch only, its kept matches side by side there: a
//   receiver may keep a file's matches as a stretch of that batch's list.
// - At most kMaxKeptMatches matches are kept over the whole search; past
//   it matches are still counted (total and per file) and `overBound` is
//   set, which the bar shows as "1,000,000+".
// - A section whose lines are not those the scan read (the patch's stamp
//   changed, or its lines fold to another content digest) delivers no
//   matches: its file comes in `changedFiles`, for "This file changed
//   after it was scanned.". A section the rows job would refuse (a hunk
//   against its counts) delivers none either. Hunk headers and binary
//   sections are never searched.

#include "platform/filestamp.h"
#include "scan/records.h"
#include "search/findquery.h"
#include "worker/workerhandle.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace patch {

inline constexpr std::int64_t kMaxKeptMatches = 1000000;

struct FindMatch {
    std::int32_t file = -1;
    std::int32_t commit = -1;
    std::int32_t hunk = -1;
    std::int32_t row = -1;
    std::int32_t start = 0;
    std::int32_t length = 0;
};

struct FindFileCount {
    std::int32_t file = -1;  // -1: a commit message
    std::int32_t commit = -1;
    std::int64_t count = 0;
};

struct FindBatch {
    std::vector<FindMatch> matches;   // grouped by file, in row order within a file
    std::vector<FindFileCount> counts;  // the files (and messages) of this batch with matches
    std::vector<std::int32_t> changedFiles;
    bool last = false;
    bool overBound = false;  // matches were counted past kMaxKeptMatches
};

// One file section as the search reads it back.
struct FindSection {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::uint64_t contentDigest = 0;
    MimePart part;
    bool searched = true;  // false for a binary section
};

struct FindJob {
    QString patchPath;
    platform::FileStamp scanned;
    bool coloured = false;
    std::vector<FindSection> sections;  // by file index
    std::vector<CommitMessage> messages;  // by commit index
    FindQuery query;
    int threads = 0;  // 0: as many as the processors the process may run on, at most 16
};

FindJob makeFindJob(const QString& patchPath, const ScanOutcome& outcome, const FindQuery& query);

using FindSink = std::function<void(FindBatch&&)>;
void runFind(const FindJob& job, const std::atomic<bool>* cancelFlag, const FindSink& sink);

// The batches on their way from a running search to its receiver: the
// job's threads put them here, and the receiver's thread takes all that
// have come at once. A put into an empty inbox asks for one delivery;
// until that delivery has taken the batches, later puts join them, so the
// receiver's event queue holds at most one delivery of a search however
// far behind it is, and a turn of its event loop takes every batch waiting.
class FindInbox {
public:
    // Any thread. True when the caller is to post a delivery (the inbox was
    // empty and none is on its way).
    bool put(FindBatch&& batch)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_batches.push_back(std::move(batch));
        return !std::exchange(m_asked, true);
    }
    // The delivery's thread: every batch put since the last take, in order.
    std::vector<FindBatch> takeAll()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_asked = false;
        return std::exchange(m_batches, {});
    }

private:
    std::mutex m_mutex;
    std::vector<FindBatch> m_batches;
    bool m_asked = false;
};

// Runs `job` on `worker`, a handle made for a receiver of type Receiver:
// the batches go through a FindInbox and are handed to (receiver.*take) on
// the receiver's thread, every batch waiting in one call, in the order the
// job made them (never an empty list). A new query stops the handle
// (stop()) and starts another: nothing of the stopped search arrives after
// stop() returns.
template <class Receiver>
bool startFind(WorkerHandle& worker, FindJob job, void (Receiver::*take)(std::vector<FindBatch>&&))
{
    const WorkerHandle posting = worker;
    auto inbox = std::make_shared<FindInbox>();
    return worker.start([posting, inbox, job = std::move(job), take] {
        runFind(job, posting.cancelFlag(), [&posting, &inbox, take](FindBatch&& batch) {
            if (!inbox->put(std::move(batch)))
                return;
            posting.post<Receiver>([inbox, take](Receiver& r) {
                if (std::vector<FindBatch> batches = inbox->takeAll(); !batches.empty())
                    (r.*take)(std::move(batches));
            });
        });
    });
}

}  // namespace patch
