#pragma once
// Reads a commit's whole message for the commit card on a worker thread
// (materialize/messagejob.h): the message lies in the patch, which may be
// large, slow to reach or changed since the scan. One read at a time; a new
// request stops the last one, whose result is never delivered. Lives on the
// GUI thread.

#include "materialize/messagejob.h"
#include "worker/workerhandle.h"

#include <QObject>

#include <memory>

namespace patch {

class FileSession;
namespace ui {
class CommitCard;
}

class MessageReader : public QObject {
    Q_OBJECT
public:
    explicit MessageReader(QObject* parent = nullptr);
    ~MessageReader() override;

    // Starts reading commit `commitIndex` of `outcome`, the patch at
    // `patchPath`; false when there is no such commit, no path, or no
    // worker could start (nothing is emitted then).
    bool request(const QString& patchPath, const ScanOutcome& outcome, int commitIndex);
    // Stops the read in progress; it delivers nothing afterwards.
    void stop();
    // Reads for `card` each message it asks for, of the patch `session`
    // holds, and gives it the text or a note. Both must outlive the reader
    // or be disconnected from it first.
    void serve(ui::CommitCard* card, FileSession* session);

    // The job's result, on the GUI thread.
    void onRead(const MessageRead& read);

    // The task of the read in progress, empty when there is none (see
    // FileSession::rowsTask).
    std::weak_ptr<const TaskState> task() const { return m_job.state(); }

signals:
    void messageRead(const patch::MessageRead& read);

private:
    WorkerHandle m_job;
};

}  // namespace patch
