#pragma once
// Where a hunk's text starts, judged from the text alone: a hunk is a
// fragment of its file, and a fragment may begin inside a comment or a
// string that opened above it. Pure code over the lines of one hunk side.

#include <QList>
#include <QStringView>

namespace patch {

// The first `close` marker of `lines` comes before any `open` one: the
// fragment starts inside a block comment ("*/" before "/*").
bool closesBeforeOpening(const QList<QStringView>& lines, QStringView open, QStringView close);

// The first triple quote of `lines`, "\"\"\"" or "'''", and the line after
// the one it stands in; empty and -1 when there is none.
struct TripleQuote {
    QStringView quote;
    qsizetype nextLine = -1;
};
TripleQuote firstTripleQuote(const QList<QStringView>& lines);

// Most of the non-blank lines of `lines` read as Python code rather than
// prose: each ends the way statements do (':', ',', a bracket), holds an
// assignment or a call, or starts with a keyword, a decorator or a comment.
bool readsAsPythonCode(const QList<QStringView>& lines);

}  // namespace patch
