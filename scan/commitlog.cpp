/*
 * Recognises the lines that open a commit in three log formats by comparing bytes, and cuts values
 * out of header lines. opensLogCommit picks one format from the line's first byte and, for git and
 * Breezy, also asks the next line; mayOpenLogCommit leaves that second question out. The views
 * handed back point into the caller's bytes and last only as long as those do.
 */
#include "scan/commitlog.h"

#include "scan/bytes.h"

namespace patch {

namespace {

constexpr qsizetype kShortestHash = 7;
constexpr qsizetype kLongestHash = 64;  // a SHA-256 object name
constexpr qsizetype kBrzDashes = 60;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool isGitCommitLine(QByteArrayView l, QByteArrayView* hash)
{
    if (!startsWithText(l, "commit "))
        return false;
    qsizetype end = 7;
    while (end < l.size() && isHexDigit(l[end]))
        ++end;
    const qsizetype digits = end - 7;
    // The digits must end at the line's end or at a space, so "commit abcdef0x" fails although
    // seven digits were counted.
    if (digits < kShortestHash || digits > kLongestHash || (end < l.size() && l[end] != ' '))
        return false;
    if (hash)
        *hash = l.sliced(7, digits);
    return true;
}

bool opensGitLogHeader(QByteArrayView next)
{
    switch (firstByte(next)) {
    case 'A':
        return startsWithText(next, "Author:");
    case 'M':
        return startsWithText(next, "Merge:");
    case 't':
        return startsWithText(next, "tree ");
    case 'R':
        return startsWithText(next, "Reflog:");
    case 'g':
        return startsWithText(next, "gpg: ");
    default:
        return false;
    }
}

bool isHgPatchStart(QByteArrayView l)
{
    return l == QByteArrayView("# HG changeset patch");
}

bool isBrzSeparator(QByteArrayView l)
{
    if (l.size() != kBrzDashes)
        return false;
    for (const char c : l) {
        if (c != '-')
            return false;
    }
    return true;
}

bool opensBrzLogHeader(QByteArrayView next)
{
    return startsWithText(next, "revno: ");
}

bool opensLogCommit(QByteArrayView l, QByteArrayView next)
{
    switch (firstByte(l)) {
    case 'c':
        return isGitCommitLine(l) && opensGitLogHeader(next);
    case '#':
        return isHgPatchStart(l);
    case '-':
        return isBrzSeparator(l) && opensBrzLogHeader(next);
    default:
        return false;
    }
}

bool mayOpenLogCommit(QByteArrayView l)
{
    return isGitCommitLine(l) || isHgPatchStart(l) || isBrzSeparator(l);
}

// nameLength must not exceed l.size(), or the slice would get a negative length. A value of blanks
// alone comes out empty.
QByteArrayView headerValue(QByteArrayView l, int nameLength)
{
    qsizetype begin = nameLength;
    qsizetype end = l.size();
    while (begin < end && isBlank(l[begin]))
        ++begin;
    while (end > begin && isBlank(l[end - 1]))
        --end;
    return l.sliced(begin, end - begin);
}

void splitRawIdent(QByteArrayView ident, QByteArrayView& who, QByteArrayView& when)
{
    qsizetype cut = ident.lastIndexOf('>');
    if (cut >= 0) {
        ++cut;
    } else {
        cut = ident.size();
        // Each round moves the cut back to the previous space: "A U 12 +0100" is cut before +0100,
        // then before 12, leaving "A U" and "12 +0100". With fewer than two spaces the cut reaches
        // 0 and everything counts as the time.
        for (int words = 0; words < 2 && cut > 0; ++words) {
            const qsizetype blank = ident.first(cut).lastIndexOf(' ');
            cut = blank < 0 ? 0 : blank;
        }
    }
    who = headerValue(ident.first(cut), 0);
    when = headerValue(ident.sliced(cut), 0);
}

bool isBlankLine(QByteArrayView l)
{
    for (const char c : l) {
        if (!isBlank(c))
            return false;
    }
    return true;
}

// Tabs do not count here, unlike in isBlankLine.
bool hasIndent(QByteArrayView l, int indent)
{
    if (l.size() < indent)
        return false;
    for (int i = 0; i < indent; ++i) {
        if (l[i] != ' ')
            return false;
    }
    return true;
}

}  // namespace patch
