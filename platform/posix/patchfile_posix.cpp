/*
 * Opens first and queries the descriptor afterwards, so type, size and time describe the very file
 * that gets read, even if the path is replaced meanwhile. Failure at any step returns a result
 * whose ok is false.
 */
#include "platform/patchfile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace patch::platform {

OpenedFile openRegularFile(const QString& path, QFile& file)
{
    OpenedFile result;
    if (path.isEmpty())
        return result;
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return result;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return result;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Once this succeeds the QFile owns the descriptor and closes it; until then each early return
    // must close it here.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return result;
    }
    result.ok = true;
    result.size = static_cast<std::int64_t>(st.st_size);
    result.modifiedMs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000
        + static_cast<std::int64_t>(st.st_mtim.tv_nsec) / 1000000;
    return result;
}

}  // namespace patch::platform
