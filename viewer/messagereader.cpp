#include "viewer/messagereader.h"

namespace patch {

MessageReader::MessageReader(QObject* parent) : QObject(parent) {}

MessageReader::~MessageReader()
{
    stop();
}

bool MessageReader::request(const QString& patchPath, const ScanOutcome& outcome, int commitIndex)
{
    stop();
    if (patchPath.isEmpty() || commitIndex < 0 || commitIndex >= outcome.commits.size())
        return false;
    m_job = WorkerHandle::forReceiver(this);
    const WorkerHandle worker = m_job;
    const MessageJob job = makeMessageJob(patchPath, outcome, commitIndex);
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

void MessageReader::onRead(const MessageRead& read)
{
    m_job = WorkerHandle();
    emit messageRead(read);
}

}  // namespace patch
