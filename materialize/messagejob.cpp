#include "materialize/messagejob.h"

#include "materialize/sectionfile.h"
#include "scan/commitmessage.h"

namespace patch {

MessageJob makeMessageJob(const QString& patchPath, const ScanOutcome& outcome, int commitIndex)
{
    MessageJob job;
    job.patchPath = patchPath;
    job.commitIndex = commitIndex;
    job.scanned = outcome.stamp;
    job.message = outcome.commits.at(commitIndex).message;
    return job;
}

MessageRead runMessageJob(const MessageJob& job)
{
    MessageRead read;
    read.commitIndex = job.commitIndex;
    read.cut = job.message.cut;
    // The patch itself, from its first byte: commitMessageText seeks, and
    // reads a message inside an encoded part through the part's decoder.
    OpenedSection patch;
    switch (openSection(job.patchPath, job.scanned, SectionPlace{}, patch)) {
    case SectionOpen::Opened:
        break;
    case SectionOpen::Changed:
        read.note = QString::fromLatin1(kFileChangedMessage);
        return read;
    case SectionOpen::Unopenable:
        read.note = QStringLiteral("The file could not be reopened");
        return read;
    case SectionOpen::Unseekable:
        read.note = QStringLiteral("The file could not be read");
        return read;
    }
    read.text = commitMessageText(&patch.file, job.message);
    // Text read while the patch was written is not the scanned message.
    if (!patch.unchangedSinceOpened()) {
        read.text.clear();
        read.note = QString::fromLatin1(kFileChangedMessage);
    }
    return read;
}

}  // namespace patch
