// Background jobs: delivery only while current, no delivery after stop, and
// honest module references.

#include "jobends.h"
#include "platform/thread.h"
#include "scan/records.h"
#include "worker/workerhandle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <dlfcn.h>

using namespace patch;

namespace {

class Receiver : public QObject {
    Q_OBJECT
public:
    void onScanResult(std::shared_ptr<ScanOutcome> result)
    {
        ++scans;
        last = std::move(result);
    }
    void onMaterialized(int fileIndex, int generation, std::shared_ptr<DiffFile> file)
    {
        ++files;
        lastIndex = fileIndex;
        lastGeneration = generation;
        lastFile = std::move(file);
    }
    int scans = 0;
    int files = 0;
    int lastIndex = -1;
    int lastGeneration = -1;
    std::shared_ptr<ScanOutcome> last;
    std::shared_ptr<DiffFile> lastFile;
};

// The job's end: its result handed to the receiver's scan handler.
void postScan(const WorkerHandle& job, std::shared_ptr<ScanOutcome> result)
{
    job.post<Receiver>([result = std::move(result)](Receiver& r) { r.onScanResult(result); });
}

// A gate the test opens to let a job go on.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void release()
    {
        std::lock_guard<std::mutex> l(m);
        open = true;
        cv.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [this] { return open; });
    }
};

bool waitFor(const std::function<bool()>& cond, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return cond();
}

}  // namespace

class TestWorker : public QObject {
    Q_OBJECT
private slots:
    void emptyHandle()
    {
        WorkerHandle h;
        h.stop(0);  // nothing to stop
        QVERIFY(!h.start([] {}));
        QVERIFY(h.cancelFlag() == nullptr);
    }

    void deliversToCurrentReceiver()
    {
        Receiver r;
        WorkerHandle h = WorkerHandle::forReceiver(&r);
        WorkerHandle job = h;
        QVERIFY(h.start([job] {
            auto o = std::make_shared<ScanOutcome>();
            o->message = QStringLiteral("done");
            postScan(job, o);
        }));
        QVERIFY(waitFor([&] { return r.scans == 1; }));
        QCOMPARE(r.last->message, QStringLiteral("done"));

        WorkerHandle h2 = WorkerHandle::forReceiver(&r);
        WorkerHandle job2 = h2;
        QVERIFY(h2.start([job2] {
            job2.post<Receiver>([file = std::make_shared<DiffFile>()](Receiver& r) { r.onMaterialized(4, 9, file); });
        }));
        QVERIFY(waitFor([&] { return r.files == 1; }));
        QCOMPARE(r.lastIndex, 4);
        QCOMPARE(r.lastGeneration, 9);
        h.stop(0);  // already finished: only closes the handle
        h2.stop(0);
    }

    // The delivery names the type it is for: any other receiver gets nothing.
    void deliversOnlyToItsReceiverType()
    {
        QObject other;
        bool ran = false;
        WorkerHandle h = WorkerHandle::forReceiver(&other);
        WorkerHandle job = h;
        std::atomic<bool> posted{false};
        QVERIFY(h.start([job, &ran, &posted] {
            posted = job.post<Receiver>([&ran](Receiver&) { ran = true; });
        }));
        QVERIFY(waitFor([&] { return posted.load(); }));
        QVERIFY(test::drainQueuedCalls());
        QVERIFY(!ran);
        h.stop(0);
    }

    void stoppedJobDeliversNothing()
    {
        Receiver r;
        Gate gate;
        std::atomic<bool> sawCancel{false};
        std::atomic<bool> finished{false};
        WorkerHandle h = WorkerHandle::forReceiver(&r);
        WorkerHandle job = h;
        QVERIFY(h.start([job, &gate, &sawCancel, &finished] {
            gate.wait();
            sawCancel = job.cancelFlag()->load();
            postScan(job, std::make_shared<ScanOutcome>());
            finished = true;
        }));
        h.stop(0);
        gate.release();
        QVERIFY(waitFor([&] { return finished.load(); }));
        QVERIFY(test::drainQueuedCalls());
        QVERIFY(sawCancel.load());
        QCOMPARE(r.scans, 0);
    }

    // A result queued before stop() is still waiting in the event queue
    // when stop() returns: it must not be delivered.
    void resultQueuedBeforeStopDeliversNothing()
    {
        Receiver r;
        std::atomic<bool> posted{false};
        WorkerHandle h = WorkerHandle::forReceiver(&r);
        WorkerHandle job = h;
        QVERIFY(h.start([job, &posted] {
            postScan(job, std::make_shared<ScanOutcome>());
            posted = true;
        }));
        // Wait without running the event loop, so the delivery stays queued.
        QElapsedTimer t;
        t.start();
        while (!posted && t.elapsed() < 5000)
            QThread::msleep(1);
        QVERIFY(posted.load());
        h.stop(0);
        QVERIFY(test::drainQueuedCalls());
        QCOMPARE(r.scans, 0);
    }

    void queuedResultDroppedWhenReceiverDies()
    {
        auto* r = new Receiver;
        std::atomic<bool> posted{false};
        WorkerHandle h = WorkerHandle::forReceiver(r);
        WorkerHandle job = h;
        QVERIFY(h.start([job, &posted] {
            postScan(job, std::make_shared<ScanOutcome>());
            posted = true;
        }));
        // Wait without running the event loop, so the delivery stays queued.
        QElapsedTimer t;
        t.start();
        while (!posted && t.elapsed() < 5000)
            QThread::msleep(1);
        QVERIFY(posted.load());
        // Read before deleting: by the time QObject::destroyed is emitted the
        // Receiver part of the object is already gone.
        QCOMPARE(r->scans, 0);
        delete r;
        // A delivery that ran now would use freed memory.
        QVERIFY(test::drainQueuedCalls());
        h.stop(0);
    }

    void threadCreationFailure()
    {
        Receiver r;
        const int before = platform::outstandingModuleReferences();
        platform::setThreadCreationFailsForTesting(true);
        WorkerHandle h = WorkerHandle::forReceiver(&r);
        bool ran = false;
        const auto held = std::make_shared<int>(0);  // a share the job holds while it exists
        QVERIFY(!h.start([&ran, held] { ran = true; }));
        platform::setThreadCreationFailsForTesting(false);
        QCOMPARE(platform::outstandingModuleReferences(), before);
        QVERIFY(h.state()->module == nullptr);
        QVERIFY(h.state()->thread == nullptr);
        QCOMPARE(held.use_count(), 1);  // the job is gone: it can no longer run
        QVERIFY(!ran);
    }

    void throwingJobEndsQuietly()
    {
        Receiver r;
        WorkerHandle h = WorkerHandle::forReceiver(&r);
        WorkerHandle job = h;
        QVERIFY(h.start([job] {
            throw std::bad_alloc();
        }));
        QVERIFY(platform::waitThread(h.state()->thread, 5000));
        QVERIFY(test::drainQueuedCalls());
        QCOMPARE(r.scans, 0);
        h.stop(0);
    }

    void stopWaitsWhenAsked()
    {
        Receiver r;
        Gate gate;
        WorkerHandle h = WorkerHandle::forReceiver(&r);
        std::atomic<bool> done{false};
        QVERIFY(h.start([&gate, &done] {
            gate.wait();
            done = true;
        }));
        QElapsedTimer t;
        t.start();
        h.stop(100);  // the job is blocked: the wait ends at its limit
        QVERIFY(t.elapsed() >= 90);
        QVERIFY(h.state()->thread == nullptr);
        QVERIFY(h.state()->stopped);
        gate.release();
        QVERIFY(waitFor([&] { return done.load(); }));
    }

    // The viewer drops a worker whose result has arrived without stopping it;
    // the thread's handle must go with the last reference to the task.
    void droppedWorkerClosesItsThread()
    {
        Receiver r;
        const int before = platform::openThreadHandles();
        {
            WorkerHandle h = WorkerHandle::forReceiver(&r);
            WorkerHandle job = h;
            QVERIFY(h.start([job] { postScan(job, std::make_shared<ScanOutcome>()); }));
            QCOMPARE(platform::openThreadHandles(), before + 1);
            QVERIFY(waitFor([&] { return r.scans == 1; }));
        }
        // The thread lets go of the task as it ends.
        QVERIFY(waitFor([&] { return platform::openThreadHandles() == before; }));
    }

    // A reference taken on a shared library by an address inside it is counted
    // by the loader and released again; an address in the executable takes none.
    void moduleReferences()
    {
        platform::ModuleHandle m = reinterpret_cast<void*>(1);
        QVERIFY(platform::acquireModuleFromAddress(reinterpret_cast<const void*>(&waitFor), &m));
        QVERIFY(m == nullptr);

        const int before = platform::outstandingModuleReferences();
        const void* inQtCore = reinterpret_cast<const void*>(&qVersion);
        Dl_info info{};
        QVERIFY(dladdr(inQtCore, &info) != 0);
        QVERIFY(platform::acquireModuleFromAddress(inQtCore, &m));
        QVERIFY(m != nullptr);
        QCOMPARE(platform::outstandingModuleReferences(), before + 1);
        platform::releaseModule(m);
        QCOMPARE(platform::outstandingModuleReferences(), before);
    }
};

QTEST_GUILESS_MAIN(TestWorker)
#include "test_worker.moc"
