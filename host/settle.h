#pragma once
// Waiting until the window is quiet: no event for a while and none of the
// viewer's worker threads running. Threads of the toolkit (the image
// conversion pool keeps its threads for half a minute) are not waited for.

#include <QObject>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class Settler : public QObject {
    Q_OBJECT
public:
    // Longer than the viewer's longest deferred step, the 150 ms by which the
    // file filter follows typing: a key is settled only once what it
    // started has run.
    static constexpr int kQuietMs = 400;

    explicit Settler(QObject* parent = nullptr);
    // Runs the event loop until `ready()` holds, no worker thread runs and no
    // event came for `quietMs`, or `limitMs` passed. Returns true when it settled.
    bool waitUntilSettled(const std::function<bool()>& ready, int quietMs = kQuietMs, int limitMs = 20000);

    // Milliseconds since this object was made.
    qint64 now() const { return m_clock.elapsed(); }
    // When the last event before the window went quiet was seen.
    qint64 lastActivity() const { return m_lastActivity; }
    // The longest time the event loop did not get round to our ticks during
    // the last wait: a measure of the longest step on the GUI thread.
    qint64 longestStall() const { return m_longestStall; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The viewer's worker threads now running in this process.
    static int runningWorkers();

    QElapsedTimer m_clock;
    QElapsedTimer m_sinceEvent;
    qint64 m_lastActivity = 0;
    qint64 m_longestStall = 0;
    QTimer m_tick;
};
