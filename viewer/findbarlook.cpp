// The find bar's look: the theme's colours and fonts, the tool-tips naming
// the keys, and the row placed part by part so that it gives way in its
// written order (findbarfit.h) instead of being clipped or squeezed.
#include "viewer/findbar.h"

#include "settings/commandtable.h"
#include "theme/plaintext.h"
#include "viewer/findbarbutton.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace patch::ui {

namespace {

// The width `label` needs to show `text` whole in its font.
int textWidth(const QLabel* label, const QString& text)
{
    if (text.isEmpty())
        return 0;
    const QFontMetrics fm(label->font());
    return std::max(fm.horizontalAdvance(text), fm.boundingRect(QRect(), Qt::TextSingleLine, text).width()) + 1;
}

}  // namespace

void FindBar::applyLook(UiScale scale, bool dark)
{
    m_scale = UiScale::fromHost(scale.factor);
    m_dark = dark;
    setPaletteColors(this, {{QPalette::Window, ui::window(dark)}, {QPalette::WindowText, ui::text(dark)}});
    setPaletteColors(m_box, {{QPalette::Base, ui::field(dark)}, {QPalette::Text, ui::text(dark)},
                             {QPalette::PlaceholderText, ui::mutedText(dark)},
                             {QPalette::Highlight, ui::selection(dark)},
                             {QPalette::HighlightedText, ui::selectionText(dark)}});
    m_box->setFont(smallUiFont(m_scale));
    m_count->setFont(smallUiFont(m_scale));
    // Warnings in the theme's amber: ≥ 4.5:1 on the window in both themes.
    setPaletteColors(m_notice, {{QPalette::WindowText, ui::amber(dark)}});
    m_notice->setFont(smallUiFont(m_scale));
    for (FindBarButton* b : {m_case, m_word, m_close})
        b->setLook(m_scale, dark);
    showCount();
}

void FindBar::showKeys()
{
    // The keys in force, as the settings file binds them.
    m_box->setToolTip(plainToolTip(tr("Next match") + shortcutHint(commands::kFindNext) + QLatin1Char('\n')
                                   + tr("Previous match") + shortcutHint(commands::kFindPrevious) + QLatin1Char('\n')
                                   + tr("Close") + shortcutHint(commands::kCloseFind)));
    m_close->setToolTip(plainToolTip(tr("Close find") + shortcutHint(commands::kCloseFind)));
    m_case->setToolTip(plainToolTip(tr("Match case")));
    m_word->setToolTip(plainToolTip(tr("Whole words only")));
}

void FindBar::showCount()
{
    // No matches is said in the removed-text colour: ≥ 4.5:1 on the
    // window, as the muted colour of a count is.
    const bool none = m_total == 0 && !m_searching && !m_query.isEmpty();
    setPaletteColors(m_count, {{QPalette::WindowText, none ? ui::red(m_dark) : ui::mutedText(m_dark)}});
    const QString notice = noticeText();
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    m_count->setToolTip(countText().isEmpty() ? QString() : plainToolTip(countText()));
    placeParts();
    updateGeometry();
}

int FindBar::rowHeight() const
{
    return std::max({m_scale.px(24), m_box->sizeHint().height(), m_case->sizeHint().height()});
}

int FindBar::heightForWidth(int width) const
{
    int h = 2 * m_scale.px(4) + rowHeight();
    if (!m_notice->text().isEmpty())
        h += spacing() + m_notice->heightForWidth(std::max(1, width - 2 * margin()));
    return h;
}

QSize FindBar::sizeHint() const
{
    const int w = std::max(width(), m_scale.px(400));
    return {w, heightForWidth(width() > 0 ? width() : w)};
}

QSize FindBar::minimumSizeHint() const
{
    // The row gives way down to nothing but the close button; the height
    // is the one at the bar's width.
    return {0, heightForWidth(width() > 0 ? width() : m_scale.px(400))};
}

void FindBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

void FindBar::placeParts()
{
    const QString full = matchCount(false);
    const QString shortForm = matchCount(true);
    FindBarWidths w;
    w.boxLeast = m_scale.px(120);
    w.countFull = full.isEmpty() ? 0 : textWidth(m_count, full) + spacing();
    w.countShort = shortForm.isEmpty() ? 0 : textWidth(m_count, shortForm) + spacing();
    w.togglesFull = m_case->widthFor(false) + m_word->widthFor(false);
    w.togglesShort = m_case->widthFor(true) + m_word->widthFor(true);
    w.fixed = 2 * margin() + 3 * spacing() + m_close->widthFor(false);
    m_fit = fitFindBar(w, width());

    m_case->setShort(m_fit.shortToggles);
    m_word->setShort(m_fit.shortToggles);
    const QString shown = m_fit.count == CountForm::Full ? full : m_fit.count == CountForm::Short ? shortForm : QString();
    m_count->setText(shown);
    const int top = m_scale.px(4);
    const int h = rowHeight();
    int x = margin();
    m_box->setGeometry(x, top, m_fit.boxWidth, h);
    x += m_fit.boxWidth + spacing();
    m_count->setVisible(!shown.isEmpty());
    if (!shown.isEmpty()) {
        const int cw = textWidth(m_count, shown);
        m_count->setGeometry(x, top, cw, h);
        x += cw + spacing();
    }
    for (FindBarButton* b : {m_case, m_word}) {
        b->setGeometry(x, top, b->widthFor(m_fit.shortToggles), h);
        x += b->geometry().width() + spacing();
    }
    m_close->setGeometry(x, top, m_close->widthFor(false), h);
    if (m_notice->isVisibleTo(this)) {
        const int nw = std::max(1, width() - 2 * margin());
        m_notice->setGeometry(margin(), top + h + spacing(), nw, m_notice->heightForWidth(nw));
    }
}

}  // namespace patch::ui
