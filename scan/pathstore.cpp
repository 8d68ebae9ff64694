#include "scan/pathstore.h"

#include <cstring>

namespace patch {

namespace {

// 32 KiB a block; a path longer than an eighth of it gets its own string.
constexpr qsizetype kBlockChars = 16384;
constexpr qsizetype kLongestKept = kBlockChars / 8;

}  // namespace

QString PathStore::keep(const QString& path)
{
    const qsizetype n = path.size();
    if (n == 0 || n > kLongestKept)
        return path;
    if (!m_block.d_ptr() || m_used + n + 1 > m_block.constAllocatedCapacity() - m_block.freeSpaceAtBegin()) {
        QString fresh;
        fresh.reserve(kBlockChars);
        m_block = fresh.data_ptr();
        m_used = 0;
    }
    // The characters past the block's own (empty) text are written once and
    // only read afterwards; every shared string reads its text and the
    // terminator after it, as Qt's allocated strings have.
    char16_t* at = m_block.data() + m_used;
    std::memcpy(at, path.utf16(), static_cast<std::size_t>(n) * sizeof(char16_t));
    at[n] = u'\0';
    m_used += n + 1;
    m_block.ref();
    return QString(QString::DataPointer(m_block.d_ptr(), at, n));
}

}  // namespace patch
