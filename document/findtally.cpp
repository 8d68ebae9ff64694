#include "document/findtally.h"

#include <algorithm>

namespace patch {

void FindTally::clear()
{
    *this = FindTally();
}

void FindTally::setOrder(const QList<FindStop>& stops, const std::function<std::int64_t(const FindStop&)>& countOf)
{
    clear();
    m_built = true;
    m_stops = stops;
    const auto n = static_cast<std::size_t>(stops.size());
    int maxFile = -1, maxCommit = -1;
    for (const FindStop& s : stops) {
        maxFile = std::max(maxFile, int(s.file));
        maxCommit = std::max(maxCommit, s.file < 0 ? int(s.commit) : -1);
    }
    m_ofFile.assign(std::size_t(maxFile + 1), -1);
    m_ofCommit.assign(std::size_t(maxCommit + 1), -1);
    m_counts.assign(n, 0);
    m_tree.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const FindStop& s = stops.at(qsizetype(i));
        std::vector<std::int32_t>& of = s.file >= 0 ? m_ofFile : m_ofCommit;
        const int key = s.file >= 0 ? s.file : s.commit;
        // A stop listed twice keeps its first place, as indexOf finds it.
        if (key >= 0 && of[std::size_t(key)] < 0)
            of[std::size_t(key)] = std::int32_t(i);
        const std::int64_t c = key >= 0 && of[std::size_t(key)] == std::int32_t(i) ? std::max<std::int64_t>(0, countOf(s)) : 0;
        m_counts[i] = c;
        m_total += c;
        // Built in one pass: each node hands its sum to its parent.
        m_tree[i + 1] += c;
        const std::size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
        if (parent <= n)
            m_tree[parent] += m_tree[i + 1];
    }
}

int FindTally::positionOf(const FindStop& stop) const
{
    const std::vector<std::int32_t>& of = stop.file >= 0 ? m_ofFile : m_ofCommit;
    const int key = stop.file >= 0 ? stop.file : stop.commit;
    if (key < 0 || std::size_t(key) >= of.size())
        return -1;
    return of[std::size_t(key)];
}

void FindTally::add(const FindStop& stop, std::int64_t count)
{
    const int at = positionOf(stop);
    if (at < 0 || count <= 0)
        return;
    m_counts[std::size_t(at)] += count;
    m_total += count;
    for (std::size_t i = std::size_t(at) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += count;
}

std::int64_t FindTally::before(int end) const
{
    std::int64_t sum = 0;
    for (std::size_t i = std::size_t(end); i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return sum;
}

int FindTally::holding(std::int64_t sum) const
{
    // Down the tree from its highest power of two: `pos` positions whose
    // matches add up to no more than `sum`.
    std::size_t pos = 0;
    std::size_t bit = 1;
    while (bit * 2 < m_tree.size())
        bit *= 2;
    for (; bit > 0; bit /= 2) {
        if (pos + bit < m_tree.size() && m_tree[pos + bit] <= sum) {
            pos += bit;
            sum -= m_tree[pos];
        }
    }
    return int(pos);
}

FindPlace FindTally::step(const FindPlace& current, int dir) const
{
    if (m_total <= 0)
        return {};
    const bool forward = dir >= 0;
    const int at = current.place > 0 ? positionOf(current.stop) : -1;
    if (at >= 0) {
        const std::int64_t inStop = current.inStop + (forward ? 1 : -1);
        if (inStop >= 0 && inStop < m_counts[std::size_t(at)])
            return {current.stop, inStop, before(at) + inStop + 1};
    }
    int to = 0;
    if (forward) {
        // The first match after the current stop's, else the first of all.
        const std::int64_t upTo = at >= 0 ? before(at + 1) : 0;
        to = holding(upTo < m_total ? upTo : 0);
    } else {
        // The last match before the current stop's, else the last of all.
        const std::int64_t below = at >= 0 ? before(at) : 0;
        to = holding((below > 0 ? below : m_total) - 1);
    }
    const std::int64_t inStop = forward ? 0 : m_counts[std::size_t(to)] - 1;
    return {m_stops.at(to), inStop, before(to) + inStop + 1};
}

}  // namespace patch
