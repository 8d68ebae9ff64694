#include "committext.h"

#include "scan/labels.h"

#include <QStringList>

namespace patch::test {

QString messageText(const QByteArray& patch, const CommitMessage& m)
{
    if (m.start < 0)
        return QString();
    QByteArrayList out;
    for (QByteArray line : patch.mid(m.start, m.end - m.start).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        out.append(line.trimmed().isEmpty() ? QByteArray() : line.mid(m.indent));
    }
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return QString::fromUtf8(out.join('\n'));
}

QString commitSummary(const QByteArray& patch, const ScanOutcome& o, int c)
{
    const CommitInfo& commit = o.commits.at(c);
    QStringList files;
    for (const int i : commit.fileIndices)
        files.append(QString::number(i));
    QString message = messageText(patch, commit.message);
    message.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QStringList{commit.sha, commit.subject, commit.author, commit.date, files.join(QLatin1Char(',')), message}
        .join(QLatin1Char('|'));
}

QString fileSummary(const DiffFile& f)
{
    return QStringLiteral("%1 %2 +%3 -%4%5")
        .arg(f.displayPath(), statusLetter(f.status), QString::number(f.added), QString::number(f.removed),
             f.truncated ? QStringLiteral(" truncated") : QString());
}

}  // namespace patch::test
