#pragma once
// A key list's text: key sequences separated by "|", blanks around each
// ignored, empty parts skipped. At most kMaxKeysPerCommand keys of a list
// are taken, so what a command costs at a key press, and the window
// shortcuts it makes, stay the same whatever the settings file holds.

#include <QString>
#include <QStringList>

namespace patch {

inline constexpr int kMaxKeysPerCommand = 64;

// The list's first kMaxKeysPerCommand keys as written, each trimmed, with
// whether more followed. Reads no further than one key past the bound.
struct TakenKeys {
    QStringList keys;
    bool cut = false;
};
TakenKeys takenKeys(const QString& list);

// The text of `list` up to its kMaxKeysPerCommand-th key (the whole text
// when it has no more), with whether anything was cut off.
QString boundedKeyList(const QString& list, bool* cut);

}  // namespace patch
