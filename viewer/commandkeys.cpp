#include "viewer/commandkeys.h"

#include "settings/settings.h"

#include <QKeyEvent>

namespace patch {

QList<QKeySequence> parseKeyList(const QString& keys)
{
    QList<QKeySequence> out;
    const QStringList parts = keys.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        const QKeySequence seq = QKeySequence::fromString(part, QKeySequence::PortableText);
        if (seq.isEmpty() || seq.count() != 1)
            continue;
        if (seq[0].key() == Qt::Key_unknown || seq[0].key() == 0)
            continue;
        out.append(seq);
    }
    return out;
}

QList<QKeySequence> keySequences(const char* name, const char* defaultKeys)
{
    return parseKeyList(Settings::instance().shortcut(name, defaultKeys));
}

bool matchesCommand(const QKeyEvent* event, const char* name, const char* defaultKeys)
{
    if (!event)
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeyCombination pressed(mods, static_cast<Qt::Key>(event->key()));
    const QList<QKeySequence> seqs = keySequences(name, defaultKeys);
    for (const QKeySequence& seq : seqs) {
        if (seq[0] == pressed)
            return true;
    }
    return false;
}

QString shortcutText(const char* name, const char* defaultKeys)
{
    QString keys = Settings::instance().shortcut(name, defaultKeys);
    keys.replace(QLatin1Char('|'), QStringLiteral(" / "));
    return keys.trimmed();
}

QString shortcutHint(const char* name, const char* defaultKeys)
{
    const QString text = shortcutText(name, defaultKeys);
    return text.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(text);
}

}  // namespace patch
