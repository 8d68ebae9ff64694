#pragma once
// Waiting until the window is quiet: no event for a while and no worker
// thread running beyond those the process had before.

#include <QObject>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class Settler : public QObject {
    Q_OBJECT
public:
    explicit Settler(QObject* parent = nullptr);
    // The current number of threads becomes the idle level.
    void takeThreadBaseline();
    // Runs the event loop until `ready()` holds and the process has been quiet
    // for `quietMs`, or `limitMs` passed. Returns true when it settled.
    bool waitUntilSettled(const std::function<bool()>& ready, int quietMs = 150, int limitMs = 20000);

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
    static int threadCount();

    QElapsedTimer m_clock;
    QElapsedTimer m_sinceEvent;
    qint64 m_lastActivity = 0;
    qint64 m_longestStall = 0;
    QTimer m_tick;
    int m_threadBaseline = 1;
};
