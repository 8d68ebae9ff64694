#pragma once
// A lock between processes (and between threads of one) on a lock file
// beside a file the viewer keeps for the user, held while that file is read,
// merged and written again. One implementation file per platform.
//
// Contract: the lock file is opened without following a link and without
// blocking, and used only when it is a regular file of the user's own
// (created when missing, empty, never read nor written); the lock goes with
// the process that held it, so a viewer that dies leaves nothing stale.
// Taking it waits at most `waitMs` and then gives up: a caller never hangs
// on a lock another process keeps.

#include <QString>

namespace patch::platform {

class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { unlock(); }

    // Takes the lock on `lockPath` within `waitMs`; false when the lock file
    // may not be used or another holder kept it that long (`error` says:
    // EWOULDBLOCK for the wait, else the system's errno).
    bool lock(const QString& lockPath, int waitMs);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

}  // namespace patch::platform
