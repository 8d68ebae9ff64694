#include "filetree/rowgeometry.h"

#include <QPointF>

#include <algorithm>

namespace patch::ui {

namespace {

int formWidth(CountsForm form, int whole, int shortForm)
{
    return form == CountsForm::Whole ? whole : form == CountsForm::Short ? shortForm : 0;
}

int keptWidth(const TreeRowWidths& w, const TreeRowFit& fit)
{
    int sum = 0;
    for (std::size_t i = std::size_t(fit.badgesDropped); i < w.badges.size(); ++i)
        sum += w.badges[i];
    if (fit.squares)
        sum += w.squares;
    sum += formWidth(fit.counts, w.counts, w.shortCounts);
    sum += formWidth(fit.matches, w.matches, w.shortMatches);
    if (fit.letter)
        sum += w.letter;
    return sum;
}

// A count with a short form gives way to it, then goes; false when it is
// gone already.
bool shorten(CountsForm& form, int whole, int shortForm)
{
    if (form == CountsForm::Whole) {
        form = shortForm < whole ? CountsForm::Short : CountsForm::None;
        return true;
    }
    if (form == CountsForm::Short) {
        form = CountsForm::None;
        return true;
    }
    return false;
}

// One step of giving way: the next part in the written order shortens or
// goes. False when nothing is left to give way but the name.
bool giveWay(const TreeRowWidths& w, TreeRowFit& fit)
{
    if (std::size_t(fit.badgesDropped) < w.badges.size()) {
        ++fit.badgesDropped;
        return true;
    }
    if (fit.squares) {
        fit.squares = false;
        return true;
    }
    if (shorten(fit.counts, w.counts, w.shortCounts) || shorten(fit.matches, w.matches, w.shortMatches))
        return true;
    if (fit.letter) {
        fit.letter = false;
        return true;
    }
    return false;
}

// At most four characters: below 1,000 as it is, then whole thousands
// ("1k" … "999k") and whole millions ("1M" …), rounded down.
QString shortNumber(std::int64_t n)
{
    if (n < 1000)
        return QString::number(n);
    if (n < 1000000)
        return QString::number(n / 1000) + QLatin1Char('k');
    return QString::number(n / 1000000) + QLatin1Char('M');
}

}  // namespace

TreeRowFit fitTreeRow(const TreeRowWidths& w, int room)
{
    TreeRowFit fit;
    fit.squares = w.squares > 0;
    fit.counts = w.counts > 0 ? CountsForm::Whole : CountsForm::None;
    fit.matches = w.matches > 0 ? CountsForm::Whole : CountsForm::None;
    fit.letter = w.letter > 0;
    while (keptWidth(w, fit) + w.name > room && giveWay(w, fit)) {
    }
    fit.nameWidth = std::clamp(room - keptWidth(w, fit), 0, std::max(0, w.name));
    return fit;
}

QString countsText(int added, int removed, bool shortForm)
{
    if (!shortForm)
        return QStringLiteral("+%1 \u2212%2").arg(added).arg(removed);
    return QStringLiteral("+%1 \u2212%2").arg(shortNumber(std::max(0, added)), shortNumber(std::max(0, removed)));
}

QString matchCountText(std::int64_t matches, bool shortForm)
{
    const std::int64_t n = std::max<std::int64_t>(0, matches);
    return shortForm ? shortNumber(n) : QString::number(n);
}

int folderArrowSize(UiScale scale)
{
    return std::max(2, scale.px(8));
}

QPolygonF folderArrow(const QRect& cell, UiScale scale, bool expanded)
{
    const double size = folderArrowSize(scale);
    // The centre of the cell, in the continuous coordinates a painter fills.
    const double cx = cell.left() + cell.width() / 2.0;
    const double cy = cell.top() + cell.height() / 2.0;
    const double half = size / 2.0;
    // Right-pointing: as tall as the size, half as deep; down-pointing:
    // as wide as the size, half as deep.
    if (expanded)
        return QPolygonF({QPointF(cx - half, cy - half / 2), QPointF(cx + half, cy - half / 2),
                          QPointF(cx, cy + half / 2)});
    return QPolygonF({QPointF(cx - half / 2, cy - half), QPointF(cx + half / 2, cy), QPointF(cx - half / 2, cy + half)});
}

int viewedCheckSize(UiScale scale)
{
    return std::max(6, scale.px(10));
}

QPolygonF viewedCheck(const QRect& box)
{
    const QRectF b(box);
    return QPolygonF({QPointF(b.left() + b.width() * 0.1, b.top() + b.height() * 0.55),
                      QPointF(b.left() + b.width() * 0.4, b.top() + b.height() * 0.85),
                      QPointF(b.left() + b.width() * 0.9, b.top() + b.height() * 0.2)});
}

}  // namespace patch::ui
