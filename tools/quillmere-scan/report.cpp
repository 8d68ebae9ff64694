#include "report.h"

#include "scan/commitmeta.h"
#include "scan/labels.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace patch::tool {

namespace {

QJsonObject fileObject(const DiffFile& f)
{
    QJsonObject o;
    o.insert(QLatin1String("oldPath"), f.oldPath);
    o.insert(QLatin1String("newPath"), f.newPath);
    o.insert(QLatin1String("displayPath"), f.displayPath);
    o.insert(QLatin1String("status"), statusName(f.status));
    o.insert(QLatin1String("commitIndex"), f.commitIndex);
    o.insert(QLatin1String("binary"), f.binary);
    o.insert(QLatin1String("similarity"), f.similarity);
    o.insert(QLatin1String("added"), f.added);
    o.insert(QLatin1String("removed"), f.removed);
    o.insert(QLatin1String("lineEndingOnly"), f.lineEndingOnly);
    o.insert(QLatin1String("whitespaceOnly"), f.whitespaceOnly);
    o.insert(QLatin1String("truncated"), f.truncated);
    o.insert(QLatin1String("parseFailed"), f.parseFailed);
    o.insert(QLatin1String("noTextChanges"), f.noTextChanges);
    o.insert(QLatin1String("encoding"), f.encoding);
    o.insert(QLatin1String("oldMode"), f.oldMode);
    o.insert(QLatin1String("newMode"), f.newMode);
    o.insert(QLatin1String("oldSubmoduleCommit"), f.oldSubmoduleCommit);
    o.insert(QLatin1String("newSubmoduleCommit"), f.newSubmoduleCommit);
    o.insert(QLatin1String("symlink"), f.symlink);
    o.insert(QLatin1String("sectionStart"), static_cast<qint64>(f.sectionStart));
    o.insert(QLatin1String("sectionEnd"), static_cast<qint64>(f.sectionEnd));
    o.insert(QLatin1String("patchSize"), static_cast<qint64>(f.patchSize));
    o.insert(QLatin1String("note"), f.note);
    o.insert(QLatin1String("longestLine"), f.longestLine);
    o.insert(QLatin1String("widestLine"), f.widestLine);
    o.insert(QLatin1String("revision"), f.revision);
    o.insert(QLatin1String("hunks"), static_cast<qint64>(f.hunkDigests.size()));
    o.insert(QLatin1String("letter"), statusLetter(f.status));
    o.insert(QLatin1String("detail"), fileDetailText(f));
    return o;
}

QJsonObject commitObject(const CommitInfo& c)
{
    QJsonArray indices;
    for (int i : c.fileIndices)
        indices.append(i);
    QJsonObject o;
    o.insert(QLatin1String("sha"), c.sha);
    o.insert(QLatin1String("subject"), c.subject);
    o.insert(QLatin1String("author"), c.author);
    o.insert(QLatin1String("date"), c.date);
    o.insert(QLatin1String("added"), c.added);
    o.insert(QLatin1String("removed"), c.removed);
    o.insert(QLatin1String("fileIndices"), indices);
    o.insert(QLatin1String("cleanSubject"), cleanSubject(c.subject));
    return o;
}

}  // namespace

void writeTextReport(std::FILE* stream, const ScanOutcome& outcome)
{
    qint64 added = 0;
    qint64 removed = 0;
    QByteArray line;
    for (const DiffFile& f : outcome.files) {
        line.clear();
        line += statusLetter(f.status).toUtf8();
        line += '\t';
        line += QByteArray::number(f.added);
        line += '\t';
        line += QByteArray::number(f.removed);
        line += '\t';
        line += f.displayPath.toUtf8();
        line += '\t';
        line += fileDetailText(f).toUtf8();
        line += '\n';
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stream);
        added += f.added;
        removed += f.removed;
    }
    std::fprintf(stream, "total\t%lld\t%lld\t%lld files\t%lld commits\n", static_cast<long long>(added),
                 static_cast<long long>(removed), static_cast<long long>(outcome.files.size()),
                 static_cast<long long>(outcome.commits.size()));
}

QByteArray jsonReport(const ScanOutcome& outcome)
{
    QJsonArray files;
    for (const DiffFile& f : outcome.files)
        files.append(fileObject(f));
    QJsonArray commits;
    for (const CommitInfo& c : outcome.commits)
        commits.append(commitObject(c));
    QJsonObject root;
    root.insert(QLatin1String("failed"), outcome.failed);
    root.insert(QLatin1String("message"), outcome.message);
    root.insert(QLatin1String("cancelled"), outcome.cancelled);
    root.insert(QLatin1String("patchSize"), static_cast<qint64>(outcome.patchSize));
    root.insert(QLatin1String("modifiedMs"), static_cast<qint64>(outcome.modifiedMs));
    root.insert(QLatin1String("files"), files);
    root.insert(QLatin1String("commits"), commits);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace patch::tool
