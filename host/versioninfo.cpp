/*
 * Finds a marker line in a library's raw bytes and reads the "key=value" lines after it into a
 * map, which stays empty if the file cannot be opened or has no marker.
 */
#include "versioninfo.h"

#include "contract/versionresource.h"

#include <QFile>

QMap<QString, QString> readVersionRecord(const QString& libraryPath)
{
    QMap<QString, QString> out;
    QFile f(libraryPath);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // Plugin libraries are small; a bounded read keeps a stray huge file harmless.
    const QByteArray bytes = f.read(64 * 1024 * 1024);
    const QByteArray marker = QByteArray(kVersionResourceMarker) + '\n';
    const qsizetype at = bytes.indexOf(marker);
    if (at < 0)
        return out;
    const qsizetype start = at + marker.size();
    // The record ends at the first zero byte, or at the end of what was read.
    qsizetype end = bytes.indexOf('\0', start);
    if (end < 0)
        end = bytes.size();
    const QList<QByteArray> lines = bytes.mid(start, end - start).split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype eq = line.indexOf('=');
        // Only the first '=' splits, so "A=b=c" gives "b=c" for "A". Lines without a key are
        // dropped, and a repeated key keeps its last value.
        if (eq > 0)
            out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return out;
}
