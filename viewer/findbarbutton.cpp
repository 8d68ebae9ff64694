/*
 * Paints a button with two labels and measures it for either one. The caller sets scale and theme
 * with setLook, asks widthFor what each label would need and picks one with setShort; sizeHint
 * then follows that choice. Both setters call updateGeometry, so the layout learns of the new
 * size.
 */
#include "viewer/findbarbutton.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace patch::ui {

FindBarButton::FindBarButton(const QString& fullText, const QString& shortText, QWidget* parent)
    : QAbstractButton(parent), m_full(fullText), m_shortText(shortText.isEmpty() ? fullText : shortText)
{
    setText(m_full);
    // Focus comes by Tab only, so a click leaves the cursor where the user was typing.
    setFocusPolicy(Qt::TabFocus);
}

void FindBarButton::setLook(UiScale scale, bool dark)
{
    m_scale = scale;
    m_dark = dark;
    // Semi-bold: at the small size a thin face's strokes cover no pixel
    // whole, and white on the selection fill blurs below 4.5:1.
    QFont f = smallUiFont(scale);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    updateGeometry();
    update();
}

void FindBarButton::setShort(bool shortLabel)
{
    if (shortLabel == m_short)
        return;
    m_short = shortLabel;
    setText(m_short ? m_shortText : m_full);
    updateGeometry();
}

int FindBarButton::widthFor(bool shortLabel) const
{
    const QFontMetrics fm(font());
    // A label 40 pixels wide with px(6) at 6 gives 52. Neither the label shown nor the state is
    // changed.
    return fm.horizontalAdvance(shortLabel ? m_shortText : m_full) + 2 * m_scale.px(6);
}

QColor FindBarButton::fillOf(bool checked, bool dark)
{
    return checked ? ui::selection(dark) : ui::window(dark);
}

QColor FindBarButton::labelOf(bool checked, bool dark)
{
    return checked ? ui::selectionText(dark) : ui::text(dark);
}

QSize FindBarButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return {widthFor(m_short), std::max(m_scale.px(24), fm.height() + 2 * m_scale.px(3))};
}

void FindBarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool on = isChecked();
    const int line = std::max(1, m_scale.px(1));
    const QRect r = rect();
    // When unchecked, this fill shows only as the frame around the smaller one painted next.
    p.fillRect(r, on ? fillOf(true, m_dark) : ui::control(m_dark));
    if (!on)
        p.fillRect(r.adjusted(line, line, -line, -line), isDown() ? ui::border(m_dark) : fillOf(false, m_dark));
    if (hasFocus()) {
        // Inside the frame, in the label's colour: seen on either fill.
        p.setPen(QPen(labelOf(on, m_dark), line));
        p.setBrush(Qt::NoBrush);
        const int in = 2 * line;
        p.drawRect(QRectF(r).adjusted(in + line / 2.0, in + line / 2.0, -in - line / 2.0, -in - line / 2.0));
    }
    p.setPen(labelOf(on, m_dark));
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace patch::ui
