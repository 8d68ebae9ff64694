#include "platform/ownfile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace patch::platform {

namespace {

NodeKind kindOf(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return NodeKind::Regular;
    if (S_ISLNK(st.st_mode))
        return NodeKind::Link;
    return NodeKind::Other;
}

bool ownedByUser(const struct stat& st)
{
    return st.st_uid == ::geteuid();
}

// The folder part of a path ("." when it has none).
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Where the link `link` points, a relative target taken from the folder
// that holds the link. False with errno set when it cannot be read.
bool readLink(const QByteArray& link, QByteArray* target)
{
    QByteArray buffer(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink(link.constData(), buffer.data(), size_t(buffer.size()));
        if (n < 0)
            return false;
        if (n < buffer.size()) {
            buffer.truncate(n);
            break;
        }
        if (buffer.size() >= (1 << 16)) {
            errno = ENAMETOOLONG;
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
    *target = buffer.startsWith('/') ? buffer : folderOf(link) + '/' + buffer;
    return true;
}

// What one look found, and where the bytes are: the path itself, or the
// regular file a chain of links ends at, with that file's identity.
struct Place {
    PathFacts facts;
    QByteArray data;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    gid_t group = 0;
};

void noteFile(Place& place, const QByteArray& at, const struct stat& st)
{
    place.data = at;
    place.device = st.st_dev;
    place.inode = st.st_ino;
    place.mode = st.st_mode;
    place.group = st.st_gid;
}

Place look(const QString& path)
{
    Place place;
    place.data = QFile::encodeName(path);
    struct stat st {};
    if (place.data.isEmpty() || ::lstat(place.data.constData(), &st) != 0) {
        if (place.data.isEmpty() || errno != ENOENT)
            place.facts.error = place.data.isEmpty() ? ENOENT : errno;
        return place;
    }
    place.facts.kind = kindOf(st);
    place.facts.ownedByUser = ownedByUser(st);
    if (place.facts.kind == NodeKind::Regular)
        noteFile(place, place.data, st);
    if (place.facts.kind != NodeKind::Link)
        return place;

    // Invariant of the walk: `at` is a link and `st` its own status.
    place.facts.everyLinkOwned = true;
    QByteArray at = place.data;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        place.facts.everyLinkOwned = place.facts.everyLinkOwned && ownedByUser(st);
        QByteArray next;
        if (!readLink(at, &next)) {
            place.facts.error = errno;
            return place;
        }
        if (::lstat(next.constData(), &st) != 0) {
            if (errno == ELOOP)
                place.facts.loops = true;  // a folder on the way loops
            else if (errno != ENOENT && errno != ENOTDIR)
                place.facts.error = errno;
            return place;  // endKind stays Missing: the link leads nowhere
        }
        if (!S_ISLNK(st.st_mode)) {
            place.facts.endKind = kindOf(st);
            place.facts.endOwnedByUser = ownedByUser(st);
            if (place.facts.endKind == NodeKind::Regular)
                noteFile(place, next, st);
            return place;
        }
        at = next;
    }
    place.facts.loops = true;
    return place;
}

int openNoFollow(const QByteArray& path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

FileOutcome failed(int error)
{
    FileOutcome out;
    out.refusal = FileRefusal::Failed;
    out.error = error;
    return out;
}

FileOutcome refused(FileRefusal why, int error = 0)
{
    FileOutcome out;
    out.refusal = why;
    out.error = error;
    return out;
}

// Who may own the file a look found: the user, for every write.
enum class Owner { User, Anyone };

bool samePlace(const Place& place, const struct stat& st, Owner owner = Owner::User)
{
    return S_ISREG(st.st_mode) && st.st_dev == place.device && st.st_ino == place.inode
        && (owner == Owner::Anyone || ownedByUser(st));
}

// Opens the regular file the look found, never through a link, and checks
// that the file opened is that one. -1 with `out` set otherwise.
int openPlace(const Place& place, int flags, Owner owner, struct stat* st, FileOutcome* out)
{
    // O_NONBLOCK: should a pipe have taken the file's place, opening it
    // must not wait for a writer.
    const int fd = openNoFollow(place.data, flags | O_NONBLOCK);
    if (fd < 0) {
        *out = errno == ELOOP || errno == ENOENT ? refused(FileRefusal::Changed) : failed(errno);
        return -1;
    }
    if (::fstat(fd, st) != 0 || !samePlace(place, *st, owner)) {
        *out = refused(FileRefusal::Changed);
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A new file beside the path, complete and flushed, then renamed over it:
// a crash or a full disk leaves the old file or the new one, never half.
FileOutcome replaceWhole(const Place& place, FileUse use, const QByteArray& bytes)
{
    const QByteArray& target = place.data;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = folderOf(target);
    const QByteArray base = slash < 0 ? target : target.mid(slash + 1);
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = folder + "/." + base + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        // 0666 less the user's mask, as any new file; a replaced file's
        // mode follows below.
        fd = openNoFollow(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST)
            return failed(errno);
    }
    if (fd < 0)
        return failed(EEXIST);

    int error = 0;
    if (use == FileUse::Replace) {
        if (::fchmod(fd, place.mode & 07777) != 0)
            error = errno;
        // The group too, where the user may give it; else the new file has
        // the user's.
        const int groupKept = ::fchown(fd, uid_t(-1), place.group);
        (void)groupKept;
    }
    if (!error && (!writeAll(fd, bytes) || ::fsync(fd) != 0))
        error = errno ? errno : EIO;
    // What stands at the path must still be what the look found.
    FileOutcome out;
    if (!error) {
        struct stat st {};
        const bool present = ::lstat(target.constData(), &st) == 0;
        const bool same = use == FileUse::Create ? !present && errno == ENOENT : present && samePlace(place, st);
        if (!same)
            out = refused(FileRefusal::Changed);
        else if (::rename(temp.constData(), target.constData()) != 0)
            error = errno;
    }
    if (::close(fd) != 0 && !error && out.ok())
        error = errno;
    if (error)
        out = failed(error);
    if (!out.ok())
        ::unlink(temp.constData());
    return out;
}

// The file a chain of the user's own links ends at, written in place: the
// links and the file's other names stay. The space a longer content needs
// is reserved first, so a full disk refuses the edit before a byte changes.
FileOutcome editInPlace(const Place& place, const QByteArray& bytes)
{
    struct stat st {};
    FileOutcome out;
    const int fd = openPlace(place, O_RDWR, Owner::User, &st, &out);
    if (fd < 0)
        return out;
    int error = 0;
    if (bytes.size() > st.st_size) {
        const int r = ::posix_fallocate(fd, st.st_size, off_t(bytes.size() - st.st_size));
        if (r != 0 && r != EOPNOTSUPP && r != EINVAL)
            error = r;
    }
    if (!error && (!writeAll(fd, bytes) || ::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0))
        error = errno ? errno : EIO;
    if (::close(fd) != 0 && !error)
        error = errno;
    return error ? failed(error) : FileOutcome{};
}

}  // namespace

PathFacts factsOf(const QString& path)
{
    return look(path).facts;
}

FileOutcome readOwnFile(const QString& path, qint64 maxBytes, QByteArray* bytes)
{
    bytes->clear();
    const Place place = look(path);
    const FileRefusal refusal = readRefusal(place.facts);
    if (refusal != FileRefusal::None)
        return refused(refusal, place.facts.error);

    struct stat st {};
    FileOutcome out;
    const int fd = openPlace(place, O_RDONLY, Owner::Anyone, &st, &out);
    if (fd < 0)
        return out;
    if (st.st_size > maxBytes) {
        ::close(fd);
        out.refusal = FileRefusal::TooLarge;
        out.size = st.st_size;
        return out;
    }
    bytes->resize(qsizetype(st.st_size));
    qint64 got = 0;
    while (got < st.st_size) {
        const ssize_t r = ::read(fd, bytes->data() + got, size_t(st.st_size - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            out = failed(errno);
            break;
        }
        if (r == 0)
            break;  // shrank since it was opened: what is there is the file
        got += r;
    }
    ::close(fd);
    bytes->resize(qsizetype(got));
    if (!out.ok())
        bytes->clear();
    return out;
}

FileOutcome writeOwnFile(const QString& path, const QByteArray& bytes)
{
    const Place place = look(path);
    const FileDecision decision = decideUse(place.facts);
    switch (decision.use) {
    case FileUse::Refuse: return refused(decision.why, place.facts.error);
    case FileUse::EditEnd: return editInPlace(place, bytes);
    case FileUse::Create:
    case FileUse::Replace: break;
    }
    return replaceWhole(place, decision.use, bytes);
}

}  // namespace patch::platform
