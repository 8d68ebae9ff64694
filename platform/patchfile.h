#pragma once
// Opening a patch for reading: only regular files, without blocking on a
// named pipe or a device, with size and modification time from one status
// query taken right after opening.

#include <QFile>
#include <QString>

#include <cstdint>

namespace patch::platform {

struct OpenedFile {
    bool ok = false;
    std::int64_t size = 0;
    std::int64_t modifiedMs = 0;  // milliseconds since the epoch
};

// Opens `path` read-only into `file` (unbuffered reads through our own buffers).
OpenedFile openRegularFile(const QString& path, QFile& file);

}  // namespace patch::platform
