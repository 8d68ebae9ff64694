// quillmere-scan: runs the viewer's scan job on one patch and prints what it
// found. Exit code 0 when the scan succeeded, 1 when it failed, 2 for a usage
// error or a patch that cannot be opened.

#include "options.h"
#include "report.h"
#include "rowsmode.h"

#include "scan/displaytext.h"
#include "scan/parallelscan.h"
#include "scan/scanjob.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitScanFailed = 1;
constexpr int kExitUsage = 2;

void write(std::FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// The failure sentence as one line.
QByteArray oneLine(const QString& message)
{
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.toUtf8() + '\n';
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (patch::tool::wantsHelp(arguments)) {
        write(stdout, patch::tool::usageText().toUtf8());
        return kExitOk;
    }
    if (patch::tool::wantsRows(arguments))
        return patch::tool::runRowsMode(arguments);

    patch::tool::Options options;
    QString error;
    if (!patch::tool::parseOptions(arguments, options, error)) {
        // The error may quote an argument: escaped, as the reports' text.
        write(stderr, "quillmere-scan: " + patch::escapedText(error).toUtf8() + '\n' + patch::tool::usageText().toUtf8());
        return kExitUsage;
    }

    patch::PieceOptions pieces;
    pieces.threads = options.threads;
    const std::shared_ptr<patch::ScanOutcome> outcome = patch::runScan(options.patchPath, nullptr, pieces);
    // The outcome of a large patch is hundreds of thousands of small blocks;
    // the process ends right after printing, so they are left to the system
    // instead of being freed one by one.
    static const auto* const kept = new std::shared_ptr<patch::ScanOutcome>(outcome);
    Q_UNUSED(kept);
    const bool cannotOpen = outcome->failed && outcome->message == QLatin1String(patch::kCannotOpenMessage);

    switch (options.mode) {
    case patch::tool::OutputMode::Json:
        patch::tool::writeJsonReport(stdout, *outcome, options.patchPath);
        break;
    case patch::tool::OutputMode::Text:
        if (!cannotOpen)
            patch::tool::writeTextReport(stdout, *outcome);
        break;
    }
    std::fflush(stdout);
    if (outcome->failed) {
        write(stderr, oneLine(outcome->message));
        return cannotOpen ? kExitUsage : kExitScanFailed;
    }
    return kExitOk;
}
