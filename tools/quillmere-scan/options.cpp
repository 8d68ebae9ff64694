#include "options.h"

namespace patch::tool {

QString usageText()
{
    return QStringLiteral(
        "usage: quillmere-scan [--json] [--threads N] PATCH\n"
        "  Scans PATCH and lists its files: status letter, added, removed, path, detail.\n"
        "  --json       prints the whole scan result as one JSON object\n"
        "  --threads N  scans on at most N threads (1: on one thread)\n");
}

bool parseOptions(const QStringList& arguments, Options& options, QString& error)
{
    bool endOfOptions = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (!endOfOptions && arg == QLatin1String("--")) {
            endOfOptions = true;
        } else if (!endOfOptions && arg == QLatin1String("--json")) {
            options.mode = OutputMode::Json;
        } else if (!endOfOptions && arg == QLatin1String("--threads")) {
            bool ok = false;
            options.threads = i + 1 < arguments.size() ? arguments[++i].toInt(&ok) : 0;
            if (!ok || options.threads < 1) {
                error = QStringLiteral("--threads needs a number of at least 1");
                return false;
            }
        } else if (!endOfOptions && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        } else if (options.patchPath.isEmpty()) {
            options.patchPath = arg;
        } else {
            error = QStringLiteral("only one patch can be scanned");
            return false;
        }
    }
    if (options.patchPath.isEmpty()) {
        error = QStringLiteral("no patch given");
        return false;
    }
    return true;
}

}  // namespace patch::tool
