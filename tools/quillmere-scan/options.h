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
QString usageText();

}  // namespace patch::tool
