#include "materialize/materializejob.h"

#include "materialize/materializer.h"
#include "platform/patchfile.h"

#include <QFile>

#include <algorithm>

namespace patch {

namespace {

void setFailure(DiffFile& file, const QString& note)
{
    file.note = note;
    file.parseFailed = true;
}

}  // namespace

MaterializeJob makeMaterializeJob(const QString& patchPath, const ScanOutcome& outcome, int fileIndex, int generation)
{
    const DiffFile& file = outcome.files.at(fileIndex);
    MaterializeJob job;
    job.patchPath = patchPath;
    job.fileIndex = fileIndex;
    job.generation = generation;
    job.sectionStart = file.sectionStart;
    job.sectionEnd = file.sectionEnd;
    job.patchSize = file.patchSize;
    job.patchModifiedMs = outcome.modifiedMs;
    job.noTextChanges = file.noTextChanges;
    job.lineEndingOnly = file.lineEndingOnly;
    job.whitespaceOnly = file.whitespaceOnly;
    return job;
}

std::shared_ptr<DiffFile> runMaterialize(const MaterializeJob& job, const std::atomic<bool>* cancelFlag)
{
    auto result = std::make_shared<DiffFile>();
    QFile patch;
    const platform::OpenedFile opened = platform::openRegularFile(job.patchPath, patch);
    if (!opened.ok) {
        setFailure(*result, QStringLiteral("The file could not be reopened"));
        return result;
    }
    if (opened.size != job.patchSize || opened.modifiedMs != job.patchModifiedMs) {
        setFailure(*result, QString::fromLatin1(kFileChangedMessage));
        return result;
    }
    if (job.sectionStart < 0 || !patch.seek(job.sectionStart)) {
        setFailure(*result, QStringLiteral("The file could not be read"));
        return result;
    }
    result->noTextChanges = job.noTextChanges;
    result->lineEndingOnly = job.lineEndingOnly;
    result->whitespaceOnly = job.whitespaceOnly;
    const MaterializeResult outcome =
        materializeFile(&patch, std::max<std::int64_t>(0, job.sectionEnd - job.sectionStart), result.get(), cancelFlag);
    if (!outcome.ok && !outcome.message.isEmpty())
        setFailure(*result, outcome.message);
    result->sectionStart = job.sectionStart;
    result->sectionEnd = job.sectionEnd;
    return result;
}

}  // namespace patch
