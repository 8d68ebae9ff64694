/*
 * Reads one commit message at a time on a worker and brings the result back to the commit card. A
 * card's messageWanted leads to request, which starts the job; the worker posts to onRead, whose
 * signal messageRead gives the card its text or note. m_job stands for the read in progress and is
 * emptied on stop, on a failed start and on delivery.
 */
#include "viewer/messagereader.h"

#include "header/commitcard.h"
#include "viewer/filesession.h"

namespace patch {

MessageReader::MessageReader(QObject* parent) : QObject(parent) {}

MessageReader::~MessageReader()
{
    stop();
}

bool MessageReader::request(const QString& patchPath, const ScanOutcome& outcome, int commitIndex)
{
    // Stopped before the arguments are checked, so a request that returns false has still ended
    // the read before it.
    stop();
    if (patchPath.isEmpty() || commitIndex < 0 || commitIndex >= outcome.commits.size())
        return false;
    m_job = WorkerHandle::forReceiver(this);
    const WorkerHandle worker = m_job;
    const MessageJob job = makeMessageJob(patchPath, outcome, commitIndex);
    // The lambda holds copies of the handle and the job, not `this`; the reader is reached only
    // through the post.
    if (!m_job.start([worker, job] {
            MessageRead read = runMessageJob(job);
            worker.post<MessageReader>([read = std::move(read)](MessageReader& reader) { reader.onRead(read); });
        })) {
        m_job = WorkerHandle();
        return false;
    }
    return true;
}

void MessageReader::stop()
{
    m_job.stop(0);
    m_job = WorkerHandle();
}

void MessageReader::serve(ui::CommitCard* card, FileSession* session)
{
    connect(card, &ui::CommitCard::messageWanted, this, [this, card, session](const CommitInfo* commit) {
        const ScanOutcome* scan = session->outcome();
        if (!scan || !commit)
            return;
        // The card's pointer becomes an index by its distance from the first commit: the third
        // commit gives 2.
        const int index = int(commit - scan->commits.constData());
        if (index < 0 || index >= scan->commits.size())
            return;
        if (!request(session->patchPath(), *scan, index))
            card->setMessageNote(commit, QStringLiteral("The message could not be read"));
    });
    // The card drops a message of a commit it no longer shows.
    connect(this, &MessageReader::messageRead, card, [card, session](const MessageRead& read) {
        const CommitInfo* commit = session->commit(read.commitIndex);
        if (!read.note.isEmpty())
            card->setMessageNote(commit, read.note);
        else
            card->setMessage(commit, read.text, read.cut);
    });
}

void MessageReader::onRead(const MessageRead& read)
{
    // Emptied before the signal: a slot that starts a new read from messageRead would otherwise
    // have its handle cleared afterwards.
    m_job = WorkerHandle();
    emit messageRead(read);
}

}  // namespace patch
