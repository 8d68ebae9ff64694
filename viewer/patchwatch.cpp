#include "viewer/patchwatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

#include <algorithm>

namespace patch {

namespace {

SettleTiming& timingInUse()
{
    static SettleTiming timing;
    return timing;
}

}  // namespace

std::int64_t settleWait(std::int64_t firstMs, std::int64_t lastMs, std::int64_t nowMs, const SettleTiming& timing)
{
    // The quiet period ends `quietMs` after the last change; the longest
    // wait, `longestMs` after the first. Whichever comes first ends it.
    const std::int64_t due = std::min(lastMs + timing.quietMs, firstMs + timing.longestMs);
    return std::max<std::int64_t>(0, due - nowMs);
}

void PatchWatch::setTimingForTesting(const SettleTiming& timing)
{
    timingInUse() = timing;
}

SettleTiming PatchWatch::timing()
{
    return timingInUse();
}

PatchWatch::PatchWatch(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PatchWatch::onTimer);
    m_clock.start();
}

PatchWatch::~PatchWatch() = default;

void PatchWatch::follow(const QString& path, const platform::FileStamp& seen)
{
    stop();
    if (path.isEmpty())
        return;
    m_path = path;
    m_seen = seen;
    m_timing = timing();
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { check(); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { check(); });
    // The folder shows a file replaced by a rename, removed or made anew;
    // the file itself shows writes in place.
    m_watcher->addPath(QFileInfo(path).absolutePath());
    rewatch();
    check();
}

void PatchWatch::stop()
{
    m_timer.stop();
    delete m_watcher;
    m_watcher = nullptr;
    m_path.clear();
}

bool PatchWatch::hasFileWatch() const
{
    return m_watcher && m_watcher->files().contains(m_path);
}

void PatchWatch::rewatch()
{
    // A watch on a file that was replaced or removed is gone; the path is
    // watched again whatever now stands there (a link is watched through).
    if (m_watcher && !m_watcher->files().contains(m_path) && !m_watcher->directories().contains(m_path)
        && QFileInfo::exists(m_path))
        m_watcher->addPath(m_path);
}

void PatchWatch::check()
{
    if (m_path.isEmpty())
        return;
    rewatch();
    const platform::FileStamp now = platform::stampOfPath(m_path);
    // Nothing there both times is no change either.
    if (now.sameAs(m_seen) || (!now.known && !m_seen.known))
        return;
    m_seen = now;
    const std::int64_t t = m_clock.elapsed();
    if (!m_timer.isActive())
        m_firstMs = t;
    m_lastMs = t;
    m_timer.start(int(settleWait(m_firstMs, m_lastMs, t, m_timing)));
}

void PatchWatch::onTimer()
{
    const std::int64_t wait = settleWait(m_firstMs, m_lastMs, m_clock.elapsed(), m_timing);
    if (wait > 0) {
        m_timer.start(int(wait));
        return;
    }
    emit settled();
}

}  // namespace patch
