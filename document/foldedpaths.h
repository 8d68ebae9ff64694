#pragma once
// Every file's path lower-cased, as UTF-8 in one block, for the file filter:
// a key is looked for in one pass over the block rather than in a string per
// file. UTF-8 keeps a match of whole characters a match of bytes, so the
// byte search finds exactly the paths whose lower-cased text contains the
// lower-cased key.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace patch {

class FoldedPaths {
public:
    bool isEmpty() const { return m_files == 0; }
    void clear();
    // Folds the paths of files 0 .. files - 1, pathOf(i) giving each (an
    // empty view for a file without one). The block is sized first and
    // written once, never cleared first: fresh memory costs a page fault
    // per page, and on a million paths that is most of the work.
    template <typename PathOf>
    void build(int files, PathOf pathOf);
    // Sets `matches` to one flag per file: whether its path contains `key`,
    // which is already lower-cased.
    void match(const QString& key, std::vector<bool>& matches) const;

private:
    // Lowers the ASCII units of `path` into `out`, one byte a unit, and
    // gives every unit or-ed together: 0x80 or more when one is not ASCII.
    static char16_t lowerAscii(QStringView path, char* out);
    void allocate(int files, std::size_t bytes);

    int m_files = 0;
    std::size_t m_byteCount = 0;
    std::unique_ptr<char[]> m_bytes;
    // File i's bytes are m_bytes from m_start[i] up to m_start[i + 1]. The
    // paths come from a patch of at most 128 MiB, so the offsets fit.
    std::unique_ptr<std::uint32_t[]> m_start;
};

template <typename PathOf>
void FoldedPaths::build(int files, PathOf pathOf)
{
    clear();
    if (files <= 0)
        return;
    // Most patches name only ASCII paths, one byte a unit: one pass writes
    // them, the sizes known from the paths' lengths.
    std::size_t units = 0;
    for (int i = 0; i < files; ++i)
        units += std::size_t(pathOf(i).size());
    allocate(files, units);
    std::size_t at = 0;
    // The paths that are not ASCII, to go through the full rules.
    std::vector<int> wide;
    for (int i = 0; i < files; ++i) {
        const QStringView path = pathOf(i);
        if (lowerAscii(path, m_bytes.get() + at) >= 0x80)
            wide.push_back(i);
        at += std::size_t(path.size());
        m_start[std::size_t(i) + 1] = static_cast<std::uint32_t>(at);
    }
    if (wide.empty())
        return;

    // Their UTF-8 sizes the block again.
    std::vector<QByteArray> lowered;
    lowered.reserve(wide.size());
    std::size_t total = units;
    for (const int i : wide) {
        const QStringView path = pathOf(i);
        lowered.push_back(path.toString().toLower().toUtf8());
        total += std::size_t(lowered.back().size()) - std::size_t(path.size());
    }
    allocate(files, total);
    at = 0;
    std::size_t next = 0;
    for (int i = 0; i < files; ++i) {
        if (next < wide.size() && wide[next] == i) {
            const QByteArray& bytes = lowered[next++];
            std::copy(bytes.cbegin(), bytes.cend(), m_bytes.get() + at);
            at += std::size_t(bytes.size());
        } else {
            const QStringView path = pathOf(i);
            lowerAscii(path, m_bytes.get() + at);
            at += std::size_t(path.size());
        }
        m_start[std::size_t(i) + 1] = static_cast<std::uint32_t>(at);
    }
}

}  // namespace patch
