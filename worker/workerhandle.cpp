#include "worker/workerhandle.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <mutex>

namespace patch {

namespace {

struct ThreadPayload {
    std::shared_ptr<TaskState> state;
    std::function<void()> job;
};

// A result reaches the receiver's thread through the toolkit's event queue,
// whose locks thread checkers cannot see when the toolkit is not built for
// them; every read of the result would then look unordered with the job
// that wrote it. The job holds this lock while it queues the delivery, and
// the delivery takes it before it touches anything the job built, so the
// hand-over is ordered by a lock of our own. It is always the innermost lock
// and is held only while the call is queued.
std::mutex& handOverMutex()
{
    static std::mutex mutex;
    return mutex;
}

void threadRoutine(void* parameter)
{
    platform::ModuleHandle module = nullptr;
    {
        std::unique_ptr<std::shared_ptr<ThreadPayload>> owned(
            static_cast<std::shared_ptr<ThreadPayload>*>(parameter));
        std::shared_ptr<ThreadPayload> payload = *owned;
        owned.reset();
        module = payload->state->module;
        try {
            if (payload->job)
                payload->job();
        } catch (...) {
            // A job that throws (out of memory included) ends quietly and
            // delivers nothing; the host keeps running.
        }
        // Everything the job captured is destroyed here, on this thread.
        try {
            payload.reset();
        } catch (...) {
        }
    }
    platform::releaseModuleAndExitThread(module);
}

}  // namespace

WorkerHandle WorkerHandle::forReceiver(QObject* receiver)
{
    auto state = std::make_shared<TaskState>();
    state->receiver = receiver;
    return WorkerHandle(std::move(state));
}

bool WorkerHandle::start(std::function<void()> job)
{
    if (!m_state)
        return false;
    platform::ModuleHandle module = nullptr;
    if (!platform::acquireModuleFromAddress(reinterpret_cast<const void*>(&threadRoutine), &module))
        return false;
    m_state->module = module;
    auto payload = std::make_shared<ThreadPayload>();
    payload->state = m_state;
    payload->job = std::move(job);
    auto* parameter = new std::shared_ptr<ThreadPayload>(std::move(payload));
    platform::ThreadHandle thread = platform::createThread(&threadRoutine, parameter);
    if (!thread) {
        delete parameter;
        platform::releaseModule(module);
        m_state->module = nullptr;
        return false;
    }
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->thread = thread;
    return true;
}

void WorkerHandle::stop(int waitMs)
{
    if (!m_state)
        return;
    platform::ThreadHandle thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stopped = true;
        m_state->cancelled.store(true);
        m_state->receiver = nullptr;
        thread = m_state->thread;
    }
    if (!thread)
        return;
    if (waitMs > 0)
        platform::waitThread(thread, waitMs);
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->thread) {
        platform::closeThread(m_state->thread);
        m_state->thread = nullptr;
    }
}

bool WorkerHandle::queue(std::function<void(QObject*)> deliver) const
{
    if (!m_state)
        return false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->stopped || !m_state->receiver)
        return false;
    QObject* receiver = m_state->receiver;
    std::lock_guard<std::mutex> handOver(handOverMutex());
    // Queued with the receiver as context: dropped if it dies before it runs,
    // and dropped if the task is stopped while the call waits in the queue.
    return QMetaObject::invokeMethod(
        receiver,
        [receiver, state = m_state, deliver = std::move(deliver)] {
            { std::lock_guard<std::mutex> received(handOverMutex()); }
            {
                std::lock_guard<std::mutex> current(state->mutex);
                if (state->stopped)
                    return;
            }
            deliver(receiver);
        },
        Qt::QueuedConnection);
}

}  // namespace patch
