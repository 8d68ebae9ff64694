#pragma once
// How the search shares out its work: the file sections and the commit
// messages that lie in the plain patch are taken in the patch's byte order
// and gathered into runs, each a stretch of at most kRunBytes that one
// thread reads with one read and then looks at from memory. A section or a
// message longer than that, or one inside an encoded mail part, is a run of
// its own that is read from its device.
//
// Invariant: every searched section and every message with text is in
// exactly one run; a windowed run's items lie in [start, end), in ascending
// order of their first byte, and end - start is at most kRunBytes. The
// thread that reads a run does not take it on trust: an item its window
// does not hold whole (a short read, a record out of order) is read from
// its device instead, as an unwindowed item is.

#include "search/findjob.h"

#include <cstdint>
#include <vector>

namespace patch {

inline constexpr std::int64_t kRunBytes = 512 * 1024;

struct FindItem {
    std::int32_t index = -1;  // the file's index, or the commit's for a message
    bool message = false;
};

struct FindRun {
    std::int64_t start = 0;  // the stretch a windowed run reads
    std::int64_t end = 0;
    std::int32_t firstItem = 0;  // [firstItem, endItem) of FindRuns::items
    std::int32_t endItem = 0;
    bool windowed = false;  // false: each item is read from its own device
};

struct FindRuns {
    std::vector<FindItem> items;
    std::vector<FindRun> runs;
};

FindRuns findRunsOf(const FindJob& job);

}  // namespace patch
