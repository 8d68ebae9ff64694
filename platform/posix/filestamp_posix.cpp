/*
 * Turns one status query, on an open descriptor or on a path, into a FileStamp; a failed query
 * returns a default-constructed one.
 */
#include "platform/filestamp.h"

#include <QFile>

#include <sys/stat.h>

namespace patch::platform {

namespace {

std::int64_t nanoseconds(const struct timespec& t)
{
    // Seconds are widened before multiplying, so a 32-bit time_t cannot overflow: 2 s and 5 ns
    // give 2000000005.
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
}

FileStamp stampFrom(const struct stat& st)
{
    FileStamp stamp;
    stamp.known = true;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modifiedNs = nanoseconds(st.st_mtim);
    stamp.changedNs = nanoseconds(st.st_ctim);
    return stamp;
}

}  // namespace

FileStamp stampOf(const QFile& file)
{
    const int fd = file.handle();
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    return stampFrom(st);
}

// stat follows links, so the stamp describes the target, not the link.
FileStamp stampOfPath(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stampFrom(st);
}

}  // namespace patch::platform
