#pragma once
// Reading a known number of bytes from a device that may hand them out in
// several pieces (a decoded mail part, a pipe-like device, a file system
// that returns short reads).

#include <QByteArray>
#include <QIODevice>

namespace patch {

// Up to `size` bytes from the device's position into `out`, read as often as
// it takes: fewer only at the device's end or on an error.
inline void readUpTo(QIODevice* device, qint64 size, QByteArray& out)
{
    out = QByteArray(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 r = device->read(out.data() + got, size - got);
        if (r <= 0)
            break;
        got += r;
    }
    out.truncate(got);
}

// `size` bytes from the device's position, read as often as it takes;
// empty and false when fewer could be read.
inline bool readExactly(QIODevice* device, qint64 size, QByteArray& out)
{
    readUpTo(device, size, out);
    if (out.size() == size)
        return true;
    out.clear();
    return false;
}

// Up to `size` of the bytes at the device's position, read whole and then
// given back (the device is seeked to where it was), so that what is decided
// on a patch's head does not hang on how many bytes one read hands out. A
// sequential device cannot give bytes back: it is peeked, as far as its
// buffer holds. False when the position could not be restored.
inline bool peekExactly(QIODevice* device, qint64 size, QByteArray& out)
{
    if (device->isSequential()) {
        out = device->peek(size);
        return true;
    }
    const qint64 at = device->pos();
    readUpTo(device, size, out);
    return device->seek(at);
}

}  // namespace patch
