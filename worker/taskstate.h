#pragma once
// The record shared by a running job and the viewer that asked for it.

#include "platform/thread.h"

#include <atomic>
#include <memory>
#include <mutex>

class QObject;

namespace patch {

struct TaskState {
    TaskState() = default;
    TaskState(const TaskState&) = delete;
    TaskState& operator=(const TaskState&) = delete;
    // A task dropped without stop() (its result has arrived) still holds its
    // thread's handle; it goes with the task.
    ~TaskState()
    {
        if (thread)
            platform::closeThread(thread);
    }

    std::mutex mutex;                 // guards stopped, receiver and thread
    bool stopped = false;             // once set, post delivers nothing
    QObject* receiver = nullptr;      // gets the result; cleared by stop
    platform::ModuleHandle module = nullptr;
    std::atomic<bool> cancelled{false};
    platform::ThreadHandle thread = nullptr;
};

}  // namespace patch
