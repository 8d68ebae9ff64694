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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static int threadCount();

    QElapsedTimer m_sinceEvent;
    QTimer m_tick;
    int m_threadBaseline = 1;
};
