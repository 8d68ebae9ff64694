#pragma once
// Key sequences of the viewer's commands, parsed from their key lists, and
// the match of a pressed key against them.

#include "settings/commandtable.h"

#include <QKeySequence>
#include <QList>
#include <QString>

class QKeyEvent;

namespace patch {

// The command's key list, split at "|", each part trimmed and parsed; empty
// parts, unparsable parts, parts holding an unknown key and parts of more
// than one chord are dropped.
QList<QKeySequence> keySequences(const Command& command);
// The pressed key with Shift, Control, Alt and Meta equals one of the
// command's key sequences.
bool matchesCommand(const QKeyEvent* event, const Command& command);

// Parsing of one key list, shared by the functions above.
QList<QKeySequence> parseKeyList(const QString& keys);

}  // namespace patch
