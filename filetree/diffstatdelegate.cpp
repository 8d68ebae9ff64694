#include "filetree/diffstatdelegate.h"

#include "document/pathtree.h"
#include "filetree/filetreemodel.h"
#include "filetree/rowgeometry.h"
#include "scan/displaytext.h"
#include "scan/labels.h"
#include "theme/changeshades.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace patch::ui {

namespace {

constexpr int kBarSlots = 5;
// One line whatever the text holds: a line break in a name is a mark already.
constexpr int kTextAlign = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

// `text` shortened to end in "…" when it is wider than `width`; where not
// even that fits, the text as it is, to be cut at the edge.
QString fitted(const QFontMetrics& metrics, const QString& text, int width)
{
    const QString elided = metrics.elidedText(text, Qt::ElideRight, width);
    return elided.isEmpty() ? text : elided;
}

}  // namespace

QColor statusColor(FileStatus status, bool dark, bool selected)
{
    // Selected rows sit on the saturated selection fill, where the change
    // hues are lightened to keep 3:1 (theme/changeshades.h).
    switch (status) {
    case FileStatus::Added: return selected ? greenOnSelection() : green(dark);
    case FileStatus::Modified: return selected ? blueOnSelection() : blue(dark);
    case FileStatus::Deleted: return selected ? redOnSelection() : red(dark);
    case FileStatus::Renamed:
    case FileStatus::Copied: return selected ? amberOnSelection() : amber(dark);
    case FileStatus::Unsupported:
    case FileStatus::Unknown: break;
    }
    return selected ? selectionText(dark) : mutedText(dark);
}

// The fonts are built from m_scale, so m_scale has to be declared before them in the class:
// members are initialised in declaration order, not in the order of this list.
DiffstatDelegate::DiffstatDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      m_uiFont(uiFont(m_scale)),
      m_smallFont(smallUiFont(m_scale)),
      m_monoFont(monoFont(m_scale))
{
}

// The scale has to be set before the fonts, and the monospace font before its digit is measured.
// Nothing here asks for a repaint or a new layout.
void DiffstatDelegate::setLook(UiScale scale, bool dark)
{
    m_scale = UiScale::fromHost(scale.factor);
    m_dark = dark;
    m_uiFont = uiFont(m_scale);
    m_smallFont = smallUiFont(m_scale);
    m_monoFont = monoFont(m_scale);
    const double advance = QFontMetricsF(m_monoFont).horizontalAdvance(QLatin1Char('0'));
    m_digitWidth = advance > 0 ? advance : 8.0;
}

QSize DiffstatDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Only the height is a real request; paint fits the text to whatever width the row is given.
    return QSize(0, m_scale.px(22));
}

void DiffstatDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);

    // The style draws the panel without selection or hover; both fills are
    // the theme's own.
    QStyleOptionViewItem panel(option);
    panel.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver);
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, option.widget);

    const QRect& r = option.rect;
    if (selected)
        painter->fillRect(r, ui::selection(m_dark));
    else if (hovered)
        painter->fillRect(r, ui::hover(m_dark));

    const RowParts parts = partsOf(index);
    const QFontMetrics nameMetrics(m_uiFont);
    const QFontMetrics countMetrics(m_smallFont);
    const int gap = m_scale.px(6);
    TreeRowWidths widths;
    if (parts.green > 0 || parts.red > 0)
        widths.squares = kBarSlots * m_scale.px(4) + (kBarSlots - 1) * m_scale.px(1) + m_scale.px(10);
    if (!parts.counts.isEmpty()) {
        widths.counts = countMetrics.horizontalAdvance(parts.counts) + gap;
        widths.shortCounts = countMetrics.horizontalAdvance(parts.shortCounts) + gap;
    }
    // The match count's box holds its text with a pad either side.
    const int matchPad = m_scale.px(4);
    if (!parts.matches.isEmpty()) {
        widths.matches = countMetrics.horizontalAdvance(parts.matches) + 2 * matchPad + gap;
        widths.shortMatches = countMetrics.horizontalAdvance(parts.shortMatches) + 2 * matchPad + gap;
    }
    const int letterWidth = qRound(m_digitWidth * 2);
    if (parts.file)
        widths.letter = letterWidth + m_scale.px(4);
    widths.name = nameMetrics.horizontalAdvance(parts.name);
    if (parts.viewed)
        widths.badges.push_back(viewedCheckSize(m_scale) + gap);

    // The same inset at both ends: text never runs into the tree's edge.
    int x = r.left() + m_scale.px(4);
    const TreeRowFit fit = fitTreeRow(widths, std::max(0, r.right() - m_scale.px(4) - x));
    const int top = r.top();
    const int height = r.height();

    painter->save();
    if (fit.letter) {
        painter->setFont(m_monoFont);
        painter->setPen(statusColor(parts.status, m_dark, selected));
        painter->drawText(QRect(x, top, letterWidth, height), kTextAlign, statusLetter(parts.status));
        x += widths.letter;
    }
    // The name in the room the fit left it: whole, or ending in "…" (cut
    // where not even that fits).
    const QString name = fit.nameWidth >= widths.name ? parts.name : fitted(nameMetrics, parts.name, fit.nameWidth);
    const int nameWidth = std::min(nameMetrics.horizontalAdvance(name), fit.nameWidth);
    // A viewed file's name steps back to the muted colour of its counts.
    painter->setFont(m_uiFont);
    painter->setPen(selected ? ui::selectionText(m_dark) : parts.viewed ? ui::mutedText(m_dark) : ui::text(m_dark));
    painter->drawText(QRect(x, top, nameWidth, height), kTextAlign, name);
    x += nameWidth + gap;
    if (fit.counts != CountsForm::None) {
        const QString& counts = fit.counts == CountsForm::Whole ? parts.counts : parts.shortCounts;
        const int width = (fit.counts == CountsForm::Whole ? widths.counts : widths.shortCounts) - gap;
        painter->setFont(m_smallFont);
        painter->setPen(selected ? ui::selectionText(m_dark) : ui::mutedText(m_dark));
        painter->drawText(QRect(x, top, width, height), kTextAlign, counts);
        x += width + gap;
    }
    if (parts.viewed && fit.badgesDropped == 0) {
        const int size = viewedCheckSize(m_scale);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(selected ? ui::selectionText(m_dark) : ui::mutedText(m_dark),
                             std::max(1, m_scale.px(2)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPolyline(viewedCheck(QRect(x, top + (height - size) / 2, size, size)));
    }
    if (fit.matches != CountsForm::None) {
        const bool whole = fit.matches == CountsForm::Whole;
        // Right of everything but the squares, whose reserve ends at the inset.
        const int right = r.right() + 1 - m_scale.px(4) - (fit.squares ? widths.squares : 0);
        paintMatches(painter, r, right, whole ? parts.matches : parts.shortMatches,
                     (whole ? widths.matches : widths.shortMatches) - gap);
    }
    painter->restore();

    if (fit.squares)
        paintBar(painter, r, parts.green, parts.red, selected);
}

void DiffstatDelegate::paintMatches(QPainter* painter, const QRect& r, int right, const QString& text,
                                    int width) const
{
    // The shade and the text colour of a match in the rows, on a selected
    // row too: the ratio between them is the one the rows keep.
    const int height = std::min(r.height(), QFontMetrics(m_smallFont).height() + m_scale.px(2));
    const QRect box(right - width, r.top() + (r.height() - height) / 2, width, height);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(foundMatch(false, m_dark));
    const double radius = m_scale.px(3);
    painter->drawRoundedRect(QRectF(box), radius, radius);
    painter->setFont(m_smallFont);
    painter->setPen(ui::text(m_dark));
    painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter->restore();
}

DiffstatDelegate::RowParts DiffstatDelegate::partsOf(const QModelIndex& index)
{
    RowParts parts;
    parts.file = index.data(FileTreeModel::KindRole).toInt() == static_cast<int>(PathNodeKind::FileNode);
    parts.green = index.data(FileTreeModel::GreenSquaresRole).toInt();
    parts.red = index.data(FileTreeModel::RedSquaresRole).toInt();
    if (const qint64 matches = index.data(FileTreeModel::FindCountRole).toLongLong(); matches > 0) {
        parts.matches = matchCountText(matches, false);
        parts.shortMatches = matchCountText(matches, true);
    }
    if (!parts.file) {
        // Directory names and commit subjects: their label alone.
        parts.name = index.data(Qt::DisplayRole).toString();
        return parts;
    }
    parts.status = static_cast<FileStatus>(index.data(FileTreeModel::StatusRole).toInt());
    parts.name = markedText(index.data(FileTreeModel::NameRole).toString());
    const int added = index.data(FileTreeModel::AddedRole).toInt();
    const int removed = index.data(FileTreeModel::RemovedRole).toInt();
    if (added != 0 || removed != 0) {
        parts.counts = countsText(added, removed, false);
        parts.shortCounts = countsText(added, removed, true);
    }
    if (index.data(FileTreeModel::BinaryRole).toBool()) {
        parts.counts += QStringLiteral("   [binary]");
        parts.shortCounts += parts.shortCounts.isEmpty() ? QStringLiteral("[binary]") : QStringLiteral(" [binary]");
    }
    parts.viewed = index.data(FileTreeModel::ViewedRole).toBool();
    if (parts.counts.isEmpty()) {
        parts.counts = index.data(FileTreeModel::RowDetailRole).toString();
        parts.shortCounts = index.data(FileTreeModel::ShortRowDetailRole).toString();
    }
    return parts;
}

void DiffstatDelegate::paintBar(QPainter* painter, const QRect& r, int green, int red, bool selected) const
{
    const int box = std::max(2, m_scale.px(4));
    const int gap = m_scale.px(1);
    const int margin = m_scale.px(6);
    const int start = r.right() - (kBarSlots * box + (kBarSlots - 1) * gap) - margin;
    if (start < r.left() + 4)
        return;
    const int y = r.center().y() - box / 2;
    // On the selection fill the squares take the lightened hues the status
    // letters use there.
    const QColor added = selected ? greenOnSelection() : ui::green(m_dark);
    const QColor removed = selected ? redOnSelection() : ui::red(m_dark);
    int i = 0;
    for (; i < green && i < kBarSlots; ++i)
        painter->fillRect(QRect(start + i * (box + gap), y, box, box), added);
    for (; i < green + red && i < kBarSlots; ++i)
        painter->fillRect(QRect(start + i * (box + gap), y, box, box), removed);
}

}  // namespace patch::ui
