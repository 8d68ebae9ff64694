#pragma once
// Which file an open handle reads, and in what state: the device and inode
// name the file itself (a file put in its place by a rename or a copy has
// others), the size and the two times tell whether it was written since.
// No user call sets the change time, so a copy that keeps the modification
// time (cp -p, rsync -t, tar x, touch -r) still differs in it.

#include <cstdint>

class QFile;
class QString;

namespace patch::platform {

struct FileStamp {
    bool known = false;  // the status query answered
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // nanoseconds since the epoch
    std::int64_t changedNs = 0;   // the inode's last change

    // The same file in the same state; a stamp nobody could take matches nothing.
    bool sameAs(const FileStamp& o) const
    {
        return known && o.known && device == o.device && inode == o.inode && size == o.size
            && modifiedNs == o.modifiedNs && changedNs == o.changedNs;
    }
};

// The stamp of the file `file` has open; not known when it has none open
// or the query fails.
FileStamp stampOf(const QFile& file);
// The stamp of what `path` names now, through links, without opening it
// (a named pipe put in its place does not block); not known when nothing
// is there or the query fails.
FileStamp stampOfPath(const QString& path);

}  // namespace patch::platform
