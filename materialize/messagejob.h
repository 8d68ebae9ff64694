#pragma once
// The job that reads one commit's whole message on a worker thread: the
// message lies in the patch (scan/records.h CommitMessage keeps only where),
// so the job reopens the patch, checks that it is the one scanned, reads
// the message back (scan/commitmessage.h) and checks once more that nothing
// wrote to the patch meanwhile. A pure function of what it captured.

#include "platform/filestamp.h"
#include "scan/records.h"

#include <QString>

namespace patch {

// Everything the job needs, captured by value when the message is asked for.
struct MessageJob {
    QString patchPath;
    int commitIndex = -1;
    platform::FileStamp scanned;  // the patch as the scan opened it
    CommitMessage message;
};

// What the job read: the text, or a note saying why there is none.
struct MessageRead {
    int commitIndex = -1;
    QString text;  // decoded, not yet marked; empty with a note on failure
    bool cut = false;  // the message went on past what the scan kept
    QString note;  // empty when the text was read
};

// A job for commit `commitIndex` of `outcome` (which must hold it).
MessageJob makeMessageJob(const QString& patchPath, const ScanOutcome& outcome, int commitIndex);

// The job's work. A message is at most kMaxCommitMessage bytes, so this
// ends after one bounded read.
MessageRead runMessageJob(const MessageJob& job);

}  // namespace patch
