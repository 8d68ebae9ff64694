#pragma once
// The visible nodes of a tree as a view lists them: every node's visible
// children, in index order, and each visible node's row under its parent.
// Addressed by slot: node n has slot n + 1, slot 0 stands for the top level.
// Flat arrays, so that listing a million nodes allocates nothing per node.

#include <cstdint>
#include <vector>

namespace patch {

class ShownRows {
public:
    // Lists the nodes 0 .. count - 1 for which visible(n) holds. Every node
    // must come after its parent; parentOf(n) is -1 at the top level.
    template <typename Visible, typename ParentOf>
    void rebuild(int count, Visible visible, ParentOf parentOf);

    // Visible rows at every level, shown or inside collapsed rows.
    int size() const { return static_cast<int>(m_childSlots.size()); }
    // 0 for a slot out of range.
    int childCount(int slot) const
    {
        if (slot < 0 || slot + 1 >= static_cast<int>(m_childStart.size()))
            return 0;
        return m_childStart[slot + 1] - m_childStart[slot];
    }
    // The slot of a child; `row` must be below childCount(slot).
    int child(int slot, int row) const { return m_childSlots[m_childStart[slot] + row]; }
    // The row of a slot under its parent; -1 when hidden or out of range.
    int rowOf(int slot) const
    {
        return slot >= 0 && slot < static_cast<int>(m_rowOfSlot.size()) ? m_rowOfSlot[slot] : -1;
    }

private:
    // The children of slot s are m_childSlots from m_childStart[s] up to
    // m_childStart[s + 1].
    std::vector<std::int32_t> m_childStart;
    std::vector<std::int32_t> m_childSlots;
    std::vector<std::int32_t> m_rowOfSlot;
};

template <typename Visible, typename ParentOf>
void ShownRows::rebuild(int count, Visible visible, ParentOf parentOf)
{
    // Every child names its parent, comes after it, and each child list is
    // in index order; so sorting the visible nodes by parent slot, a counting
    // sort taken in index order, yields every list without reading one.
    // Entry s + 2 first counts the children of slot s; after the running sum,
    // entry s + 1 holds where the list of s starts and is advanced as the
    // list fills, ending where the next list starts. The last entry goes.
    m_childStart.assign(std::size_t(count) + 3, 0);
    for (int n = 0; n < count; ++n) {
        if (visible(n))
            ++m_childStart[std::size_t(parentOf(n) + 3)];
    }
    for (std::size_t i = 1; i < m_childStart.size(); ++i)
        m_childStart[i] += m_childStart[i - 1];
    m_childSlots.resize(std::size_t(m_childStart.back()));
    for (int n = 0; n < count; ++n) {
        if (visible(n))
            m_childSlots[std::size_t(m_childStart[std::size_t(parentOf(n) + 2)]++)] = n + 1;
    }
    m_childStart.pop_back();

    m_rowOfSlot.assign(std::size_t(count) + 1, -1);
    for (int slot = 0; slot <= count; ++slot) {
        const int first = m_childStart[slot];
        const int end = m_childStart[slot + 1];
        for (int i = first; i < end; ++i)
            m_rowOfSlot[std::size_t(m_childSlots[std::size_t(i)])] = i - first;
    }
}

}  // namespace patch
