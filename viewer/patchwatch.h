#pragma once
// Watches the previewed patch on disk and says when a change has settled:
// the file (or what its path names: a rename or a link swapped shows in its
// folder) differs from what was last seen, and has then been quiet for the
// quiet period, or the longest wait has passed since the first change (a
// file written without pause is read as it stands then).
//
// Contract:
// - A change is a different stamp of the path (device, inode, size and the
//   two times, platform/filestamp.h, taken without opening it); events that
//   leave the stamp as it was (another file of the folder, the viewer's own
//   reads) are not changes.
// - Where the system gives no events (the watch could not be set, a file
//   system that sends none), `check` compares the stamp when asked; the
//   viewer asks when a file is selected.
// - `settled` is emitted once per settled change, on the GUI thread, never
//   while the patch is still changing within the quiet period. Nothing is
//   read from the patch here.
// - Lives on the GUI thread.

#include "platform/filestamp.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

class QFileSystemWatcher;

namespace patch {

struct SettleTiming {
    int quietMs = 300;     // quiet this long after the last change
    int longestMs = 5000;  // but wait no longer than this after the first
};

// How long to wait still, in milliseconds, for a change first seen at
// `firstMs` and last seen at `lastMs` (both at most `nowMs`, on one clock);
// 0: it has settled.
std::int64_t settleWait(std::int64_t firstMs, std::int64_t lastMs, std::int64_t nowMs, const SettleTiming& timing);

class PatchWatch : public QObject {
    Q_OBJECT
public:
    explicit PatchWatch(QObject* parent = nullptr);
    ~PatchWatch() override;

    // The timing of every watch made from now on. The knob of tests and
    // benchmarks, which cannot wait 300 ms per step; the viewer never sets it.
    static void setTimingForTesting(const SettleTiming& timing);
    static SettleTiming timing();

    // Follows `path`, whose scan saw it as `seen`; a path that already
    // differs counts as changed at once.
    void follow(const QString& path, const platform::FileStamp& seen);
    // Stops following; a pending wait ends without `settled`.
    void stop();
    bool isFollowing() const { return !m_path.isEmpty(); }
    // A change was seen and has not settled yet.
    bool isWaiting() const { return m_timer.isActive(); }
    // The system watches the file itself (not only its folder).
    bool hasFileWatch() const;

    // Compares the path's stamp with the last one seen.
    void check();

signals:
    void settled();

private:
    void rewatch();
    void onTimer();

    QString m_path;
    QFileSystemWatcher* m_watcher = nullptr;
    platform::FileStamp m_seen;
    SettleTiming m_timing;
    QElapsedTimer m_clock;
    std::int64_t m_firstMs = 0;
    std::int64_t m_lastMs = 0;
    QTimer m_timer;
};

}  // namespace patch
