// Colours, fonts and sizes handed to every widget after a theme or scale change.
#include "viewer/quillmere.h"

#include "diffview/diffpane.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "header/commitcard.h"
#include "header/statsbar.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace patch;
using namespace patch::ui;

void Quillmere::applyTheme()
{
    const bool d = m_dark;
    setPaletteColors(this, {{QPalette::Window, ui::window(d)}, {QPalette::WindowText, ui::text(d)},
                    {QPalette::Base, ui::window(d)}, {QPalette::Text, ui::text(d)},
                    {QPalette::Button, ui::window(d)}, {QPalette::ButtonText, ui::text(d)},
                    {QPalette::Highlight, ui::selection(d)}, {QPalette::HighlightedText, ui::selectionText(d)}});
    setAutoFillBackground(true);
    setFont(uiFont(m_scale));
    if (m_statsBar) {
        m_statsBar->setScale(m_scale);
        m_statsBar->setDark(d);
    }
    if (m_textButton) {
        m_textButton->setFont(smallUiFont(m_scale));
        setPaletteColors(m_textButton, {{QPalette::ButtonText, ui::accent(d)}});
    }
    if (m_fileTree) {
        m_fileTree->setScale(m_scale);
        m_fileTree->setDark(d);
    }
    if (m_commitCard) {
        m_commitCard->setScale(m_scale);
        m_commitCard->setDark(d);
    }
    if (m_diffPane)
        m_diffPane->applyTheme(m_scale, d);
    if (m_fileCombo) {
        m_fileCombo->setFont(smallUiFont(m_scale));
        setPaletteColors(m_fileCombo, {{QPalette::Base, ui::field(d)}, {QPalette::Text, ui::text(d)},
                               {QPalette::Button, ui::window(d)}, {QPalette::ButtonText, ui::text(d)}});
    }
    if (m_readingLabel) {
        m_readingLabel->setFont(uiFont(m_scale));
        setPaletteColors(m_readingLabel, {{QPalette::WindowText, ui::mutedText(d)}});
    }
    if (m_mainPage && m_mainPage->layout()) {
        m_mainPage->layout()->setContentsMargins(m_scale.px(10), 0, m_scale.px(10), m_scale.px(10));
        m_mainPage->layout()->setSpacing(m_scale.px(8));
    }
    if (m_filterEdit && m_filterCount) {
        setPaletteColors(m_filterEdit, {{QPalette::Base, ui::field(d)}, {QPalette::Text, ui::text(d)},
                                {QPalette::PlaceholderText, ui::mutedText(d)}});
        m_filterEdit->setFont(smallUiFont(m_scale));
        m_filterBox->applyScale(m_scale);
        setPaletteColors(m_filterCount, {{QPalette::WindowText, ui::mutedText(d)}});
        m_filterCount->setFont(smallUiFont(m_scale));
    }
    if (m_diffPane)
        m_diffPane->updateSidewaysScroll();
}
