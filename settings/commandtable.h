#pragma once
// The viewer's commands: each one's name (its key in the settings file's
// "Shortcuts" group) and default key list, "|"-separated key sequences in the
// toolkit's portable text form. The settings file may bind other keys; the
// display forms below show what is in force. Parsing and matching the keys
// is the viewer's.

#include <QString>

namespace patch {

struct Command {
    const char* name;
    const char* defaultKeys;
};

namespace commands {
inline constexpr Command kFocusFilter{"FocusFilter", "Ctrl+Shift+F"};
inline constexpr Command kToggleMode{"ToggleMode", "Alt+V"};
inline constexpr Command kTextView{"TextView", "Alt+T"};
inline constexpr Command kClearFilter{"ClearFilter", "Esc"};
// In the filter box: open the first file the filter keeps, and move into
// the list of files.
inline constexpr Command kOpenMatch{"OpenMatch", "Return|Enter"};
inline constexpr Command kFocusFiles{"FocusFiles", "Down"};
inline constexpr Command kNextRow{"NextRow", "J"};
inline constexpr Command kPrevRow{"PrevRow", "K"};
inline constexpr Command kScrollLeft{"ScrollLeft", "Left"};
inline constexpr Command kScrollRight{"ScrollRight", "Right"};
inline constexpr Command kNextHunk{"NextHunk", "N"};
inline constexpr Command kPrevHunk{"PrevHunk", "P"};
inline constexpr Command kPrevFile{"PrevFile", "["};
inline constexpr Command kNextFile{"NextFile", "]"};
inline constexpr Command kExpandRow{"ExpandRow", "Space|Return|Enter"};
inline constexpr Command kCopy{"Copy", "Ctrl+C"};
// Sideways by a page of the visible width, and to the ends of the widest
// line in view. Home, End and the plain arrows are the list's and the
// row's already.
inline constexpr Command kPageRight{"PageRight", "Shift+Right"};
inline constexpr Command kPageLeft{"PageLeft", "Shift+Left"};
inline constexpr Command kScrollEnd{"ScrollEnd", "Alt+End"};
inline constexpr Command kScrollStart{"ScrollStart", "Alt+Home"};
// Find in the patch: open the find bar, go to the next and previous match,
// and, in the find box, its own keys for the same steps and for closing it
// (Esc in the list closes an open bar too).
inline constexpr Command kFind{"Find", "Ctrl+F"};
inline constexpr Command kFindNext{"FindNext", "F3"};
inline constexpr Command kFindPrevious{"FindPrevious", "Shift+F3"};
inline constexpr Command kCloseFind{"CloseFind", "Esc"};
inline constexpr Command kFindNextInBox{"FindNextInBox", "Return|Enter"};
inline constexpr Command kFindPreviousInBox{"FindPreviousInBox", "Shift+Return|Shift+Enter"};
// Viewed marks: mark the shown file viewed (or not), and go to the next
// file not viewed.
inline constexpr Command kToggleViewed{"ToggleViewed", "V"};
inline constexpr Command kNextUnviewed{"NextUnviewed", "Shift+V"};

// Every command above, once.
inline constexpr const Command* kAll[] = {
    &kFocusFilter, &kToggleMode, &kTextView, &kClearFilter, &kNextRow, &kPrevRow, &kScrollLeft,
    &kScrollRight, &kNextHunk, &kPrevHunk, &kPrevFile, &kNextFile, &kExpandRow, &kCopy,
    &kPageRight, &kPageLeft, &kScrollEnd, &kScrollStart, &kOpenMatch, &kFocusFiles,
    &kFind, &kFindNext, &kFindPrevious, &kCloseFind, &kFindNextInBox, &kFindPreviousInBox,
    &kToggleViewed, &kNextUnviewed,
};
}  // namespace commands

// The command's key list in force: the settings file's (even when empty),
// else the default.
QString keyList(const Command& command);
// The key list for display: "|" shown as " / ", trimmed.
QString shortcutText(const Command& command);
// " (keys)" or empty when the command has no keys.
QString shortcutHint(const Command& command);

}  // namespace patch
