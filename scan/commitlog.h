#pragma once
// The lines of commit logs that carry no mail header: `git log -p` and
// `git show` (a "commit <hash>" line, header lines, a blank line and the
// message indented by four blanks), `hg export` ("# HG changeset patch" and
// its "# " lines, the message up to the first diff) and `brz log -p` (a line
// of dashes before "revno:", "key: value" lines, "message:" and the message
// indented by two blanks). Pure tests of one line, each given the line
// without its trailing carriage return; the scanner's log states
// (scan/scannerlogs.cpp) and the cut probe (scan/piececut.cpp) share them.

#include <QByteArrayView>

namespace patch {

// Leading blanks git and Breezy put before every line of a message.
inline constexpr int kGitMessageIndent = 4;
inline constexpr int kBrzMessageIndent = 2;

// "commit " and a hash of 7 to 64 hexadecimal digits, alone or followed by a
// blank and anything (decorations, parents, "(from <hash>)"). On success
// `hash` (if given) receives the digits.
bool isGitCommitLine(QByteArrayView l, QByteArrayView* hash = nullptr);

// The line after a "commit <hash>" line of git's log in one of its formats
// that print it (medium, full, fuller, raw, reflog, with a signature).
bool opensGitLogHeader(QByteArrayView next);

// "# HG changeset patch", the first line of every changeset `hg export`
// writes.
bool isHgPatchStart(QByteArrayView l);

// The line of 60 dashes `brz log` writes before each revision.
bool isBrzSeparator(QByteArrayView l);
// The line after a Breezy separator that makes it one.
bool opensBrzLogHeader(QByteArrayView next);

// A line that opens a commit of one of the three logs, given the line
// after it (a prefix of that line is enough where the rest is not known).
// The scanner and the cut probe both decide by it.
bool opensLogCommit(QByteArrayView l, QByteArrayView next);
// Whether `l` may open one, whatever line follows it.
bool mayOpenLogCommit(QByteArrayView l);

// The value after a header's name: `l` from `nameLength` on, without
// surrounding blanks.
QByteArrayView headerValue(QByteArrayView l, int nameLength);

// Git's raw ident "Name <mail> <epoch> <offset>" split into "Name <mail>"
// and "<epoch> <offset>"; without a '>' the last two words are the time.
void splitRawIdent(QByteArrayView ident, QByteArrayView& who, QByteArrayView& when);

// A line of nothing but blanks and tabs, or empty.
bool isBlankLine(QByteArrayView l);
// The first `indent` bytes of `l` are blanks.
bool hasIndent(QByteArrayView l, int indent);

}  // namespace patch
