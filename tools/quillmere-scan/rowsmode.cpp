/*
 * Runs the --rows form of the command: it scans a patch, builds the rows of one of its files and
 * prints them as a syntax, display or plain report, each as text or JSON. parse fills a
 * RowsOptions, and runRowsMode takes its decisions from that. The report is put together in memory
 * and written in one go. Failures before that point go to stderr and leave stdout empty.
 */
#include "rowsmode.h"

#include "options.h"
#include "rowsreport.h"
#include "syntaxreport.h"

#include "materialize/displayrows.h"
#include "materialize/materializejob.h"
#include "scan/displaytext.h"
#include "scan/scanjob.h"

#include <cstdio>

namespace patch::tool {

namespace {

// main returns the result of runRowsMode as the exit code of the process, so these must agree with
// its own constants.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The defaults stand for options not given. `split`, `trim` and `expandAll` have an effect only
// when `display` is set.
struct RowsOptions {
    int index = -1;
    bool json = false;
    bool display = false;
    bool split = false;
    bool trim = true;
    bool expandAll = false;
    bool syntax = false;
    QString patchPath;
};

void write(std::FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// Returns the exit code, so a caller can print the error and leave in one statement.
int usageError(const QString& message)
{
    // The message may quote an argument: escaped, as the reports' text.
    write(stderr, "quillmere-scan: " + escapedText(message).toUtf8() + '\n' + usageText().toUtf8());
    return kExitUsage;
}

// Decimal digits only, within int.
bool parseIndex(const QString& text, int& value)
{
    // Nine digits reach at most 999999999, which fits an int, so the loop needs no overflow check.
    // Longer text is refused even if it is only leading zeros.
    if (text.isEmpty() || text.size() > 9)
        return false;
    int v = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        // "42" gives 0 * 10 + 4 = 4, then 4 * 10 + 2 = 42.
        v = v * 10 + (c.unicode() - u'0');
    }
    value = v;
    return true;
}

// Checks each argument alone in the loop and the combinations after it, so the order of the
// options does not matter. When an option is repeated, the last value counts.
bool parse(const QStringList& arguments, RowsOptions& options, QString& error)
{
    bool endOfOptions = false;
    bool haveIndex = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // A lone "-" is a path. "--" itself counts as an option the first time; after it,
        // everything is a path.
        const bool option = !endOfOptions && arg.startsWith(QLatin1Char('-')) && arg.size() > 1;
        if (!option) {
            if (!options.patchPath.isEmpty()) {
                error = QStringLiteral("only one patch can be read");
                return false;
            }
            options.patchPath = arg;
        } else if (arg == QLatin1String("--")) {
            endOfOptions = true;
        } else if (arg == QLatin1String("--json")) {
            options.json = true;
        } else if (arg == QLatin1String("--expand-all")) {
            options.expandAll = true;
        } else if (arg == QLatin1String("--no-trim")) {
            options.trim = false;
        } else if (arg == QLatin1String("--syntax")) {
            options.syntax = true;
        } else if (arg == QLatin1String("--rows") || arg == QLatin1String("--display")) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value").arg(arg);
                return false;
            }
            // The next argument is taken as the value whatever it looks like, so "--rows --json"
            // fails as a bad index.
            const QString value = arguments[++i];
            if (arg == QLatin1String("--rows")) {
                if (!parseIndex(value, options.index)) {
                    error = QStringLiteral("--rows needs a file index, not \"%1\"").arg(value);
                    return false;
                }
                haveIndex = true;
            } else if (value == QLatin1String("unified") || value == QLatin1String("split")) {
                options.display = true;
                options.split = value == QLatin1String("split");
            } else {
                error = QStringLiteral("--display is unified or split, not \"%1\"").arg(value);
                return false;
            }
        } else {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
    }
    if (!haveIndex) {
        error = QStringLiteral("no file index given");
        return false;
    }
    if (options.patchPath.isEmpty()) {
        error = QStringLiteral("no patch given");
        return false;
    }
    if (options.syntax && options.display) {
        error = QStringLiteral("--syntax prints the rows, not --display");
        return false;
    }
    return true;
}

}  // namespace

bool wantsRows(const QStringList& arguments)
{
    for (const QString& arg : arguments) {
        // After "--" the word --rows would be the name of a patch.
        if (arg == QLatin1String("--"))
            return false;
        if (arg == QLatin1String("--rows"))
            return true;
    }
    return false;
}

// The whole patch is scanned first, because the index counts the files of the scan's outcome.
int runRowsMode(const QStringList& arguments)
{
    RowsOptions options;
    QString error;
    if (!parse(arguments, options, error))
        return usageError(error);

    const std::shared_ptr<ScanOutcome> outcome = runScan(options.patchPath, nullptr);
    if (outcome->failed) {
        write(stderr, outcome->message.toUtf8() + '\n');
        // The message is what tells a patch that cannot be opened from a scan that failed, so it
        // has to be compared unchanged.
        return outcome->message == QLatin1String(kCannotOpenMessage) ? kExitUsage : kExitFailed;
    }
    // parseIndex yields no negative number, so only the upper end is checked: a patch of 3 files
    // takes 0 to 2.
    if (options.index >= outcome->files.size())
        return usageError(QStringLiteral("the patch has %1 files; there is no file %2")
                              .arg(QString::number(outcome->files.size()), QString::number(options.index)));

    // What the viewer shows: the scanned record and the rows the job builds
    // for it; a file with nothing to build keeps the scan's verdicts.
    const DiffFile& file = outcome->files.at(options.index);
    FileRows built;
    if (file.needsMaterializing()) {
        built = *runMaterialize(makeMaterializeJob(options.patchPath, *outcome, options.index, 0), nullptr);
    } else {
        // Only these verdicts are copied; the rest of `built` keeps its initial state, so the
        // reports below handle both cases alike.
        built.noTextChanges = file.noTextChanges;
        built.lineEndingOnly = file.lineEndingOnly;
        built.whitespaceOnly = file.whitespaceOnly;
    }

    QByteArray report;
    if (options.syntax) {
        // colourRows takes shared rows, so they are copied; `built` stays in place for the exit
        // code at the end.
        const auto rows = std::make_shared<const FileRows>(built);
        const Colouring colouring = colourRows(rows, file.displayPath(), nullptr);
        report = options.json ? syntaxJson(file, *rows, options.index, colouring)
                              : syntaxText(file, *rows, options.index, colouring);
    } else if (options.display) {
        // The fold keys come from the same `built` that buildDisplayRows gets, so they match its
        // folds. An empty set opens none.
        const QSet<std::uint64_t> expanded = options.expandAll ? allFoldKeys(&built) : QSet<std::uint64_t>();
        const QList<DisplayRow> rows =
            buildDisplayRows(&built, viewOptionsFor(built, options.split, options.trim), expanded);
        report = options.json ? displayJson(file, built, options.index, options.split, rows)
                              : displayText(file, built, options.index, options.split, rows);
    } else {
        report = options.json ? rowsJson(file, built, options.index) : rowsText(file, built, options.index);
    }
    write(stdout, report);
    std::fflush(stdout);
    // The report is printed even when parsing the file failed; only the exit code tells the
    // difference.
    return built.parseFailed ? kExitFailed : kExitOk;
}

}  // namespace patch::tool
