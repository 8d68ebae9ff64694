// The stand-in host's wait for a quiet window: it waits for the viewer's
// workers and its deferred steps, and for nothing else the process runs.

#include "host/settle.h"
#include "platform/thread.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A thread that runs until it is released, as the toolkit's pooled threads
// idle for half a minute after their last job.
class ForeignThread {
public:
    ForeignThread()
        : m_thread([this] {
              std::unique_lock<std::mutex> lock(m_mutex);
              m_wake.wait(lock, [this] { return m_released; });
          })
    {
    }
    ~ForeignThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    std::thread m_thread;
};

struct WorkerState {
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
};

// A job body on a worker thread: runs until released.
void workerBody(void* parameter)
{
    auto* state = static_cast<WorkerState*>(parameter);
    while (!state->release.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    state->finished.store(true);
}

}  // namespace

class TestSettle : public QObject {
    Q_OBJECT
private slots:
    void foreignThreadsAreNotWaitedFor()
    {
        Settler settler;
        ForeignThread pooled;
        QVERIFY(settler.waitUntilSettled([] { return true; }, Settler::kQuietMs, 10000));
    }

    void runningWorkersAreWaitedFor()
    {
        Settler settler;
        WorkerState state;
        patch::platform::ThreadHandle thread = patch::platform::createThread(&workerBody, &state);
        QVERIFY(thread);
        // Released while the window has long been quiet.
        QTimer::singleShot(Settler::kQuietMs * 2, [&state] { state.release.store(true); });
        const bool settled = settler.waitUntilSettled([] { return true; }, Settler::kQuietMs, 20000);
        const bool finished = state.finished.load();
        state.release.store(true);
        QVERIFY(patch::platform::waitThread(thread, 20000));
        patch::platform::closeThread(thread);
        QVERIFY(settled);
        QVERIFY(finished);
    }

    void deferredStepsRunBeforeTheWaitEnds()
    {
        // The file filter follows typing after 150 ms; a wait that ends
        // before that leaves the tree filtered by an earlier text.
        Settler settler;
        bool ran = false;
        QTimer::singleShot(150, [&ran] { ran = true; });
        QVERIFY(settler.waitUntilSettled([] { return true; }));
        QVERIFY(ran);
    }

    void readyIsWaitedFor()
    {
        Settler settler;
        bool loaded = false;
        QTimer::singleShot(Settler::kQuietMs * 2, [&loaded] { loaded = true; });
        QVERIFY(settler.waitUntilSettled([&loaded] { return loaded; }));
        QVERIFY(loaded);
    }
};

QTEST_GUILESS_MAIN(TestSettle)
#include "test_settle.moc"
