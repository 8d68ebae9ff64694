#pragma once
// Every file's path lower-cased, as UTF-8 in one block, for the file filter:
// a key is looked for in one pass over the block rather than in a string per
// file. UTF-8 keeps a match of whole characters a match of bytes, so the
// byte search finds exactly the paths whose lower-cased text contains the
// lower-cased key.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace patch {

class FoldedPaths {
public:
    bool isEmpty() const { return m_start.size() <= 1; }
    void clear();
    // Folds the paths of files 0 .. files - 1, pathOf(i) giving each (an
    // empty view for a file without one). The block is sized first and
    // written once: fresh memory costs a page fault per page, and a block
    // that grew by doubling would touch twice its size.
    template <typename PathOf>
    void build(int files, PathOf pathOf);
    int fileCount() const { return static_cast<int>(m_start.size()) - 1; }
    // Sets `matches` to one flag per file: whether its path contains `key`,
    // which is already lower-cased.
    void match(const QString& key, std::vector<bool>& matches) const;

private:
    static bool isAscii(QStringView path);
    // An ASCII path lowered as the full rules would, one byte a character.
    static void lowerAscii(QStringView path, char* out);

    std::string m_bytes;
    // File i's bytes are m_bytes from m_start[i] up to m_start[i + 1]. The
    // paths come from a patch of at most 128 MiB, so the offsets fit.
    std::vector<std::uint32_t> m_start{0};
};

template <typename PathOf>
void FoldedPaths::build(int files, PathOf pathOf)
{
    clear();
    // The rare path that is not ASCII goes through the full rules once.
    std::vector<std::pair<int, QByteArray>> others;
    std::size_t total = 0;
    for (int i = 0; i < files; ++i) {
        const QStringView path = pathOf(i);
        if (isAscii(path)) {
            total += std::size_t(path.size());
        } else {
            others.emplace_back(i, path.toString().toLower().toUtf8());
            total += std::size_t(others.back().second.size());
        }
    }
    m_bytes.resize(total);
    m_start.resize(std::size_t(files) + 1);
    std::size_t at = 0;
    std::size_t other = 0;
    for (int i = 0; i < files; ++i) {
        if (other < others.size() && others[other].first == i) {
            const QByteArray& bytes = others[other++].second;
            m_bytes.replace(at, std::size_t(bytes.size()), bytes.constData(), std::size_t(bytes.size()));
            at += std::size_t(bytes.size());
        } else {
            const QStringView path = pathOf(i);
            lowerAscii(path, m_bytes.data() + at);
            at += std::size_t(path.size());
        }
        m_start[std::size_t(i) + 1] = static_cast<std::uint32_t>(at);
    }
}

}  // namespace patch
