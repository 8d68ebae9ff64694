/*
 * Collects the non-blank lines of the C++ sources lying directly in three project folders, without
 * descending into subfolders, and sorts them.
 */
#include "lcsreference.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace patch::test {

QStringList sourceLines()
{
    QStringList lines;
    for (const char* folder : {"materialize", "scan", "tests/core"}) {
        QDirIterator it(QStringLiteral(QUILLMERE_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    lines.append(QString::fromUtf8(line));
        }
    }
    lines.sort();
    return lines;
}

}  // namespace patch::test
