/*
 * Reads and updates the file of viewed marks, leaving its format to the viewedstore functions and
 * the file access rules to the platform ones. Both public entry points go through load(), which
 * tells apart what may be read and what may be written over. A save takes the lock, loads the
 * current store, merges the changes, and lets write() trim and replace it. A read does nearly the
 * same with no changes, only to note the patch as opened, and still gives its marks when the lock
 * or that write fails.
 */
#include "marks/storefile.h"

#include "marks/viewedmarks.h"
#include "platform/filelock.h"
#include "platform/folders.h"
#include "platform/ownfile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace patch {

namespace {

// What stands at the store's place, read: its marks, and whether it may be
// written over (missing, empty, or a store of this form).
struct Loaded {
    ParsedStore parsed;
    platform::FileOutcome outcome;
    bool writable = false;
};

// A missing file counts as an empty store that may be written, yet its outcome stays a refusal. A
// save can therefore create the store, while a read reports that none was there. Any other refusal
// leaves writable false.
Loaded load(const QString& storePath)
{
    Loaded loaded;
    QByteArray bytes;
    loaded.outcome = platform::readOwnFile(storePath, kMaxViewedStoreBytes, &bytes);
    if (loaded.outcome.refusal == platform::FileRefusal::Missing) {
        loaded.parsed.understood = true;
        loaded.writable = true;
        return loaded;
    }
    if (!loaded.outcome.ok())
        return loaded;
    // An empty file lacks the first line the parser insists on, so it is accepted here; otherwise
    // it could never be written over.
    if (bytes.isEmpty()) {
        loaded.parsed.understood = true;
    } else {
        loaded.parsed = parseViewedStore(bytes);
    }
    // Read where reading is allowed, written over only where writing is.
    loaded.writable = loaded.parsed.understood
                      && platform::decideUse(platform::factsOf(storePath)).use != platform::FileUse::Refuse;
    return loaded;
}

QString lockPathOf(const QString& storePath)
{
    return storePath + QStringLiteral(".lock");
}

// Trims the caller's store in place before writing, which reorders its patches and may drop some.
// Pointers into the store are not valid afterwards.
bool write(const QString& storePath, ViewedStore& store)
{
    boundViewedStore(store);
    const platform::FileOutcome wrote = platform::writeOwnFile(storePath, viewedStoreText(store));
    if (!wrote.ok())
        qWarning("[Quillmere] cannot write viewed marks %s: %s", qPrintable(storePath),
                 qPrintable(platform::refusalText(wrote)));
    return wrote.ok();
}

}  // namespace

QString viewedStorePath()
{
    const QString folder = platform::userDataFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("viewed-marks"));
}

QString viewedPatchKey(const QString& patchPath)
{
    const QFileInfo info(patchPath);
    // canonicalFilePath() is empty for a file that does not exist, hence the fallback. Two links
    // to one existing patch give the same key and so share their marks.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

ViewedMarks readViewedMarks(const QString& storePath, const QString& patchKey, const ScanOutcome& outcome,
                            qint64 now)
{
    ViewedMarks result;
    // Sized before any early return, so callers can index it by file even when nothing was read.
    result.viewed.assign(size_t(outcome.files.size()), 0);
    if (storePath.isEmpty() || patchKey.isEmpty())
        return result;
    // Without the lock the store is still read (it is only ever replaced
    // whole), but not noted as opened.
    platform::FileLock lock;
    const bool locked = lock.lock(lockPathOf(storePath), kViewedLockWaitMs);
    Loaded loaded = load(storePath);
    result.read = loaded.outcome;
    result.storeRead = loaded.outcome.ok() && loaded.parsed.understood;
    if (!result.storeRead)
        return result;
    ViewedStore& store = loaded.parsed.store;
    const PatchMarks* marks = marksOfPatch(store, patchKey);
    // Worked out before the merge and the write, because marks points into the store that those
    // change.
    result.viewed = viewedFiles(marks, outcome);
    if (marks && locked && loaded.writable) {
        // An empty list of changes only moves the opened time forward. The result of the write is
        // not passed on, as the marks read above hold either way.
        mergeViewedChanges(store, patchKey, now, {});
        write(storePath, store);
    }
    return result;
}

bool saveViewedChanges(const QString& storePath, const QString& patchKey, const std::vector<ViewedMark>& changes,
                       qint64 now)
{
    if (storePath.isEmpty() || patchKey.isEmpty())
        return false;
    // The lock file lies beside the store, so the folder has to exist before the lock can be
    // taken.
    const QString folder = QFileInfo(storePath).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    platform::FileLock lock;
    if (!lock.lock(lockPathOf(storePath), kViewedLockWaitMs)) {
        const QString why = lock.error() == EWOULDBLOCK
                                ? QStringLiteral("held elsewhere for %1 ms").arg(kViewedLockWaitMs)
                                : QString::fromLocal8Bit(std::strerror(lock.error()));
        qWarning("[Quillmere] viewed marks %s not written: no lock on %s: %s", qPrintable(storePath),
                 qPrintable(lockPathOf(storePath)), qPrintable(why));
        return false;
    }
    // Loaded only once the lock is held. A copy read earlier could miss toggles another viewer has
    // saved since, and writing it back would erase them.
    Loaded loaded = load(storePath);
    if (!loaded.writable) {
        // What stands there stays; the toggles stay with the viewer.
        const QString why = !loaded.outcome.ok()        ? platform::refusalText(loaded.outcome)
                            : !loaded.parsed.understood ? QStringLiteral("not a store of viewed marks")
                                                        : QStringLiteral("not a file of the user's own");
        qWarning("[Quillmere] viewed marks %s not written: %s", qPrintable(storePath), qPrintable(why));
        return false;
    }
    mergeViewedChanges(loaded.parsed.store, patchKey, now, changes);
    return write(storePath, loaded.parsed.store);
}

}  // namespace patch
