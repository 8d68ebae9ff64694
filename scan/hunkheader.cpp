/*
 * Reads a hunk's "@@" line into numbers and opens a digest from them, and holds two rules for
 * other lines: which count as stray changes, and what text is left once white space is squeezed.
 * The parser moves one position through the bytes, and each helper advances it past what it
 * accepted, so the checks must follow the order of the text. A failed check returns with ok still
 * false, whatever fields were filled by then.
 */
#include "scan/hunkheader.h"

#include "scan/records.h"

#include <limits>

namespace patch {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One or more decimal digits that fit a signed 32-bit integer.
bool readNumber(const char* data, std::size_t size, std::size_t& pos, std::int32_t& value)
{
    if (pos >= size || !isDigit(data[pos]))
        return false;
    std::int64_t v = 0;
    while (pos < size && isDigit(data[pos])) {
        v = v * 10 + (data[pos] - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the run is:
        // 2147483647 passes, 2147483648 fails.
        if (v > std::numeric_limits<std::int32_t>::max())
            return false;
        ++pos;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

bool readRange(const char* data, std::size_t size, std::size_t& pos, std::int32_t& start, std::int32_t& count)
{
    while (pos < size && data[pos] == ' ')
        ++pos;
    if (!readNumber(data, size, pos, start))
        return false;
    // Stands when no comma follows: "-5" means one line at 5.
    count = 1;
    if (pos < size && data[pos] == ',') {
        ++pos;
        if (!readNumber(data, size, pos, count))
            return false;
    }
    return true;
}

}  // namespace

HunkHeader parseHunkHeader(const char* data, std::size_t size)
{
    HunkHeader h;
    if (size < 4 || data[0] != '@' || data[1] != '@' || data[2] != ' ' || data[3] != '-')
        return h;
    std::size_t pos = 4;
    if (!readRange(data, size, pos, h.oldStart, h.oldCount))
        return h;
    if (pos + 1 >= size || data[pos] != ' ' || data[pos + 1] != '+')
        return h;
    pos += 2;
    if (!readRange(data, size, pos, h.newStart, h.newCount))
        return h;
    if (pos + 3 > size || data[pos] != ' ' || data[pos + 1] != '@' || data[pos + 2] != '@')
        return h;
    // For "@@ -12,3 +14 @@" this is 12, the space before the closing signs.
    h.end = static_cast<std::int32_t>(pos);
    h.ok = true;
    return h;
}

bool isStrayChangeLine(const char* data, std::size_t size)
{
    if (size == 0 || (data[0] != '+' && data[0] != '-'))
        return false;
    if (size == 2 && data[0] == '-' && data[1] == '-')
        return false;
    if (size == 3 && data[0] == '-' && data[1] == '-' && data[2] == ' ')
        return false;
    return true;
}

QByteArray squeeze(const char* data, std::size_t size)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(size));
    bool pendingSpace = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (isSqueezeSpace(c)) {
            // Stays false for leading blanks, and a trailing run meets no later byte that would
            // write its space: " a \t b " gives "a b". The hashing in scan/hunkfold.cpp follows
            // the same rule, so change both together.
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace) {
            out.append(' ');
            pendingSpace = false;
        }
        out.append(c);
    }
    return out;
}

HunkDigest digestOpenedBy(const HunkHeader& header)
{
    HunkDigest d;
    d.oldStart = header.oldStart;
    d.oldCount = header.oldCount;
    d.newStart = header.newStart;
    d.newCount = header.newCount;
    d.oldLeft = header.oldCount;
    d.newLeft = header.newCount;
    return d;
}

}  // namespace patch
