/*
 * Looks up a command's keys in the shared Settings at each call and builds the display forms in
 * steps, so "Space|Return|Enter" becomes " (Space / Return / Enter)".
 */
#include "settings/commandtable.h"

#include "settings/settings.h"

namespace patch {

QString keyList(const Command& command)
{
    return Settings::instance().shortcut(command.name, command.defaultKeys);
}

QString shortcutText(const Command& command)
{
    QString keys = keyList(command);
    keys.replace(QLatin1Char('|'), QStringLiteral(" / "));
    return keys.trimmed();
}

QString shortcutHint(const Command& command)
{
    const QString text = shortcutText(command);
    return text.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(text);
}

}  // namespace patch
