/*
 * Keeps match counts per file and rolls them up into the rows above each file. add() records a
 * count for a hidden file too but sums only visible ones, so refilter() can rebuild the sums from
 * the file counts alone. ofNode() answers a file's row from the file counts and other rows from
 * the sums.
 */
#include "document/findcounts.h"

#include "document/pathtree.h"

namespace patch {

void FindCounts::start(const PathTree& tree)
{
    m_tree = &tree;
    m_files.clear();
    m_sums.clear();
}

void FindCounts::stop()
{
    m_tree = nullptr;
    m_files.clear();
    m_sums.clear();
}

void FindCounts::add(int file, std::int64_t count)
{
    if (!m_tree || count <= 0)
        return;
    const int node = m_tree->nodeForFile(file);
    if (node < 0)
        return;
    // Both tables get their size from the tree as it stands at the first match, and refilter()
    // keeps that size.
    if (m_files.empty()) {
        m_files.assign(std::size_t(m_tree->outcome() ? m_tree->outcome()->files.size() : 0), 0);
        m_sums.assign(std::size_t(m_tree->nodeCount()), 0);
    }
    if (std::size_t(file) >= m_files.size())
        return;
    m_files[std::size_t(file)] += count;
    if (m_tree->isVisible(node))
        addAbove(node, count);
}

void FindCounts::addAbove(int node, std::int64_t count)
{
    // Starts at the parent, so a file's own node holds no sum; a negative parent ends the climb.
    for (int up = m_tree->parentOf(node); up >= 0; up = m_tree->parentOf(up))
        m_sums[std::size_t(up)] += count;
}

void FindCounts::refilter()
{
    if (!m_tree || m_files.empty())
        return;
    m_sums.assign(m_sums.size(), 0);
    for (std::size_t file = 0; file < m_files.size(); ++file) {
        if (m_files[file] == 0)
            continue;
        const int node = m_tree->nodeForFile(int(file));
        if (node >= 0 && m_tree->isVisible(node))
            addAbove(node, m_files[file]);
    }
}

std::int64_t FindCounts::ofFile(int file) const
{
    if (!m_tree)
        return -1;
    return file >= 0 && std::size_t(file) < m_files.size() ? m_files[std::size_t(file)] : 0;
}

std::int64_t FindCounts::ofNode(int node) const
{
    if (!m_tree)
        return -1;
    if (node < 0 || node >= m_tree->nodeCount())
        return 0;
    const int file = m_tree->fileOf(node);
    if (file >= 0)
        return ofFile(file);
    return std::size_t(node) < m_sums.size() ? m_sums[std::size_t(node)] : 0;
}

}  // namespace patch
