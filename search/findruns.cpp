// The runs of a search: the items sorted by where they lie (the sections
// and the messages each come in the patch's order already, so two sorted
// lists are merged), then swept once.

#include "search/findruns.h"

#include <algorithm>

namespace patch {

namespace {

struct Placed {
    FindItem item;
    std::int64_t start = 0;  // in the plain patch: where the item, or its encoded part, begins
    std::int64_t end = 0;
    bool plain = true;
};

bool before(const Placed& a, const Placed& b) { return a.start < b.start; }

}  // namespace

FindRuns findRunsOf(const FindJob& job)
{
    std::vector<Placed> placed;
    placed.reserve(job.sections.size() + job.messages.size());
    for (std::size_t i = 0; i < job.sections.size(); ++i) {
        const FindSection& s = job.sections[i];
        if (!s.searched)
            continue;
        const bool plain = !s.part.isEncoded();
        // A record whose end lies before its start reads as empty.
        placed.push_back({{static_cast<std::int32_t>(i), false}, plain ? s.start : s.part.rawStart,
                          plain ? std::max(s.start, s.end) : s.part.rawStart, plain});
    }
    const auto sectionsEnd = static_cast<std::ptrdiff_t>(placed.size());
    for (std::size_t i = 0; i < job.messages.size(); ++i) {
        const CommitMessage& m = job.messages[i];
        if (m.start < 0 || m.end <= m.start)
            continue;
        const bool plain = !m.part.isEncoded();
        placed.push_back({{static_cast<std::int32_t>(i), true}, plain ? m.start : m.part.rawStart,
                          plain ? m.end : m.part.rawStart, plain});
    }
    const auto middle = placed.begin() + sectionsEnd;
    if (!std::is_sorted(placed.begin(), middle, before))
        std::stable_sort(placed.begin(), middle, before);
    if (!std::is_sorted(middle, placed.end(), before))
        std::stable_sort(middle, placed.end(), before);
    std::inplace_merge(placed.begin(), middle, placed.end(), before);

    FindRuns out;
    out.items.reserve(placed.size());
    for (const Placed& p : placed) {
        const bool windowable = p.plain && p.end - p.start <= kRunBytes;
        const auto at = static_cast<std::int32_t>(out.items.size());
        out.items.push_back(p.item);
        if (windowable && !out.runs.empty()) {
            FindRun& open = out.runs.back();
            if (open.windowed && std::max(open.end, p.end) - open.start <= kRunBytes) {
                open.end = std::max(open.end, p.end);
                open.endItem = at + 1;
                continue;
            }
        }
        out.runs.push_back({p.start, windowable ? p.end : p.start, at, at + 1, windowable});
    }
    return out;
}

}  // namespace patch
