#pragma once
// Command-line arguments of quillmere-scan, parsed in one place.

#include <QString>
#include <QStringList>

namespace patch::tool {

enum class OutputMode { Text, Json };

struct Options {
    OutputMode mode = OutputMode::Text;
    QString patchPath;
    int threads = 0;  // 0: as many as the scan uses by itself
};

// False with `error` set when the arguments are not usable.
bool parseOptions(const QStringList& arguments, Options& options, QString& error);
// Both forms of the command line, the --rows options included.
QString usageText();
// "--help" or "-h" comes before any "--".
bool wantsHelp(const QStringList& arguments);

}  // namespace patch::tool
