#include "platform/folders.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Any function of this library will do: the loader maps its address back to
// the file it was loaded from.
void addressInThisLibrary() {}

}  // namespace

namespace vantor {

QString getDLLPath()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&addressInThisLibrary), &info) == 0 || !info.dli_fname
        || info.dli_fname[0] == '\0') {
        qDebug("[Quillmere] getDLLPath: dladdr failed: %d", errno);
        return QString();
    }
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved)) {
        qDebug("[Quillmere] getDLLPath: realpath failed: %d", errno);
        return QString();
    }
    return QFileInfo(QFile::decodeName(resolved)).absolutePath();
}

}  // namespace vantor

namespace patch::platform {

bool folderAcceptsWrites(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Adding a file to a folder needs write and search permission on it.
    return ::access(native.constData(), W_OK | X_OK) == 0;
}

PathKind pathKind(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return PathKind::Missing;
    return S_ISREG(st.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

ReadResult readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes)
{
    bytes->clear();
    if (path.isEmpty())
        return ReadResult::Missing;
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    ReadResult result = ReadResult::Read;
    if (::fstat(fd, &st) != 0)
        result = ReadResult::Failed;
    else if (!S_ISREG(st.st_mode))
        result = ReadResult::NotRegular;
    else if (st.st_size > maxBytes)
        result = ReadResult::TooLarge;
    if (result != ReadResult::Read) {
        ::close(fd);
        return result;
    }
    bytes->resize(static_cast<qsizetype>(st.st_size));
    qint64 got = 0;
    while (got < st.st_size) {
        const ssize_t r = ::read(fd, bytes->data() + got, static_cast<size_t>(st.st_size - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            result = ReadResult::Failed;
            break;
        }
        if (r == 0)
            break;  // shrank since it was opened: what is there is the file
        got += r;
    }
    ::close(fd);
    bytes->resize(static_cast<qsizetype>(got));
    return result;
}

bool fileAcceptsWrites(const QString& file)
{
    if (file.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(file);
    // No O_CREAT: a missing file stays missing. O_APPEND leaves the contents
    // alone, O_NONBLOCK keeps a named pipe from blocking the probe.
    int fd;
    do {
        fd = ::open(native.constData(), O_RDWR | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace patch::platform
