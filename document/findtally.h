#pragma once
// The matches of a find laid along the order of its stops (findStops), for
// the steps from one match to the next: each stop's place in the order is
// looked up by its file or commit, and the matches before a place are
// added up in a binary indexed tree, so an added count and a step each
// cost O(log stops) whatever the number of files; only a new order costs
// O(stops).
//
// Invariant (checked by the tests against findStep): step() gives what
// findStep gives for the same order and counts.

#include "document/findorder.h"

#include <QList>

#include <cstdint>
#include <functional>
#include <vector>

namespace patch {

class FindTally {
public:
    // The order to step in, each stop holding countOf(stop) matches. The
    // stops are distinct, as findStops lists them (a stop listed again
    // counts once, at its first place).
    void setOrder(const QList<FindStop>& stops, const std::function<std::int64_t(const FindStop&)>& countOf);
    // No order: every step finds nothing.
    void clear();
    bool hasOrder() const { return m_built; }

    // `count` more matches in `stop`; nothing for a stop the order lacks.
    void add(const FindStop& stop, std::int64_t count);
    // As findStep over the order and the counts added.
    FindPlace step(const FindPlace& current, int dir) const;
    std::int64_t total() const { return m_total; }

private:
    // The position of `stop` in the order; -1 when it has none.
    int positionOf(const FindStop& stop) const;
    // The matches of the positions before `end`.
    std::int64_t before(int end) const;
    // The first position whose matches take the sum past `sum` (sum <
    // total); the position of match number sum + 1.
    int holding(std::int64_t sum) const;

    bool m_built = false;
    QList<FindStop> m_stops;
    std::vector<std::int32_t> m_ofFile;    // position by file index; -1: none
    std::vector<std::int32_t> m_ofCommit;  // position of a message by commit
    std::vector<std::int64_t> m_counts;    // by position
    std::vector<std::int64_t> m_tree;      // the binary indexed tree, from 1
    std::int64_t m_total = 0;
};

}  // namespace patch
