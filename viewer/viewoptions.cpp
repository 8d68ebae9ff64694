/*
 * Ties the stats bar's view switches to the settings and the diff pane, and joins a session's
 * colours to the rows shown. Each switch stores its setting before the display is updated.
 * Arriving colours are checked against the file now shown, and the session can ask back which
 * hunks are in view.
 */
#include "viewer/viewoptions.h"

#include "diffview/diffpane.h"
#include "header/statsbar.h"
#include "settings/settings.h"
#include "settings/settingswatch.h"
#include "syntax/colouring.h"
#include "viewer/filesession.h"

namespace patch::ui {

void serveSyntaxSwitch(StatsBar* bar, DiffPane* pane)
{
    pane->setSyntaxColoursShown(Settings::instance().syntaxColours());
    QObject::connect(bar, &StatsBar::syntaxColoursToggled, pane, [pane](bool on) {
        Settings::instance().setSyntaxColours(on);
        pane->setSyntaxColoursShown(on);
    });
    // There may be no watch; the menu entry then remains the one trigger for a change.
    if (SettingsWatch* watch = Settings::instance().watch()) {
        QObject::connect(watch, &SettingsWatch::reread, pane,
                         [pane] { pane->setSyntaxColoursShown(Settings::instance().syntaxColours()); });
    }
}

SyntaxColours syntaxPaletteNow(bool dark)
{
    return syntaxPaletteFor(rawSyntaxColoursReady() ? rawSyntaxColours(dark) : defaultRawSyntaxColours(dark), dark);
}

void serveSyntaxColours(FileSession* session, DiffPane* pane, std::function<int()> currentFile,
                        std::function<bool()> dark)
{
    QObject::connect(session, &FileSession::stylesReady, pane,
                     [pane, currentFile, dark = std::move(dark)](
                         int index, const std::shared_ptr<const RowStyles>& styles) {
                         // Styles can arrive after the user has moved on: a result for file 3 is
                         // dropped while file 5 is shown.
                         if (index != currentFile())
                             return;
                         // The theme is asked on each arrival, so a switch made since the
                         // connection was set up is respected.
                         pane->setSyntaxPalette(syntaxPaletteNow(dark()));
                         pane->setRowStyles(styles);
                     });
    // Asked before the pane shows held rows again: the pane's hunks are
    // then another file's, and the top is taken.
    session->setHunksInView([session, pane, currentFile = std::move(currentFile)](int index) {
        // The index alone is not enough: the pane must also hold the very rows the session has for
        // that file, or its hunk numbers would refer to other rows.
        if (index != currentFile() || pane->shownRows() != session->rowsFor(index))
            return HunksInView();
        const auto [first, last] = pane->hunksInView();
        return HunksInView{first, last};
    });
}

void serveTrimAndWrap(StatsBar* bar, DiffPane* pane, std::function<void()> refresh,
                      std::function<void(const QString&)> say)
{
    QObject::connect(bar, &StatsBar::trimContextToggled, pane, [refresh](bool on) {
        Settings::instance().setTrimContext(on);
        refresh();
    });
    QObject::connect(bar, &StatsBar::wrapToggled, pane, [pane, refresh, say](bool on) {
        // Only switching on can be refused; switching off goes through even for a file that may
        // not wrap.
        if (on && !pane->wrapAllowed()) {
            say(QStringLiteral("Wrap is disabled for files ") + DiffPane::wrapReason());
            return;
        }
        Settings::instance().setWrap(on);
        refresh();
    });
}

}  // namespace patch::ui
