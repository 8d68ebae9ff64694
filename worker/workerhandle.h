#pragma once
// Starts and stops one background job, and carries its result back.

#include "worker/taskstate.h"

#include <QObject>

#include <functional>
#include <memory>

namespace patch {

class WorkerHandle {
public:
    WorkerHandle() = default;
    explicit WorkerHandle(std::shared_ptr<TaskState> state) : m_state(std::move(state)) {}

    // A fresh task whose results go to `receiver`.
    static WorkerHandle forReceiver(QObject* receiver);

    bool isEmpty() const { return !m_state; }
    const std::shared_ptr<TaskState>& state() const { return m_state; }
    const std::atomic<bool>* cancelFlag() const { return m_state ? &m_state->cancelled : nullptr; }

    // Runs `job` on a new thread that holds a reference on this library.
    bool start(std::function<void()> job);
    // Marks the task stopped and cancelled; waits for the thread only when
    // waitMs > 0. After it returns no result of this task can be delivered.
    void stop(int waitMs = 0);

    // Called once at the end of a job body (and before, by a job that hands
    // over a first part of its result): queues `deliver` on the
    // receiver's thread unless the task was stopped. There it runs with the
    // receiver cast to `Receiver`; it never runs for a receiver of another
    // type, nor for one destroyed before the queued call is reached. The
    // result travels inside `deliver`, captured by value.
    template <class Receiver, class Deliver>
    bool post(Deliver deliver) const
    {
        return queue([deliver = std::move(deliver)](QObject* receiver) {
            if (auto* r = qobject_cast<Receiver*>(receiver))
                deliver(*r);
        });
    }

private:
    bool queue(std::function<void(QObject*)> deliver) const;

    std::shared_ptr<TaskState> m_state;
};

}  // namespace patch
