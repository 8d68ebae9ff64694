/*
 * Finds the current file's index in the kept list and offsets it, without wrapping round at the
 * ends.
 */
#include "document/filestep.h"

namespace patch {

FileStep fileStep(const QList<int>& shown, int current, int dir)
{
    if (shown.isEmpty())
        return {};
    const qsizetype at = shown.indexOf(current);
    const qsizetype to = at < 0 ? 0 : at + dir;
    if (to < 0 || to >= shown.size())
        return {-1, true};
    return {shown.at(to), false};
}

}  // namespace patch
