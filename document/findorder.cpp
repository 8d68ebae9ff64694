/*
 * Flattens the tree's visible rows into a list of stops and steps through the matches they hold.
 * findStops() walks the nodes once; findStep() keeps no state and works from that list, a count
 * callback and the current place. It first tries to stay inside the current stop, then searches
 * round the list.
 */
#include "document/findorder.h"

#include "document/pathtree.h"

#include <vector>

namespace patch {

QList<FindStop> findStops(const PathTree& tree)
{
    QList<FindStop> stops;
    const ScanOutcome* outcome = tree.outcome();
    if (!outcome)
        return stops;
    const auto commits = static_cast<std::size_t>(outcome->commits.size());
    std::vector<bool> placed(commits, false);
    const auto placeMessage = [&](int commit) {
        // A commit's row and its files each ask for the message; the flag lets only the first
        // request through.
        if (commit < 0 || std::size_t(commit) >= commits || placed[std::size_t(commit)])
            return;
        placed[std::size_t(commit)] = true;
        stops.append({-1, commit});
    };
    // Nodes are numbered as the view lists them, each before its children:
    // a commit's row comes before its files.
    for (int n = 0; n < tree.nodeCount(); ++n) {
        if (!tree.isVisible(n))
            continue;
        if (tree.kindOf(n) == PathNodeKind::CommitNode) {
            placeMessage(tree.commitOf(n));
        } else if (tree.kindOf(n) == PathNodeKind::FileNode) {
            const int file = tree.fileOf(n);
            if (file < 0 || file >= outcome->files.size())
                continue;
            placeMessage(outcome->files.at(file).commitIndex);
            stops.append({file, -1});
        }
    }
    return stops;
}

FindPlace findStep(const QList<FindStop>& stops, const std::function<std::int64_t(const FindStop&)>& countOf,
                   const FindPlace& current, int dir)
{
    const int n = int(stops.size());
    const int step = dir < 0 ? -1 : 1;
    const int at = current.place > 0 ? int(stops.indexOf(current.stop)) : -1;
    // The matches of the stops before stop `i`.
    const auto before = [&](int i) {
        std::int64_t sum = 0;
        for (int j = 0; j < i; ++j)
            sum += countOf(stops.at(j));
        return sum;
    };
    if (at >= 0) {
        const std::int64_t inStop = current.inStop + step;
        if (inStop >= 0 && inStop < countOf(current.stop))
            return {current.stop, inStop, before(at) + inStop + 1};
    }
    // On to the next (previous) stop with matches, round the ends.
    const int start = at >= 0 ? at : (step > 0 ? -1 : n);
    // Running k up to n tries the current stop last, so when it alone has matches the step wraps
    // from its last match to its first.
    for (int k = 1; k <= n; ++k) {
        // Adding n keeps a backward step in range: with n = 3 and start 0, -1 % 3 is -1, which
        // becomes 2.
        const int i = ((start + step * k) % n + n) % n;
        const std::int64_t count = countOf(stops.at(i));
        if (count <= 0)
            continue;
        const std::int64_t inStop = step > 0 ? 0 : count - 1;
        return {stops.at(i), inStop, before(i) + inStop + 1};
    }
    return {};
}

}  // namespace patch
