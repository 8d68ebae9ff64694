#pragma once
// Text from a patch on its way to a screen or a terminal. A patch is
// untrusted: U+202E in a file name draws "txt.exe" as "exe.txt", a zero-width
// space makes two names look alike, a line feed or U+2028 in a date fakes a
// second line, and an escape byte written to a terminal is a command to it.
// Every place that shows or prints patch text goes through the functions
// below, which share one rule (scan/hiddenchars.h), so a character that
// disguises text is made visible the same way everywhere.
//
// Depends on QtCore only: the stand-in host prints with it too.

#include "scan/hiddenchars.h"

#include <QString>

namespace patch {

// "U+202E", "U+E0041".
QString markName(char32_t code);

// `text` with every character of the rule (scan/hiddenchars.h) replaced by
// its mark in brackets ("[U+202E]"), for labels, tree rows and tool-tips.
// Returns `text` itself (shared, not copied) when nothing needs a mark.
QString markedText(const QString& text);

// `text` made inert for a terminal or a line-oriented listing, as git quotes
// paths: "\t", "\n", "\r" and the like, "\033" for the other C0 controls and
// DEL, "\u202e" for the rest of the rule ("\U000e0041" beyond the Basic
// Multilingual Plane), and "\\" for a backslash. The result holds no control
// character at all.
QString escapedText(const QString& text);

// No real subject, author, date or hunk heading comes near this many
// characters; longer text from a single commit or header line is cut.
inline constexpr qsizetype kMaxLabelChars = 4000;

// `text` cut to at most `max` characters followed by "…" when longer; a
// surrogate pair is never split.
QString cutText(const QString& text, qsizetype max = kMaxLabelChars);
// The same for characters not yet copied: only what is kept is copied.
QString cutText(QStringView text, qsizetype max = kMaxLabelChars);

// A display string from the patch: cut, then marked.
inline QString shownText(const QString& text) { return markedText(cutText(text)); }

}  // namespace patch
