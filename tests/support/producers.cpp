/*
 * Lists a scan's files as short strings, writes fixture trees and runs producers, turning a failed
 * run into a warning and no output.
 */
#include "producers.h"

#include "fixtures.h"

#include "scan/labels.h"

namespace patch::test {

QStringList letterListing(const ScanOutcome& o)
{
    QStringList out;
    for (const DiffFile& f : o.files)
        out << statusLetter(f.status) + QLatin1Char(' ') + f.displayPath();
    return out;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

bool writeTree(const QString& dir, const QList<QPair<QString, QByteArray>>& files)
{
    for (const auto& file : files) {
        // Stops at the first failure and leaves the files written before it in place.
        if (!writeFile(dir + QLatin1Char('/') + file.first, file.second))
            return false;
    }
    return true;
}

QByteArray produce(const QString& program, const QStringList& arguments, const QString& dir,
                   const QProcessEnvironment& env)
{
    const ProcessResult r = runProcess(program, arguments, dir, env);
    // An empty result can also come from a successful run that printed nothing; only the warning
    // tells the two apart.
    const bool ok = r.started && (r.exitCode == 0 || r.exitCode == 1);
    if (!ok)
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))),
                 r.err.constData());
    return ok ? r.out : QByteArray();
}

}  // namespace patch::test
