#pragma once
// Key lists of the viewer's commands: "|"-separated key sequences in the
// toolkit's portable text form, overridable in the settings file.

#include <QKeySequence>
#include <QList>
#include <QString>

class QKeyEvent;

namespace patch {

// The command's key list, split at "|", each part trimmed and parsed; empty
// parts, unparsable parts, parts holding an unknown key and parts of more
// than one chord are dropped.
QList<QKeySequence> keySequences(const char* name, const char* defaultKeys);
// The pressed key with Shift, Control, Alt and Meta equals one of the
// command's key sequences.
bool matchesCommand(const QKeyEvent* event, const char* name, const char* defaultKeys);
// The key list for display: "|" shown as " / ", trimmed.
QString shortcutText(const char* name, const char* defaultKeys);
// " (keys)" or empty when the command has no keys.
QString shortcutHint(const char* name, const char* defaultKeys);

// Parsing of one key list, shared by the functions above.
QList<QKeySequence> parseKeyList(const QString& keys);

}  // namespace patch
