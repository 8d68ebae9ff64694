#include "materialize/commonends.h"

#include "materialize/wordtokens.h"

#include <algorithm>

namespace patch {

CommonEnds commonEnds(QStringView a, QStringView b)
{
    auto cutInBoth = [&](qsizetype inA, qsizetype inB) { return startsToken(a, inA) && startsToken(b, inB); };
    CommonEnds ends;
    // Inside the shared units both texts are cut alike; only where they
    // begin may one text go on with a token the other does not have.
    qsizetype end = commonEnding(a, b);
    while (end > 0 && !cutInBoth(a.size() - end, b.size() - end))
        --end;
    qsizetype start = commonOpening(a.first(a.size() - end), b.first(b.size() - end));
    while (start > 0 && !cutInBoth(start, start))
        --start;
    ends.start = static_cast<int>(start);
    ends.end = static_cast<int>(end);
    ends.startTokens = countTokens(a.first(start));
    ends.endTokens = countTokens(a.last(end));
    Q_ASSERT(start + end <= std::min(a.size(), b.size()));
    return ends;
}

}  // namespace patch
