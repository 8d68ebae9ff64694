#include "platform/folders.h"

#include <QDebug>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

QString userDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("Quillmere"));
}

}  // namespace patch::platform
