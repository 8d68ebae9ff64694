#pragma once
// Reading a known number of bytes from a device that may hand them out in
// several pieces (a decoded mail part, a pipe-like device).

#include <QByteArray>
#include <QIODevice>

namespace patch {

// `size` bytes from the device's position, read as often as it takes;
// empty and false when fewer could be read.
inline bool readExactly(QIODevice* device, qint64 size, QByteArray& out)
{
    out = QByteArray(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 r = device->read(out.data() + got, size - got);
        if (r <= 0)
            break;
        got += r;
    }
    if (got == size)
        return true;
    out.clear();
    return false;
}

}  // namespace patch
