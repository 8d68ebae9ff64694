#pragma once
// The definite events that the checks that a job delivered nothing wait
// for, so that they cannot pass by being slow.

#include "worker/taskstate.h"

#include <memory>

namespace patch::test {

// Runs the event loop until a call queued on this thread now has run: every
// call queued before it, a job's delivery among them, has been reached by
// then. False when that takes longer than `ms`.
bool drainQueuedCalls(int ms = 10000);

// Runs the event loop until `task` is gone: its job's thread has let go of
// it and the delivery it queued, if any, has run or been dropped. False
// when that takes longer than `ms`.
bool waitForTaskEnd(const std::weak_ptr<const TaskState>& task, int ms = 10000);

}  // namespace patch::test
