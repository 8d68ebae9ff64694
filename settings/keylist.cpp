#include "settings/keylist.h"

namespace patch {

namespace {

// Calls `take(part)` for each non-empty trimmed part of `list`, in order,
// until it returns false. Returns where the walk stopped: just after the
// "|" ahead of the part refused, or the list's size.
template <typename Take>
qsizetype walkKeys(const QString& list, Take take)
{
    qsizetype from = 0;
    while (from < list.size()) {
        qsizetype to = list.indexOf(QLatin1Char('|'), from);
        if (to < 0)
            to = list.size();
        const QString part = list.mid(from, to - from).trimmed();
        if (!part.isEmpty() && !take(part))
            return from;
        from = to + 1;
    }
    return list.size();
}

}  // namespace

TakenKeys takenKeys(const QString& list)
{
    TakenKeys out;
    walkKeys(list, [&out](const QString& part) {
        if (out.keys.size() == kMaxKeysPerCommand) {
            out.cut = true;
            return false;
        }
        out.keys.append(part);
        return true;
    });
    return out;
}

QString boundedKeyList(const QString& list, bool* cut)
{
    int taken = 0;
    const qsizetype stop = walkKeys(list, [&taken](const QString&) { return taken++ < kMaxKeysPerCommand; });
    *cut = stop < list.size();
    // The separator before the first key left out goes with it.
    return *cut ? list.left(stop - 1) : list;
}

}  // namespace patch
