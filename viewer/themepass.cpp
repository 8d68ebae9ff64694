// Colours, fonts and sizes handed to every widget after a theme or scale change.
#include "viewer/quillmere.h"

#include "diffview/difflistview.h"
#include "diffview/diffrowdelegate.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "header/commitcard.h"
#include "header/statsbar.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace patch;
using namespace patch::ui;

namespace {
// Changes just the listed roles of a widget's palette, each for the active, inactive and disabled
// groups alike. Roles that are not listed keep the value the widget has at that moment.
void setRoles(QWidget* w, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles)
{
    // palette() returns a const reference, so the edits go into a copy; nothing reaches the widget
    // until setPalette hands the whole copy back in one step.
    QPalette p = w->palette();
    for (const auto& [role, colour] : roles)
        p.setColor(role, colour);
    w->setPalette(p);
}
}  // namespace

// Pushes m_dark and m_scale into the viewer and then into its parts, so both must be up to date
// before the call. Each part is tested first, because the members start out null; one that is
// missing is skipped and needs another call once it exists.
void Quillmere::applyTheme()
{
    const bool d = m_dark;
    // The viewer goes first: child widgets inherit the palette roles and font they do not set
    // themselves, and the blocks below then override single ones.
    setRoles(this, {{QPalette::Window, ui::window(d)}, {QPalette::WindowText, ui::text(d)},
                    {QPalette::Base, ui::window(d)}, {QPalette::Text, ui::text(d)},
                    {QPalette::Button, ui::window(d)}, {QPalette::ButtonText, ui::text(d)},
                    {QPalette::Highlight, ui::selection(d)}, {QPalette::HighlightedText, ui::selectionText(d)}});
    // Without this a plain child widget does not paint its Window colour, and the host's
    // background would show through.
    setAutoFillBackground(true);
    setFont(uiFont(m_scale));
    if (m_statsBar) {
        m_statsBar->setScale(m_scale);
        m_statsBar->setDark(d);
    }
    // A QPointer, so this also turns false once the button has been destroyed.
    if (m_textButton) {
        m_textButton->setFont(smallUiFont(m_scale));
        setRoles(m_textButton, {{QPalette::ButtonText, ui::accent(d)}});
    }
    if (m_fileTree) {
        m_fileTree->setScale(m_scale);
        m_fileTree->setDark(d);
    }
    if (m_commitCard) {
        m_commitCard->setScale(m_scale);
        m_commitCard->setDark(d);
    }
    if (m_delegate) {
        m_delegate->setScale(m_scale);
        m_delegate->setDark(d);
    }
    // Without a model the list is skipped, so its monospace font and colours come from a call made
    // after the model is set.
    if (m_diffList && m_diffList->model()) {
        m_diffList->setFont(monoFont(m_scale));
        setRoles(m_diffList, {{QPalette::Base, ui::pane(d)}, {QPalette::Text, ui::text(d)},
                              {QPalette::Highlight, ui::selection(d)}, {QPalette::HighlightedText, ui::selectionText(d)}});
    }
    if (m_diffPane) {
        // QFrame draws a plain frame line in WindowText, which is why that role carries the border
        // colour here.
        setRoles(m_diffPane, {{QPalette::Window, ui::pane(d)}, {QPalette::Base, ui::pane(d)}, {QPalette::WindowText, ui::border(d)}});
        // Keeps the line visible at small scales: if px(1) comes out as 0, the width is still 1.
        m_diffPane->setLineWidth(std::max(1, m_scale.px(1)));
    }
    if (m_fileHeader) {
        m_fileHeader->setFont(uiFont(m_scale));
        setRoles(m_fileHeader, {{QPalette::WindowText, ui::text(d)}});
    }
    if (m_fileCombo) {
        m_fileCombo->setFont(smallUiFont(m_scale));
        setRoles(m_fileCombo, {{QPalette::Base, ui::field(d)}, {QPalette::Text, ui::text(d)},
                               {QPalette::Button, ui::window(d)}, {QPalette::ButtonText, ui::text(d)}});
    }
    if (m_readingLabel) {
        m_readingLabel->setFont(uiFont(m_scale));
        setRoles(m_readingLabel, {{QPalette::WindowText, ui::mutedText(d)}});
    }
    if (m_statusLabel) {
        m_statusLabel->setFont(smallUiFont(m_scale));
        setRoles(m_statusLabel, {{QPalette::WindowText, ui::mutedText(d)}});
    }
    if (m_mainPage && m_mainPage->layout()) {
        m_mainPage->layout()->setContentsMargins(m_scale.px(10), 0, m_scale.px(10), m_scale.px(10));
        m_mainPage->layout()->setSpacing(m_scale.px(8));
    }
    if (m_filterEdit && m_filterCount) {
        setRoles(m_filterEdit, {{QPalette::Base, ui::field(d)}, {QPalette::Text, ui::text(d)},
                                {QPalette::PlaceholderText, ui::mutedText(d)}});
        m_filterEdit->setFont(smallUiFont(m_scale));
        m_filterBox->applyScale(m_scale);
        setRoles(m_filterCount, {{QPalette::WindowText, ui::mutedText(d)}});
        m_filterCount->setFont(smallUiFont(m_scale));
    }
    if (m_diffPane && m_diffPane->layout()) {
        const int m = m_scale.px(10);
        m_diffPane->layout()->setContentsMargins(m, m, m, m);
    }
    // Comes last because the fonts and margins set above affect how much of a row fits across the
    // pane.
    updateHorizontalScroll();
}
