/*
 * Paints scroll bars and the check boxes of menus from palette colours through a proxy style, and
 * leaves other controls and primitives to the style underneath. The palette links the two halves:
 * applyMenuLook stores the theme's colours in its roles, and the style reads Window, Mid and Text
 * back at each paint. A change of theme therefore needs a new palette but no new style.
 * useThemedControls installs the style on one widget, and applyMenuLook ends by calling it.
 */
#include "theme/themedcontrols.h"

#include "theme/theme.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace patch::ui {

namespace {

// A triangle pointing `direction` in the middle of `box`.
void drawArrow(QPainter* p, const QRectF& box, Qt::ArrowType direction, const QColor& colour)
{
    // A quarter of the shorter side. A 16 by 16 box gives 4, so the triangle is 8 across its base
    // and 4 from base to tip; an empty box gives 0 and draws nothing.
    const double half = std::min(box.width(), box.height()) / 4;
    if (half <= 0)
        return;
    const QPointF c = box.center();
    QPolygonF shape;
    switch (direction) {
    case Qt::UpArrow: shape << c + QPointF(-half, half / 2) << c + QPointF(half, half / 2) << c + QPointF(0, -half / 2); break;
    case Qt::DownArrow: shape << c + QPointF(-half, -half / 2) << c + QPointF(half, -half / 2) << c + QPointF(0, half / 2); break;
    case Qt::LeftArrow: shape << c + QPointF(half / 2, -half) << c + QPointF(half / 2, half) << c + QPointF(-half / 2, 0); break;
    default: shape << c + QPointF(-half / 2, -half) << c + QPointF(-half / 2, half) << c + QPointF(half / 2, 0); break;
    }
    // Without a pen no outline is added, so the triangle keeps exactly the size computed above.
    p->setPen(Qt::NoPen);
    p->setBrush(colour);
    p->drawPolygon(shape);
}

// Moves each channel of `a` the share `t` of the way to `b`, with `t` from 0 to 1. Alpha is not
// mixed: the result is opaque.
QColor towards(const QColor& a, const QColor& b, double t)
{
    // The cast cuts off the fraction, so adding 0.5 first rounds to the nearest value: 100 towards
    // 200 by a third is 133.33, then 133.83, then 133.
    auto mix = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

class ThemedControlStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* p,
                            const QWidget* widget) const override
    {
        // Other controls, such as sliders, use this option type too, so a successful cast is not
        // enough and the control is checked as well.
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, p, widget);
            return;
        }
        const QColor track = bar->palette.color(QPalette::Window);
        QColor thumb = bar->palette.color(QPalette::Mid);
        // Under the pointer or held, the thumb moves a third of the way to
        // the text colour, further still from the track.
        const bool onThumb = (bar->activeSubControls & SC_ScrollBarSlider)
            && (bar->state & (State_MouseOver | State_Sunken));
        // The arrows are drawn in this colour too, so they change together with the thumb.
        if (onThumb)
            thumb = towards(thumb, bar->palette.color(QPalette::Text), 1.0 / 3);
        const bool vertical = bar->orientation == Qt::Vertical;
        // The render hint set here and the pen and brush set by drawArrow must not leak to the
        // caller's painter.
        p->save();
        p->fillRect(bar->rect, track);
        p->setRenderHint(QPainter::Antialiasing, true);
        // subControlRect is not overridden, so the geometry comes from the base style and only the
        // painting differs.
        const QRect slider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        // With an empty range there is nothing to scroll, and the track stays without a thumb.
        if (bar->maximum > bar->minimum && slider.isValid()) {
            // The thumb runs the bar's length with a margin across it.
            const int thickness = vertical ? slider.width() : slider.height();
            // Integer division, kept to at least 1: a 16 pixel thumb gets a margin of 3, a body 10
            // across and a radius of 5, which makes its ends half circles.
            const double margin = std::max(1, thickness / 5);
            const QRectF body = vertical ? QRectF(slider).adjusted(margin, 0, -margin, 0)
                                         : QRectF(slider).adjusted(0, margin, 0, -margin);
            const double radius = (vertical ? body.width() : body.height()) / 2;
            QPainterPath path;
            path.addRoundedRect(body, radius, radius);
            p->fillPath(path, thumb);
        }
        const QRect less = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSubLine, widget);
        const QRect more = subControlRect(CC_ScrollBar, bar, SC_ScrollBarAddLine, widget);
        if (less.isValid())
            drawArrow(p, less, vertical ? Qt::UpArrow : Qt::LeftArrow, thumb);
        if (more.isValid())
            drawArrow(p, more, vertical ? Qt::DownArrow : Qt::RightArrow, thumb);
        p->restore();
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                       const QWidget* widget) const override
    {
        // Check boxes outside menus stay with the base style; the cast also gives null for a null
        // widget.
        if (element != PE_IndicatorCheckBox || !qobject_cast<const QMenu*>(widget)) {
            QProxyStyle::drawPrimitive(element, option, p, widget);
            return;
        }
        // A square frame, and a tick when the item is on.
        const int side = std::min(option->rect.width(), option->rect.height());
        if (side < 4)
            return;
        // QRect::center() rounds down, which the + 1 makes up for: a side of 16 starting at 0 has
        // its centre at 7, so the box starts at 7 - 8 + 1 = 0 and is 15 wide.
        const QRectF box(option->rect.center().x() - side / 2.0 + 1, option->rect.center().y() - side / 2.0 + 1,
                         side - 1, side - 1);
        const double line = std::max(1.0, side / 12.0);
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(option->palette.color(QPalette::Mid), line));
        // A pen is centred on the outline it draws, so the frame moves in by half its width to
        // keep the stroke inside the box. A side of 24 gives a line of 2 and an inset of 1.
        const QRectF frame = box.adjusted(line / 2, line / 2, -line / 2, -line / 2);
        p->drawRect(frame);
        if (option->state & State_On) {
            QPen tick(option->palette.color(QPalette::Text), std::max(1.5, side / 7.0));
            tick.setCapStyle(Qt::RoundCap);
            tick.setJoinStyle(Qt::RoundJoin);
            p->setPen(tick);
            // The points are fractions of the frame, so the tick scales with the box: down to the
            // low point at 0.42 across, then up to the right.
            const QPolygonF mark{{frame.left() + frame.width() * 0.22, frame.top() + frame.height() * 0.52},
                                 {frame.left() + frame.width() * 0.42, frame.top() + frame.height() * 0.72},
                                 {frame.left() + frame.width() * 0.78, frame.top() + frame.height() * 0.30}};
            p->drawPolyline(mark);
        }
        p->restore();
    }
};

}  // namespace

void useThemedControls(QWidget* widget)
{
    // The test for an installed style keeps repeated calls, such as one for each theme change,
    // from adding another style object as a child of the widget.
    if (!widget || dynamic_cast<ThemedControlStyle*>(widget->style()))
        return;
    auto* style = new ThemedControlStyle;
    // QWidget::setStyle does not take ownership, so the parent is what deletes the style along
    // with the widget.
    style->setParent(widget);
    widget->setStyle(style);
}

void applyMenuLook(QWidget* menu, bool dark)
{
    if (!menu)
        return;
    // Starting from the menu's current palette keeps the roles that are not set below.
    QPalette p = menu->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(role, ui::pane(dark));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, ui::text(dark));
    // This must follow the loop above: setColor without a group writes every group, Disabled
    // included, and would overwrite the muted colours.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, ui::mutedText(dark));
    p.setColor(QPalette::Highlight, ui::selection(dark));
    p.setColor(QPalette::HighlightedText, ui::selectionText(dark));
    p.setColor(QPalette::Mid, ui::control(dark));
    menu->setPalette(p);
    useThemedControls(menu);
}

}  // namespace patch::ui
