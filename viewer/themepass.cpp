// Colours, fonts and sizes handed to every widget after a theme or scale change.
#include "viewer/themepass.h"

#include "diffview/diffpane.h"
#include "diffview/syntaxcolours.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "header/commitcard.h"
#include "header/statsbar.h"
#include "viewer/findbar.h"
#include "viewer/viewoptions.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace patch::ui {

// Works from the viewer inwards: its own palette and font first, then the widgets that exist.
// Those with a look of their own are handed the scale and the theme; plain Qt widgets get their
// font and palette roles here.
void applyViewerTheme(QWidget* viewer, const ViewerWidgets& w, QPushButton* textButton, const UiScale& scale, bool d)
{
    // Qt hands these roles down to child widgets that set none themselves, so the roles set on
    // single widgets below win over them.
    setPaletteColors(viewer, {{QPalette::Window, ui::window(d)}, {QPalette::WindowText, ui::text(d)},
                    {QPalette::Base, ui::window(d)}, {QPalette::Text, ui::text(d)},
                    {QPalette::Button, ui::window(d)}, {QPalette::ButtonText, ui::text(d)},
                    {QPalette::Highlight, ui::selection(d)}, {QPalette::HighlightedText, ui::selectionText(d)}});
    // A child widget does not paint its Window colour unless this is on.
    viewer->setAutoFillBackground(true);
    viewer->setFont(uiFont(scale));
    if (w.statsBar) {
        w.statsBar->setScale(scale);
        w.statsBar->setDark(d);
    }
    if (textButton) {
        textButton->setFont(smallUiFont(scale));
        setPaletteColors(textButton, {{QPalette::ButtonText, ui::accent(d)}});
    }
    if (w.fileTree) {
        w.fileTree->setScale(scale);
        w.fileTree->setDark(d);
    }
    if (w.commitCard) {
        w.commitCard->setScale(scale);
        w.commitCard->setDark(d);
    }
    if (w.diffPane) {
        w.diffPane->applyTheme(scale, d);
        // Asked for anew on each pass, as the syntax colours depend on `d` too.
        w.diffPane->setSyntaxPalette(syntaxPaletteNow(d));
    }
    if (w.fileCombo) {
        w.fileCombo->setFont(smallUiFont(scale));
        setPaletteColors(w.fileCombo, {{QPalette::Base, ui::field(d)}, {QPalette::Text, ui::text(d)},
                               {QPalette::Button, ui::window(d)}, {QPalette::ButtonText, ui::text(d)}});
    }
    if (w.readingLabel) {
        w.readingLabel->setFont(uiFont(scale));
        setPaletteColors(w.readingLabel, {{QPalette::WindowText, ui::mutedText(d)}});
    }
    // The top margin stays 0 at any scale; the other margins and the spacing grow with it.
    if (w.mainPage && w.mainPage->layout()) {
        w.mainPage->layout()->setContentsMargins(scale.px(10), 0, scale.px(10), scale.px(10));
        w.mainPage->layout()->setSpacing(scale.px(8));
    }
    // `filterBox` is used below without a test of its own, so it must be set whenever these two
    // are.
    if (w.filterEdit && w.filterCount) {
        setPaletteColors(w.filterEdit, {{QPalette::Base, ui::field(d)}, {QPalette::Text, ui::text(d)},
                                {QPalette::PlaceholderText, ui::mutedText(d)}});
        w.filterEdit->setFont(smallUiFont(scale));
        w.filterBox->applyScale(scale);
        setPaletteColors(w.filterCount, {{QPalette::WindowText, ui::mutedText(d)}});
        w.filterCount->setFont(smallUiFont(scale));
    }
    if (w.findBar)
        w.findBar->applyLook(scale, d);
    // Comes last, so that the pane works from the fonts, margins and spacing just set, not the old
    // ones.
    if (w.diffPane)
        w.diffPane->updateSidewaysScroll();
}

}  // namespace patch::ui
