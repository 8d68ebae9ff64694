/*
 * Counts a word in a diff's hunk lines, passing over whatever comes before the first hunk header.
 */
#include "hunkwords.h"

#include <QList>

namespace patch::test {

std::int64_t hunkLineOccurrences(const QByteArray& diff, const QByteArray& word)
{
    std::int64_t n = 0;
    bool inHunks = false;
    for (const QByteArray& line : diff.split('\n')) {
        if (line.startsWith("@@")) {
            inHunks = true;
            continue;
        }
        if (!inHunks || line.isEmpty() || !(line[0] == ' ' || line[0] == '+' || line[0] == '-'))
            continue;
        // Starting at 1 skips the sign; matches do not overlap, so "aa" occurs twice in "+aaaa".
        for (qsizetype at = line.indexOf(word, 1); at >= 0; at = line.indexOf(word, at + word.size()))
            ++n;
    }
    return n;
}

}  // namespace patch::test
