#pragma once
// The search of one file section, private to search/: the hunk lines are
// found as the rows job's walk finds them (materialize/sectionwalk.h): the
// same hunk headers, counts, no-newline markers and refusals, rows numbered
// in the same order, the encoding settled the same way (UTF-8 assumed, and
// detected by detectLinesEncoding from the first line that is not ASCII when
// a line is not UTF-8; a mail part's declared charset otherwise).

#include "materialize/sectionfile.h"
#include "search/findjob.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <vector>

namespace patch {

// The bytes one thread read last from the plain patch: a run of items
// (search/findruns.h) read with one read.
struct PatchWindow {
    std::int64_t start = -1;
    QByteArray bytes;
    bool holds(std::int64_t from, std::int64_t to) const
    {
        return start >= 0 && from >= start && from <= to && to <= start + bytes.size();
    }
};

struct SectionFound {
    std::int64_t count = 0;
    std::vector<FindMatch> matches;
    bool changed = false;  // not the lines the scan read
    bool refused = false;  // the rows job would build no rows
    bool cancelled = false;
};

// Takes one match from `budget`, what may still be kept over the whole
// search: false when nothing is left. The first match refused takes the
// budget below zero, which tells that matches were counted past the bound;
// after that the budget is only read, so threads counting a million
// matches do not all write the one counter.
inline bool takeFromBudget(std::atomic<std::int64_t>& budget)
{
    return budget.load(std::memory_order_relaxed) >= 0 && budget.fetch_sub(1, std::memory_order_relaxed) > 0;
}

// `budget` is what may still be kept over the whole search; it is taken
// from as matches are kept. `plain` is the patch as one thread keeps it
// open for the sections outside encoded parts: opened (and checked against
// the scan's stamp) at the first, positioned at each after it; a section of
// an encoded part opens a decoder of its own.
SectionFound searchSection(const FindJob& job, int fileIndex, const std::atomic<bool>* cancelFlag,
                           std::atomic<std::int64_t>& budget, OpenedSection& plain);

// The same of a section outside encoded parts that `window` holds whole,
// read while `plain` was the patch scanned (the caller checked the stamp
// after the read). Its lines are walked in memory, the content digest
// folded in the same pass; only a section that is not UTF-8 is read again,
// from `plain`, for detection to settle its encoding.
SectionFound searchSectionInWindow(const FindJob& job, int fileIndex, const std::atomic<bool>* cancelFlag,
                                   std::atomic<std::int64_t>& budget, OpenedSection& plain, const PatchWindow& window);

}  // namespace patch
