#pragma once
// Key sequences of the viewer's commands, parsed from their key lists, and
// the match of a pressed key against them; the scopes a command's row in
// the viewer's table of actions applies in.

#include "settings/commandtable.h"

#include <QKeySequence>
#include <QList>
#include <QString>

class QKeyEvent;

namespace patch {

// The command's key list, split at "|", each part trimmed and parsed; empty
// parts, unparsable parts, parts holding an unknown key and parts of more
// than one chord are dropped. Only the list's first kMaxKeysPerCommand keys
// (settings/keylist.h) are looked at.
QList<QKeySequence> keySequences(const Command& command);
// The pressed key with Shift, Control, Alt and Meta equals one of `keys`.
bool matchesKeys(const QKeyEvent* event, const QList<QKeySequence>& keys);
// The same against the command's key list, parsed for this one question.
bool matchesCommand(const QKeyEvent* event, const Command& command);

// Where a key reaches the viewer: the diff list (or the pane holding the
// focus while the list is hidden), the file tree's list, the filter box,
// anywhere in the viewer (its window shortcuts), and the find bar.
enum CommandScope : unsigned {
    ListScope = 1u << 0,
    TreeScope = 1u << 1,
    FilterScope = 1u << 2,
    WindowScope = 1u << 3,
    FindScope = 1u << 4,
};

// Whether a row takes its key away from the window's shortcuts (the
// host's among them) before the key is pressed: never, always in its
// scopes, or only while its guard holds.
enum class KeyClaim : unsigned char { Never, Always, WhenGuarded };

// Parsing of one key list, shared by the functions above.
QList<QKeySequence> parseKeyList(const QString& keys);

}  // namespace patch
