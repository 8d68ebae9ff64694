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

// The first non-blank line of `lines` reads as the inside of a block
// comment of the C family: it begins with a lone "*" or one followed by a
// blank, '*' or '/' (" * text", " **", " */"), as such comments go on.
bool continuesStarComment(const QList<QStringView>& lines);

// The fragment's first two non-blank lines are sentences (four words or
// more, mostly of letters, ending in a letter, '.' or ':'), before any
// comment marker: the inside of a comment of prose.
bool startsAsProse(const QList<QStringView>& lines);

// A line of `lines` holds a documentation tag ("@param", "\brief"): the
// comment is one of the documentation comments ("/**").
bool holdsDocumentationTags(const QList<QStringView>& lines);

// The first line of `lines` ends in a backslash and is no directive itself:
// it goes on with a preprocessor directive that began above it.
bool continuesDirective(const QList<QStringView>& lines);

// The first triple quote of `lines`, "\"\"\"" or "'''", and the line after
// the one it stands in; empty and -1 when there is none.
struct TripleQuote {
    QStringView quote;
    qsizetype nextLine = -1;
};
TripleQuote firstTripleQuote(const QList<QStringView>& lines);

// The brackets left open above the fragment: for each closing bracket of
// `lines` ("(", "[", "{" kinds) that no earlier opening one matches, its
// opening one, outermost first ("{(" for "x)" then "}"). Brackets inside
// quotes of one line and after '#' are not counted.
QString openersBefore(const QList<QStringView>& lines);

// A line of `lines` begins with a string of one line that an item of a
// list or a dictionary follows (",", ":"): the fragment lies inside
// brackets even where none of its own are unmatched.
bool holdsStringItems(const QList<QStringView>& lines);

// A line of `lines` begins with a quoted name and a colon ("\"name\": 1"):
// the member of an object.
bool holdsMembers(const QList<QStringView>& lines);

// The shell's: a ";;" or "esac" comes before any "case": the fragment is
// inside a case; a line "}" comes before any "{": inside a function.
bool endsCaseFirst(const QList<QStringView>& lines);
bool closesBraceFirst(const QList<QStringView>& lines);
// The first non-blank line is a case's pattern: one word ending in ')'.
bool beginsWithPattern(const QList<QStringView>& lines);

// Most of the non-blank lines of `lines` read as Python code rather than
// prose: each starts with a keyword, a decorator or a comment, ends in a
// bracket, or in a comma after a bracket, a quote or '=', or holds an
// assignment.
bool readsAsPythonCode(const QList<QStringView>& lines);

}  // namespace patch
