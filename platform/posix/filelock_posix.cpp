#include "platform/filelock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace patch::platform {

namespace {

// The pause between two tries while another holder keeps the lock: 1 to
// 4 ms, drawn anew each time, so that waiters do not keep meeting a holder
// that takes the lock again at once at the same beat.
constexpr quint32 kLeastRetryUs = 1000;
constexpr quint32 kMostRetryUs = 4000;

}  // namespace

bool FileLock::lock(const QString& lockPath, int waitMs)
{
    unlock();
    m_error = 0;
    const QByteArray path = QFile::encodeName(lockPath);
    // O_NOFOLLOW: a link at the lock's place is refused, not followed;
    // O_NONBLOCK: a pipe put there cannot hold the open.
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    struct stat st {};
    const bool looked = ::fstat(fd, &st) == 0;
    if (!looked || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        m_error = looked ? EPERM : errno;
        ::close(fd);
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = errno;
            break;
        }
        if (waited.elapsed() >= waitMs) {
            m_error = EWOULDBLOCK;
            break;
        }
        const long us = long(QRandomGenerator::global()->bounded(kLeastRetryUs, kMostRetryUs));
        const struct timespec pause {0, us * 1000};
        ::nanosleep(&pause, nullptr);
    }
    ::close(fd);
    return false;
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace patch::platform
