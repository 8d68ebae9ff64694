/*
 * Carries one scanned file's byte range, verdict flags and digest into a job, then turns that job
 * into rows. The work runs in a fixed order: the patch is reopened against the scan's stamp, the
 * range is walked, and only then are stamp and digest compared again. Failures travel inside the
 * returned rows, so a caller gets an object on every path.
 */
#include "materialize/materializejob.h"

#include "materialize/materializer.h"
#include "materialize/sectionfile.h"
#include "materialize/sectionwalk.h"

#include <algorithm>

namespace patch {

namespace {

// Touches only the note and the flag: rows already built stay unless the caller clears them.
void setFailure(FileRows& file, const QString& note)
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
    job.scanned = outcome.stamp;
    job.contentDigest = file.contentDigest;
    job.noTextChanges = file.noTextChanges;
    job.lineEndingOnly = file.lineEndingOnly;
    job.whitespaceOnly = file.whitespaceOnly;
    job.part = file.mimePart();
    job.coloured = outcome.coloured;
    return job;
}

std::shared_ptr<FileRows> runMaterialize(const MaterializeJob& job, const std::atomic<bool>* cancelFlag)
{
    auto result = std::make_shared<FileRows>();
    OpenedSection patch;
    switch (openSection(job.patchPath, job.scanned, {job.sectionStart, job.part}, patch)) {
    case SectionOpen::Opened:
        break;
    case SectionOpen::Unopenable:
        setFailure(*result, QStringLiteral("The file could not be reopened"));
        return result;
    case SectionOpen::Changed:
        setFailure(*result, QString::fromLatin1(kFileChangedMessage));
        return result;
    case SectionOpen::Unseekable:
        setFailure(*result, QStringLiteral("The file could not be read"));
        return result;
    }
    // Set before the walk, which saves these flags and puts them back when it must start again in
    // another encoding.
    result->noTextChanges = job.noTextChanges;
    result->lineEndingOnly = job.lineEndingOnly;
    result->whitespaceOnly = job.whitespaceOnly;
    const std::int64_t length = std::max<std::int64_t>(0, job.sectionEnd - job.sectionStart);
    // A declared charset decodes the rows; otherwise it is detected.
    const MaterializeResult outcome = job.part.charset.isEmpty()
        ? materializeFile(patch.device(), length, result.get(), cancelFlag, job.coloured)
        : materializeFileIn(patch.device(), length, job.part.charset, result.get(), cancelFlag, job.coloured);
    // A walk cancelled during encoding detection is not ok yet has no message, so it leaves no
    // failure here.
    if (!outcome.ok && !outcome.message.isEmpty())
        setFailure(*result, outcome.message);
    // Rows of another file never pass for the scanned one: one written while
    // it was read, or one whose lines are not those the scan folded (written
    // in place within the change time's tick).
    const bool otherLines = outcome.digested && outcome.contentDigest != job.contentDigest;
    // Runs after the failure above, so a changed patch replaces that note. A cancelled walk is not
    // judged, and one that stopped early has no digest to compare.
    if (!outcome.cancelled && (!patch.unchangedSinceOpened() || otherLines)) {
        clearMaterialized(*result);
        setFailure(*result, QString::fromLatin1(kFileChangedMessage));
    }
    result->sectionStart = job.sectionStart;
    result->sectionEnd = job.sectionEnd;
    return result;
}

}  // namespace patch
