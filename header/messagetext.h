#pragma once
// The whole commit message as the commit card's panel shows it: every line
// with the characters that disguise text marked (scan/displaytext.h; the
// line feeds between lines stay line feeds), the whole cut at a bound, and
// "…" on a line of its own where the message goes on past what is shown.

#include <QString>

namespace patch::ui {

// More than a commit message ever needs; the scan keeps 64 KiB of one.
inline constexpr qsizetype kMaxMessageChars = 65536;

// `text` as read back (scan/commitmessage.h); `cut` when the scan kept
// only the start of the message.
QString shownMessage(const QString& text, bool cut);

// Where units [start, start + length) of `text` stand in shownMessage(text,
// cut): a mark is wider than the character it stands for. A range that
// begins past what is shown has start -1; one that runs past it ends there.
struct ShownRange {
    qsizetype start = -1;
    qsizetype length = 0;
};
ShownRange shownMessageRange(const QString& text, qsizetype start, qsizetype length);

}  // namespace patch::ui
