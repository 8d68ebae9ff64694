#include "scan/scanjob.h"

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
    // Each piece reads the patch through a handle of its own, and only while
    // the file is still the one measured here.
    const PatchOpener reopen = [path, opened](std::int64_t offset) -> std::unique_ptr<QIODevice> {
        auto again = std::make_unique<QFile>();
        const platform::OpenedFile check = platform::openRegularFile(path, *again);
        if (!check.ok || check.size != opened.size || check.modifiedMs != opened.modifiedMs || !again->seek(offset))
            return nullptr;
        return again;
    };
    *outcome = scanPatchInPieces(&file, opened.size, reopen, cancelFlag, options, report);
    outcome->modifiedMs = opened.modifiedMs;
    return outcome;
}

}  // namespace patch
