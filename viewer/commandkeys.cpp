/*
 * Parses key lists into sequences of exactly one chord and compares key events with them;
 * matchesKeys reads only the first chord, so its list must hold no empty sequence.
 */
#include "viewer/commandkeys.h"

#include "settings/keylist.h"

#include <QKeyEvent>

namespace patch {

QList<QKeySequence> parseKeyList(const QString& keys)
{
    QList<QKeySequence> out;
    const QStringList parts = takenKeys(keys).keys;
    for (const QString& part : parts) {
        const QKeySequence seq = QKeySequence::fromString(part, QKeySequence::PortableText);
        if (seq.isEmpty() || seq.count() != 1)
            continue;
        // A part can count as one chord and still name no usable key.
        if (seq[0].key() == Qt::Key_unknown || seq[0].key() == 0)
            continue;
        out.append(seq);
    }
    return out;
}

QList<QKeySequence> keySequences(const Command& command)
{
    return parseKeyList(keyList(command));
}

bool matchesKeys(const QKeyEvent* event, const QList<QKeySequence>& keys)
{
    if (!event)
        return false;
    // The mask drops the keypad flag, so a 5 typed on the keypad matches a listed 5.
    const Qt::KeyboardModifiers mods = event->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeyCombination pressed(mods, static_cast<Qt::Key>(event->key()));
    for (const QKeySequence& seq : keys) {
        if (seq[0] == pressed)
            return true;
    }
    return false;
}

bool matchesCommand(const QKeyEvent* event, const Command& command)
{
    return matchesKeys(event, keySequences(command));
}

}  // namespace patch
