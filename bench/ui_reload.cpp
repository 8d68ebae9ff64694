// Reloading a patch that changed on disk, in the viewer as a host embeds
// it, off-screen: the time from loading to "Loaded" and to the first file's
// rows, against the time from the settled change to "Reloaded" and the
// kept file's rows; the process's resident memory once loaded (steady) and
// its peak from the change until the new view is in (the swap).
//
// ui_reload PATCH
// The change is the file's times set anew (its bytes stay), so the reload
// reads as much as the first load did. Prints one line per figure.

#include "contract/viewcommand.h"
#include "contract/viewercontext.h"
#include "viewer/filesession.h"
#include "viewer/followflow.h"
#include "viewer/patchwatch.h"
#include "viewer/quillmere.h"

#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long residentKb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long pages = 0;
    long resident = 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The highest resident size seen since the last reset, sampled every
// millisecond on a thread of its own.
class PeakSampler {
public:
    PeakSampler()
        : m_thread([this] {
              while (!m_stop.load()) {
                  const long now = residentKb();
                  long seen = m_peak.load();
                  while (now > seen && !m_peak.compare_exchange_weak(seen, now)) {
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~PeakSampler()
    {
        m_stop = true;
        m_thread.join();
    }
    void reset() { m_peak = residentKb(); }
    long peak() const { return m_peak.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peak{0};
    std::thread m_thread;
};

// Runs the event loop until `done` holds, looking again after each command
// the viewer sends and each file's rows it takes in; false after 10 minutes.
bool runUntil(Quillmere* viewer, const std::function<bool()>& done)
{
    if (done())
        return true;
    QEventLoop loop;
    auto look = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(viewer, &ViewerBase::sigCommand, &loop, look);
    QObject::connect(viewer->session(), &patch::FileSession::fileReady, &loop, look);
    QTimer::singleShot(600000, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_reload PATCH\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    PeakSampler sampler;

    ViewerContext context;
    context.path = path;
    ViewerContextHandle handle;
    handle.context = &context;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* viewer = new Quillmere(&window);
    layout->addWidget(viewer);
    window.resize(1200, 800);
    bool loaded = false;
    int reloadedNotices = 0;
    QObject::connect(viewer, &ViewerBase::sigCommand, [&](int type, const QVariant& data) {
        if (type == LoadState && data.toInt() == Loaded)
            loaded = true;
        if (type == Message && data.toString() == QLatin1String("Reloaded"))
            ++reloadedNotices;
    });
    QMetaObject::invokeMethod(viewer, "setContextHandle", Q_ARG(void*, &handle));
    window.show();

    QElapsedTimer clock;
    clock.start();
    // The longest step of the GUI thread: the widest gap between the ticks
    // of a timer that fires every millisecond when the loop is free.
    qint64 lastTick = 0;
    qint64 longestStep = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStep = std::max(longestStep, now - lastTick);
        lastTick = now;
    });
    ticker.start();
    viewer->load(qobject_cast<QBoxLayout*>(viewer->layout()), nullptr);
    qint64 firstLoaded = -1;
    if (!runUntil(viewer, [&] {
            if (loaded && firstLoaded < 0)
                firstLoaded = clock.elapsed();
            return loaded && !viewer->hasWorker();
        }))
        return 1;
    const qint64 firstShown = clock.elapsed();
    const long loadPeak = sampler.peak();
    const qint64 loadStep = longestStep;
    // Steady: once the first view is in and what was queued has run.
    QCoreApplication::processEvents();
    const long steady = residentKb();

    const int fileBefore = viewer->currentFile();
    qint64 settledAt = -1;
    QObject::connect(&viewer->follow()->watch(), &patch::PatchWatch::settled, [&] { settledAt = clock.elapsed(); });
    sampler.reset();
    longestStep = 0;
    lastTick = clock.elapsed();
    // New times, the same bytes: a change the whole patch is read again for.
    if (::utimensat(AT_FDCWD, argv[1], nullptr, 0) != 0)
        return 1;
    qint64 reloaded = -1;
    if (!runUntil(viewer, [&] {
            if (reloadedNotices == 1 && reloaded < 0)
                reloaded = clock.elapsed();
            return reloadedNotices == 1 && !viewer->hasWorker();
        }))
        return 1;
    const qint64 reshown = clock.elapsed();
    const long swapPeak = sampler.peak();

    std::printf("files %lld\n", static_cast<long long>(viewer->outcome()->files.size()));
    std::printf("first load to Loaded ms %lld\n", static_cast<long long>(firstLoaded));
    std::printf("first load to rows ms %lld\n", static_cast<long long>(firstShown));
    std::printf("settled to Reloaded ms %lld\n", static_cast<long long>(reloaded - settledAt));
    std::printf("settled to rows ms %lld\n", static_cast<long long>(reshown - settledAt));
    std::printf("reload / first load %.2f\n", double(reshown - settledAt) / double(std::max<qint64>(1, firstShown)));
    std::printf("longest GUI-thread step while loading ms %lld\n", static_cast<long long>(loadStep));
    std::printf("longest GUI-thread step while reloading ms %lld\n", static_cast<long long>(longestStep));
    std::printf("peak while loading MB %ld\n", loadPeak / 1024);
    std::printf("steady MB %ld\n", steady / 1024);
    std::printf("peak during the swap MB %ld\n", swapPeak / 1024);
    std::printf("swap peak / steady %.2f\n", double(swapPeak) / double(std::max<long>(1, steady)));
    std::printf("same file kept %s\n", viewer->currentFile() == fileBefore ? "yes" : "no");
    delete viewer;
    return 0;
}
