#include "scan/scanjob.h"

#include "platform/patchfile.h"
#include "scan/scanner.h"

#include <QFile>

namespace patch {

std::shared_ptr<ScanOutcome> runScan(const QString& path, const std::atomic<bool>* cancelFlag, ScanOptions options)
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
        outcome->message = QStringLiteral("This patch is larger than 128 MB");
        return outcome;
    }
    *outcome = scanPatch(&file, opened.size, cancelFlag, options);
    outcome->modifiedMs = opened.modifiedMs;
    return outcome;
}

}  // namespace patch
