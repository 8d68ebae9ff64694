#include "filetree/foldedpaths.h"

#include <string_view>

namespace patch {

void FoldedPaths::clear()
{
    m_bytes.clear();
    m_start.assign(1, 0);
}

bool FoldedPaths::isAscii(QStringView path)
{
    char16_t seen = 0;
    const char16_t* in = path.utf16();
    for (qsizetype i = 0, n = path.size(); i < n; ++i)
        seen |= in[i];
    return seen < 0x80;
}

void FoldedPaths::lowerAscii(QStringView path, char* out)
{
    const char16_t* in = path.utf16();
    for (qsizetype i = 0, n = path.size(); i < n; ++i) {
        const char16_t u = in[i];
        out[i] = char(u >= u'A' && u <= u'Z' ? u + 32 : u);
    }
}

void FoldedPaths::match(const QString& key, std::vector<bool>& matches) const
{
    const int files = fileCount();
    matches.assign(std::size_t(files), key.isEmpty());
    if (key.isEmpty())
        return;
    const QByteArray utf8 = key.toUtf8();
    const std::string_view needle(utf8.constData(), std::size_t(utf8.size()));
    const std::string_view hay(m_bytes);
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
