/*
 * Turns a commit or a file recorded by a scan into one line of text that a test can compare,
 * reading the message back out of the patch bytes through an in-memory device.
 */
#include "committext.h"

#include "scan/commitmessage.h"
#include "scan/labels.h"

#include <QBuffer>
#include <QStringList>

namespace patch::test {

QString messageText(const QByteArray& patch, const CommitMessage& m)
{
    QBuffer device;
    device.setData(patch);
    if (!device.open(QIODevice::ReadOnly))
        return QString();
    return commitMessageText(&device, m);
}

QString commitSummary(const QByteArray& patch, const ScanOutcome& o, int c)
{
    const CommitInfo& commit = o.commits.at(c);
    QStringList files;
    for (const int i : commit.fileIndices)
        files.append(QString::number(i));
    QString message = messageText(patch, commit.message);
    // A literal backslash and "n" keep a message of several lines on the summary's one line.
    message.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QStringList{commit.sha, commit.subject, commit.author, commit.date, files.join(QLatin1Char(',')), message}
        .join(QLatin1Char('|'));
}

QString fileSummary(const DiffFile& f)
{
    // One arg() call substitutes all five strings in a single pass, so a path holding "%2" stays
    // as it is.
    return QStringLiteral("%1 %2 +%3 -%4%5")
        .arg(f.displayPath(), statusLetter(f.status), QString::number(f.added), QString::number(f.removed),
             f.truncated ? QStringLiteral(" truncated") : QString());
}

}  // namespace patch::test
