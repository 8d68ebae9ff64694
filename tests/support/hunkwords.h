#pragma once
// Counting a word the way a search of a file's rows counts it, in a diff a
// tool wrote: in its hunk lines only, without their signs.

#include <QByteArray>

#include <cstdint>

namespace patch::test {

// Occurrences of `word` in the lines after the first "@@" of `diff` that
// begin with a sign (' ', '+' or '-'), the sign itself left out; hunk
// headers and "\ No newline" lines are not rows.
std::int64_t hunkLineOccurrences(const QByteArray& diff, const QByteArray& word);

}  // namespace patch::test
