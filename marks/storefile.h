#pragma once
// The store of viewed marks on disk: one file in the per-user data folder,
// read through platform/ownfile (so a pipe, a device, a folder, a link of
// another user or a file over the store's bound is never opened for its
// bytes), and read, merged and written again under a lock file beside it,
// so that viewers toggling marks of one patch at once lose none of them.
//
// Contract: every call here touches files and may wait for the lock (at
// most kViewedLockWaitMs), so it runs on a worker thread, never on the GUI
// thread. A store that is not a regular file of the user's, is over
// kMaxViewedStoreBytes or does not start with the store's first line reads
// as no marks and is never written over: what is there stays as it was.
// A missing store is created at the first toggle; the settings file is
// never read nor written here.

#include "marks/viewedstore.h"
#include "platform/fileuse.h"
#include "scan/records.h"

#include <QString>

#include <vector>

namespace patch {

inline constexpr int kViewedLockWaitMs = 2000;

// The store's place: "viewed-marks" in the per-user data folder; empty when
// there is none.
QString viewedStorePath();

// The key a patch's marks are kept under: its canonical path (links and
// "." taken out), or its absolute path when it is gone.
QString viewedPatchKey(const QString& patchPath);

// What a reading of the store gave.
struct ViewedMarks {
    std::vector<char> viewed;  // one entry per file of the outcome; non-zero: viewed
    bool storeRead = false;    // a store was there and understood (else: no marks)
    platform::FileOutcome read;  // why it was not read, for a log line
};

// Which files of `outcome`, the scan of the patch kept under `patchKey`, the
// store at `storePath` says are viewed. Also notes the patch as opened at
// `now` when the store holds marks of it (so it is the last to go when
// the store is full).
ViewedMarks readViewedMarks(const QString& storePath, const QString& patchKey, const ScanOutcome& outcome,
                            qint64 now);

// Merges `changes` made by a viewer of the patch kept under `patchKey` into
// the store at `storePath` (the later toggle of a file wins), notes the
// patch as opened at `now`, keeps the store within its bounds and writes
// it. False when the store could not be read as one, the lock was not
// taken in time, or the write failed: nothing was changed then.
bool saveViewedChanges(const QString& storePath, const QString& patchKey, const std::vector<ViewedMark>& changes,
                       qint64 now);

}  // namespace patch
