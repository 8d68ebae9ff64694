#pragma once
// What a removed line and the added line that replaced it share at their
// start and at their end, cut where tokens of both texts begin: the inline
// comparison keeps these as they are and compares only what lies between,
// so a long line with one changed word costs the cells of that word.

#include <QStringView>

namespace patch {

struct CommonEnds {
    int start = 0;        // units both texts open with
    int end = 0;          // units both texts end with, after `start` on both
    int startTokens = 0;  // tokens in those units, the same on both sides
    int endTokens = 0;
};

// Invariant: start + end <= the length of either text; the units and tokens
// of a before `start` are those of b, and so are its last `end`; a token of
// both texts begins at `start` and at the first of the last `end` units, so
// the tokens between are what the whole texts' tokens are there. The end is
// taken first and as long as it can be: a walk back from the end of the
// full comparison keeps it the same way. The start is then taken from what
// is left. One linear pass over both texts.
CommonEnds commonEnds(QStringView a, QStringView b);

}  // namespace patch
