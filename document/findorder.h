#pragma once
// The order in which find's next and previous go through the matches: the
// files the tree's filter keeps, in the tree's order, with each commit's
// message standing just before the first row of that commit (its commit row
// in a series, or its first kept file when the tree has no commit rows);
// and the step from one match to the next in that order, as pure functions.

#include <QList>

#include <cstdint>
#include <functional>

namespace patch {

class PathTree;

// What the matches of a find stand in: a file (commit -1) or a commit's
// message (file -1).
struct FindStop {
    std::int32_t file = -1;
    std::int32_t commit = -1;
    bool operator==(const FindStop& other) const { return file == other.file && commit == other.commit; }
    bool operator!=(const FindStop& other) const { return !(*this == other); }
};

// The stops of `tree` as its rows list them. A commit's message stands once,
// before the first of its rows the filter keeps; a commit none of whose rows
// are kept has no stop, as a file the filter hides has none.
QList<FindStop> findStops(const PathTree& tree);

// Where a match stands: its stop, its number among the stop's matches from
// 0, and its number among all the matches of the stops from 1 (0: no match).
struct FindPlace {
    FindStop stop;
    std::int64_t inStop = 0;
    std::int64_t place = 0;
};

// The match after (`dir` > 0) or before (`dir` < 0) `current`, round the
// ends; `countOf` is how many matches a stop holds. From no match (place 0)
// or from a stop `stops` does not hold, the step goes to the first match
// (`dir` > 0) or the last. No stop with a match: place 0.
FindPlace findStep(const QList<FindStop>& stops, const std::function<std::int64_t(const FindStop&)>& countOf,
                   const FindPlace& current, int dir);

}  // namespace patch
