#include "settle.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

Settler::Settler(QObject* parent) : QObject(parent)
{
    m_tick.setInterval(10);
    m_clock.start();
    m_sinceEvent.start();
    QCoreApplication::instance()->installEventFilter(this);
}

void Settler::takeThreadBaseline()
{
    m_threadBaseline = threadCount();
}

int Settler::threadCount()
{
    // Linux: one entry per thread of this process.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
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
        const bool quiet = m_sinceEvent.elapsed() >= quietMs && threadCount() <= m_threadBaseline;
        if ((ready() && quiet) || total.elapsed() >= limitMs)
            loop.quit();
    });
    m_tick.start();
    loop.exec();
    m_tick.stop();
    disconnect(&m_tick, nullptr, &loop, nullptr);
    return total.elapsed() < limitMs;
}
