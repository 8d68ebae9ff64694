#include "scan/scanjob.h"

#include "platform/filestamp.h"
#include "platform/patchfile.h"
#include "scan/parallelscan.h"

#include <QFile>

namespace patch {

std::shared_ptr<ScanOutcome> runScan(const QString& path, const std::atomic<bool>* cancelFlag)
{
    return runScan(path, cancelFlag, PieceOptions{});
}

std::shared_ptr<ScanOutcome> runScan(const QString& path, const std::atomic<bool>* cancelFlag,
                                     const PieceOptions& options, PieceReport* report)
{
    auto outcome = std::make_shared<ScanOutcome>();
    QFile file;
    const platform::OpenedFile opened = platform::openRegularFile(path, file);
    if (!opened.ok) {
        outcome->failed = true;
        outcome->message = QString::fromLatin1(kCannotOpenMessage);
        return outcome;
    }
    if (opened.size > kMaxPatchSize) {
        outcome->failed = true;
        outcome->message = QStringLiteral("This patch is larger than %1 MB").arg(kMaxPatchSize / (1024 * 1024));
        return outcome;
    }
    const platform::FileStamp stamp = platform::stampOf(file);
    // Each piece reads the patch through a handle of its own, and only while
    // the file is still the one measured here: the same file, not written
    // since (a copy put in its place keeps its size and time, not its inode).
    const PatchOpener reopen = [path, stamp](std::int64_t offset) -> std::unique_ptr<QIODevice> {
        auto again = std::make_unique<QFile>();
        const platform::OpenedFile check = platform::openRegularFile(path, *again);
        if (!check.ok || !platform::stampOf(*again).sameAs(stamp) || !again->seek(offset))
            return nullptr;
        return again;
    };
    *outcome = scanPatchInPieces(&file, opened.size, reopen, cancelFlag, options, report);
    outcome->modifiedMs = opened.modifiedMs;
    outcome->stamp = stamp;
    return outcome;
}

}  // namespace patch
