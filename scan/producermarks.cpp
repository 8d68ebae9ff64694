#include "scan/producermarks.h"

#include "scan/bytes.h"

namespace patch {

namespace {

// `count` decimal digits at `pos`; -1 when there are not as many.
int digitsAt(QByteArrayView s, qsizetype pos, int count)
{
    int value = 0;
    for (qsizetype i = pos; i < pos + count; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9')
            return -1;
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// Both names agree after their first component ("left/x" and "right/x").
bool sameAfterFirstComponent(QByteArrayView a, QByteArrayView b)
{
    const qsizetype slashA = a.indexOf('/');
    const qsizetype slashB = b.indexOf('/');
    return slashA >= 0 && slashB >= 0 && slashA + 1 < a.size() && a.sliced(slashA + 1) == b.sliced(slashB + 1);
}

// How many " and " a "Binary files" line is split at before the first one
// is taken: names rarely hold the word, and each try compares the names.
constexpr int kBinaryNameSplits = 64;

}  // namespace

// Recursive folder comparisons name both trees: "old/x/y" and "new/x/y" are
// the file "x/y", as `patch -p1` reads them.
bool dropTreeNames(QString& oldPath, QString& newPath)
{
    const qsizetype oldSlash = oldPath.indexOf(QLatin1Char('/'));
    const qsizetype newSlash = newPath.indexOf(QLatin1Char('/'));
    if (oldSlash <= 0 || newSlash <= 0 || oldSlash + 1 == oldPath.size())
        return false;
    const QStringView rest = QStringView(oldPath).sliced(oldSlash + 1);
    if (rest != QStringView(newPath).sliced(newSlash + 1)
        || QStringView(oldPath).first(oldSlash) == QStringView(newPath).first(newSlash))
        return false;
    oldPath = rest.toString();
    newPath = oldPath;
    return true;
}

int agreeingDepth(QStringView oldPath, QStringView newPath, int most)
{
    if (oldPath.isEmpty() || newPath.isEmpty())
        return -1;
    for (int depth = 0; depth <= most; ++depth) {
        if (oldPath == newPath)
            return depth;
        const qsizetype oldSlash = oldPath.indexOf(QLatin1Char('/'));
        const qsizetype newSlash = newPath.indexOf(QLatin1Char('/'));
        if (oldSlash < 0 || newSlash < 0)
            return -1;
        oldPath = oldPath.sliced(oldSlash + 1);
        newPath = newPath.sliced(newSlash + 1);
        if (oldPath.isEmpty() || newPath.isEmpty())
            return -1;
    }
    return -1;
}

// GNU diff's time stamp "YYYY-MM-DD HH:MM:SS[.fraction] +HHMM" naming the
// Unix epoch, in any zone: what diff -N writes for a missing file.
bool isEpochStamp(QByteArrayView s)
{
    int day = 0;
    if (startsWithText(s, "1969-12-31 "))
        day = -1;
    else if (!startsWithText(s, "1970-01-01 "))
        return false;
    const int hour = digitsAt(s, 11, 2);
    const int minute = digitsAt(s, 14, 2);
    const int second = digitsAt(s, 17, 2);
    if (hour < 0 || minute < 0 || second < 0 || s[13] != ':' || s[16] != ':')
        return false;
    qsizetype pos = 19;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        while (pos < s.size() && s[pos] == '0')
            ++pos;
    }
    if (pos + 6 != s.size() || s[pos] != ' ' || (s[pos + 1] != '+' && s[pos + 1] != '-'))
        return false;
    const int zoneHours = digitsAt(s, pos + 2, 2);
    const int zoneMinutes = digitsAt(s, pos + 4, 2);
    if (zoneHours < 0 || zoneMinutes < 0)
        return false;
    const int zone = (s[pos + 1] == '-' ? -1 : 1) * (zoneHours * 3600 + zoneMinutes * 60);
    return day * 86400 + hour * 3600 + minute * 60 + second - zone == 0;
}

// The " and " between the two names of a "Binary files" line: the first
// whose names agree after their first component, else the first one.
qsizetype binaryNamesSplit(QByteArrayView names)
{
    const qsizetype first = names.indexOf(" and ");
    qsizetype at = first;
    for (int tries = 0; at >= 0 && tries < kBinaryNameSplits; ++tries, at = names.indexOf(" and ", at + 1)) {
        if (sameAfterFirstComponent(names.first(at), names.sliced(at + 5)))
            return at;
    }
    return first;
}

}  // namespace patch
