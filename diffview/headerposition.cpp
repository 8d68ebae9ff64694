/*
 * Builds the badge text from plain numbers, leaving out what is out of range.
 */
#include "diffview/headerposition.h"

namespace patch::ui {

QString groupedCount(long long n)
{
    const bool negative = n < 0;
    QString digits = QString::number(negative ? -n : n);
    // Working from the right keeps the remaining positions valid: 1234567 gets commas at 4, then
    // 1. Stopping above 0 avoids a leading comma.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString positionBadge(int place, int files, int hunk, int hunks)
{
    if (place < 1 || place > files)
        return {};
    QString text = groupedCount(place) + QStringLiteral(" / ") + groupedCount(files);
    if (hunk >= 1 && hunk <= hunks)
        text += QStringLiteral(" \u00B7 hunk ") + groupedCount(hunk) + QStringLiteral(" / ") + groupedCount(hunks);
    return text;
}

}  // namespace patch::ui
