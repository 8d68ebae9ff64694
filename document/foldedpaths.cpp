#include "document/foldedpaths.h"

#include <string_view>

namespace patch {

void FoldedPaths::clear()
{
    m_files = 0;
    m_byteCount = 0;
    m_bytes.reset();
    m_start.reset();
}

void FoldedPaths::allocate(int files, std::size_t bytes)
{
    m_files = files;
    m_byteCount = bytes;
    // Left uninitialised: every byte and offset is written once.
    m_bytes.reset(new char[bytes > 0 ? bytes : 1]);
    m_start.reset(new std::uint32_t[std::size_t(files) + 1]);
    m_start[0] = 0;
}

char16_t FoldedPaths::lowerAscii(QStringView path, char* out)
{
    char16_t seen = 0;
    const char16_t* in = path.utf16();
    for (qsizetype i = 0, n = path.size(); i < n; ++i) {
        const char16_t u = in[i];
        seen |= u;
        out[i] = char(u >= u'A' && u <= u'Z' ? u + 32 : u);
    }
    return seen;
}

void FoldedPaths::match(const QString& key, std::vector<bool>& matches) const
{
    matches.assign(std::size_t(m_files), key.isEmpty());
    if (key.isEmpty() || m_files == 0)
        return;
    const QByteArray utf8 = key.toUtf8();
    const std::string_view needle(utf8.constData(), std::size_t(utf8.size()));
    const std::string_view hay(m_bytes.get(), m_byteCount);
    // A hit that runs from one path into the next is no match; the search
    // then goes on from the next byte, so no match inside it is lost.
    int file = 0;
    std::size_t pos = hay.find(needle);
    while (pos != std::string_view::npos) {
        while (m_start[std::size_t(file) + 1] <= pos)
            ++file;
        const std::size_t end = m_start[std::size_t(file) + 1];
        if (pos + needle.size() <= end) {
            matches[std::size_t(file)] = true;
            pos = end;
        } else {
            ++pos;
        }
        pos = hay.find(needle, pos);
    }
}

}  // namespace patch
