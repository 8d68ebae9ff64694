/*
 * Gives the pane the stored setting at once, then again after each toggle in the bar, which is
 * stored first, and each reread of the settings.
 */
#include "viewer/syntaxswitch.h"

#include "diffview/diffpane.h"
#include "header/statsbar.h"
#include "settings/settings.h"
#include "settings/settingswatch.h"

namespace patch::ui {

void serveSyntaxSwitch(StatsBar* bar, DiffPane* pane)
{
    pane->setSyntaxColoursShown(Settings::instance().syntaxColours());
    // With the pane as context, the captured pointer is not used after its destruction.
    QObject::connect(bar, &StatsBar::syntaxColoursToggled, pane, [pane](bool on) {
        Settings::instance().setSyntaxColours(on);
        pane->setSyntaxColoursShown(on);
    });
    if (SettingsWatch* watch = Settings::instance().watch()) {
        QObject::connect(watch, &SettingsWatch::reread, pane,
                         [pane] { pane->setSyntaxColoursShown(Settings::instance().syntaxColours()); });
    }
}

}  // namespace patch::ui
