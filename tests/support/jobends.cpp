/*
 * Both waits pump the calling thread's event loop in short turns until their event happens or the
 * deadline passes.
 */
#include "jobends.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QObject>

namespace patch::test {

bool drainQueuedCalls(int ms)
{
    const QDeadlineTimer deadline(ms);
    QObject marker;
    bool reached = false;
    // If time runs out, destroying marker drops this pending call, so it cannot write to reached
    // afterwards.
    QMetaObject::invokeMethod(&marker, [&reached] { reached = true; }, Qt::QueuedConnection);
    while (!reached && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return reached;
}

bool waitForTaskEnd(const std::weak_ptr<const TaskState>& task, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!task.expired() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return task.expired();
}

}  // namespace patch::test
