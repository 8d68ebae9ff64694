/*
 * Turns the arguments of a plain scan into Options and holds the usage text. parseOptions walks
 * the list once from left to right and stops at the first argument it cannot use, so `options` may
 * be partly filled when it returns false. wantsHelp is a separate look through the list, which
 * lets a caller answer a help request before any argument is judged.
 */
#include "options.h"

namespace patch::tool {

QString usageText()
{
    // The --rows form is described here too, but parseOptions does not accept it and reports
    // --rows as an unknown option.
    return QStringLiteral(
        "usage: quillmere-scan [--json] [--threads N] PATCH\n"
        "       quillmere-scan --rows N [--json] [--display unified|split] [--expand-all] [--no-trim] [--syntax] PATCH\n"
        "       quillmere-scan --help\n"
        "  Scans PATCH and lists its files: status letter, added, removed, path, detail.\n"
        "  --json          prints the whole scan result as one JSON object\n"
        "  --threads N     scans on at most N threads (1: on one thread)\n"
        "  --rows N        materializes file N (counted from 0) of PATCH and prints its rows:\n"
        "                  line numbers, sign and text, with changed spans marked\n"
        "                  [-like this-] and {+like this+}; with --json, its rows and hunks\n"
        "  --display MODE  with --rows, prints the visible rows of the unified or split layout\n"
        "                  instead, with context trimmed to 3 lines around each change\n"
        "  --expand-all    with --display, opens every fold\n"
        "  --no-trim       with --display, shows every context line\n"
        "  --syntax        with --rows, prints each row's syntax colours as style names\n"
        "                  (old: and new: for its sides, both: when they agree)\n"
        "  --help          prints this text\n"
        "Exit code 0 when the scan succeeded, 1 when it failed, 2 for a usage error\n"
        "or a patch that cannot be opened.\n");
}

bool wantsHelp(const QStringList& arguments)
{
    for (const QString& arg : arguments) {
        // What follows "--" is a path, so a patch named --help can still be scanned.
        if (arg == QLatin1String("--"))
            return false;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return true;
    }
    return false;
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
            // The increment consumes the number, so that it is not taken for the patch next. With
            // no argument left, `ok` stays false and the check below reports it.
            options.threads = i + 1 < arguments.size() ? arguments[++i].toInt(&ok) : 0;
            if (!ok || options.threads < 1) {
                error = QStringLiteral("--threads needs a number of at least 1");
                return false;
            }
        } else if (!endOfOptions && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            // A lone "-" is too short for this branch and is taken as a patch path.
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        } else if (options.patchPath.isEmpty()) {
            options.patchPath = arg;
        } else {
            error = QStringLiteral("only one patch can be scanned");
            return false;
        }
    }
    // An empty argument leaves the path empty, so it ends here as well.
    if (options.patchPath.isEmpty()) {
        error = QStringLiteral("no patch given");
        return false;
    }
    return true;
}

}  // namespace patch::tool
