/*
 * Themes the find bar's parts, sets their tool-tips and lays them out. Placing and height follow
 * one path: widthsOf measures the parts in their fonts, fitFindBar picks the forms that fit the
 * width, and lineBelow sizes what goes under the row. A height asked for with the same width and
 * texts therefore matches the placing. Fonts and the notice's text feed the measuring, so both
 * must be set before it.
 */
#include "viewer/findbarlook.h"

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
    // Without this, empty text would still come out one pixel wide because of the + 1 below.
    if (text.isEmpty())
        return 0;
    const QFontMetrics fm(label->font());
    // Ink can reach past the advance, as with slanted letters, so the larger of the two measures
    // counts, with one pixel to spare.
    return std::max(fm.horizontalAdvance(text), fm.boundingRect(QRect(), Qt::TextSingleLine, text).width()) + 1;
}

int marginOf(UiScale scale) { return scale.px(6); }
int spacingOf(UiScale scale) { return scale.px(6); }
int topOf(UiScale scale) { return scale.px(4); }

int rowHeight(const FindBarParts& parts, UiScale scale)
{
    // The tallest of the three sets the row: a floor of 24, a box of 22 and a toggle of 26 give 26
    // to each part in it.
    return std::max({scale.px(24), parts.box->sizeHint().height(), parts.caseToggle->sizeHint().height()});
}

}  // namespace

void themeFindBarParts(const FindBarParts& parts, UiScale scale, bool dark)
{
    setPaletteColors(parts.box, {{QPalette::Base, ui::field(dark)}, {QPalette::Text, ui::text(dark)},
                                 {QPalette::PlaceholderText, ui::mutedText(dark)},
                                 {QPalette::Highlight, ui::selection(dark)},
                                 {QPalette::HighlightedText, ui::selectionText(dark)}});
    parts.box->setFont(smallUiFont(scale));
    parts.count->setFont(smallUiFont(scale));
    // Warnings in the theme's amber: ≥ 4.5:1 on the window in both themes.
    setPaletteColors(parts.notice, {{QPalette::WindowText, ui::amber(dark)}});
    parts.notice->setFont(smallUiFont(scale));
    for (FindBarButton* b : {parts.caseToggle, parts.wordToggle, parts.close})
        b->setLook(scale, dark);
}

void showFindBarKeys(const FindBarParts& parts)
{
    // The keys in force, as the settings file binds them.
    const QString keys = QObject::tr("Next match") + shortcutHint(commands::kFindNext) + QLatin1Char('\n')
                         + QObject::tr("Previous match") + shortcutHint(commands::kFindPrevious) + QLatin1Char('\n')
                         + QObject::tr("Close") + shortcutHint(commands::kCloseFind);
    parts.box->setToolTip(plainToolTip(keys));
    parts.close->setToolTip(plainToolTip(QObject::tr("Close find") + shortcutHint(commands::kCloseFind)));
    parts.caseToggle->setToolTip(plainToolTip(QObject::tr("Match case")));
    parts.wordToggle->setToolTip(plainToolTip(QObject::tr("Whole words only")));
}

void colourFindCount(QLabel* count, bool nothingFound, bool dark)
{
    setPaletteColors(count, {{QPalette::WindowText, nothingFound ? ui::red(dark) : ui::mutedText(dark)}});
}

namespace {

// A non-empty count carries the spacing that follows it, so a bar without a count drops that gap
// too. `fixed` holds the other three spacings, after the box and after each toggle: with margin
// and spacing both 6 it is 12 + 18 = 30 plus the close button. placeFindBarParts must advance by
// the same amounts, or the row overruns the width it was fitted to.
FindBarWidths widthsOf(const FindBarParts& parts, UiScale scale, const QString& fullCount, const QString& shortCount)
{
    const int spacing = spacingOf(scale);
    FindBarWidths w;
    w.boxLeast = scale.px(kFindBoxLeast);
    w.countFull = fullCount.isEmpty() ? 0 : textWidth(parts.count, fullCount) + spacing;
    w.countShort = shortCount.isEmpty() ? 0 : textWidth(parts.count, shortCount) + spacing;
    w.togglesFull = parts.caseToggle->widthFor(false) + parts.wordToggle->widthFor(false);
    w.togglesShort = parts.caseToggle->widthFor(true) + parts.wordToggle->widthFor(true);
    w.fixed = 2 * marginOf(scale) + 3 * spacing + parts.close->widthFor(false);
    return w;
}

// The line below the row: the count that left the row, in its full form
// where the line is wide enough for it, else the short one, over the
// notices wrapped at words.
struct LineBelow {
    int countHeight = 0;
    int noticeHeight = 0;
    int height(int spacing) const
    {
        // Half a spacing parts the two only when both are there: a count of 14, notices of 28 and
        // a spacing of 6 make 45.
        return countHeight + noticeHeight + (countHeight > 0 && noticeHeight > 0 ? spacing / 2 : 0);
    }
};

// A height of 0 means that part is not on the line. The width for wrapping is held to at least 1
// for a bar narrower than its margins.
LineBelow lineBelow(const FindBarParts& parts, UiScale scale, int width, bool countBelow)
{
    LineBelow line;
    if (countBelow)
        line.countHeight = QFontMetrics(parts.count->font()).height();
    if (!parts.notice->text().isEmpty())
        line.noticeHeight = parts.notice->heightForWidth(std::max(1, width - 2 * marginOf(scale)));
    return line;
}

}  // namespace

FindBarFit placeFindBarParts(const FindBarParts& parts, UiScale scale, int width, const QString& fullCount,
                             const QString& shortCount)
{
    const int margin = marginOf(scale);
    const int spacing = spacingOf(scale);
    const FindBarFit fit = fitFindBar(widthsOf(parts, scale, fullCount, shortCount), width);

    parts.caseToggle->setShort(fit.shortToggles);
    parts.wordToggle->setShort(fit.shortToggles);
    const int lineWidth = std::max(1, width - 2 * margin);
    // Below the row the full form, unless even that line is too narrow.
    const bool fullBelow = fit.count == CountForm::Below && textWidth(parts.count, fullCount) <= lineWidth;
    // The short form serves a count shortened in the row and one below that is too wide in full.
    const QString shown = fit.count == CountForm::Full || fullBelow ? fullCount : shortCount;
    parts.count->setText(shown);
    parts.count->setVisible(!shown.isEmpty());
    // Left to right in the widths the fit counted: box, count, toggles,
    // close, one spacing between each two.
    const int top = topOf(scale);
    const int h = rowHeight(parts, scale);
    int x = margin;
    parts.box->setGeometry(x, top, fit.boxWidth, h);
    x += fit.boxWidth + spacing;
    const bool below = fit.count == CountForm::Below && !shown.isEmpty();
    if (!shown.isEmpty() && !below) {
        const int cw = textWidth(parts.count, shown);
        parts.count->setGeometry(x, top, cw, h);
        x += cw + spacing;
    }
    for (FindBarButton* b : {parts.caseToggle, parts.wordToggle}) {
        b->setGeometry(x, top, b->widthFor(fit.shortToggles), h);
        x += b->geometry().width() + spacing;
    }
    parts.close->setGeometry(x, top, parts.close->widthFor(false), h);
    const LineBelow line = lineBelow(parts, scale, width, below);
    // With a top of 4, a row of 24 and a spacing of 6 the line begins at 34; findBarHeight adds up
    // 8 + 24 + 6 and the line, which leaves 4 free beneath it.
    int y = top + h + spacing;
    if (below) {
        parts.count->setGeometry(margin, y, std::min(lineWidth, textWidth(parts.count, shown)), line.countHeight);
        y += line.countHeight + spacing / 2;
    }
    if (line.noticeHeight > 0)
        parts.notice->setGeometry(margin, y, lineWidth, line.noticeHeight);
    return fit;
}

int findBarHeight(const FindBarParts& parts, UiScale scale, int width, const QString& fullCount,
                  const QString& shortCount)
{
    const FindBarFit fit = fitFindBar(widthsOf(parts, scale, fullCount, shortCount), width);
    // Agrees with the placing as long as the two count forms are empty together or filled
    // together.
    const LineBelow line = lineBelow(parts, scale, width, fit.count == CountForm::Below && !fullCount.isEmpty());
    const int h = 2 * topOf(scale) + rowHeight(parts, scale);
    return line.height(spacingOf(scale)) > 0 ? h + spacingOf(scale) + line.height(spacingOf(scale)) : h;
}

}  // namespace patch::ui
