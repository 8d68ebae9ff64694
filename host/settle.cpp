#include "settle.h"

#include "platform/thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>

Settler::Settler(QObject* parent) : QObject(parent)
{
    m_tick.setInterval(10);
    m_clock.start();
    m_sinceEvent.start();
    QCoreApplication::instance()->installEventFilter(this);
}

int Settler::runningWorkers()
{
    // Linux: one folder per thread of this process, its name in "comm".
    const QString tasks = QStringLiteral("/proc/self/task/");
    int n = 0;
    for (const QString& id : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + id + QStringLiteral("/comm"));
        // A thread that ended since the listing has no file left to open.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == patch::platform::kWorkerThreadName)
            ++n;
    }
    return n;
}

bool Settler::eventFilter(QObject* watched, QEvent*)
{
    // Every event counts as activity except the ticks of our own wait.
    if (watched != &m_tick) {
        m_sinceEvent.restart();
        m_lastActivity = m_clock.elapsed();
    }
    return false;
}

bool Settler::waitUntilSettled(const std::function<bool()>& ready, int quietMs, int limitMs)
{
    QElapsedTimer total;
    total.start();
    m_sinceEvent.restart();
    QEventLoop loop;
    m_longestStall = 0;
    qint64 lastTick = m_clock.elapsed();
    connect(&m_tick, &QTimer::timeout, &loop, [&] {
        const qint64 t = m_clock.elapsed();
        m_longestStall = qMax(m_longestStall, t - lastTick - m_tick.interval());
        lastTick = t;
        const bool quiet = m_sinceEvent.elapsed() >= quietMs && runningWorkers() == 0;
        if ((ready() && quiet) || total.elapsed() >= limitMs)
            loop.quit();
    });
    m_tick.start();
    loop.exec();
    m_tick.stop();
    disconnect(&m_tick, nullptr, &loop, nullptr);
    return total.elapsed() < limitMs;
}
