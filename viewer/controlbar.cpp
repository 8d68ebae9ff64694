/*
 * Puts a flat button behind a stretch at the end of a borrowed layout, then takes both out again,
 * each tracked on its own.
 */
#include "viewer/controlbar.h"

#include <QBoxLayout>
#include <QPushButton>

namespace patch {

QPushButton* ControlBarButton::add(QBoxLayout* controls, QWidget* parent, const QString& text,
                                   const QString& toolTip)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    controls->addStretch(1);
    m_controls = controls;
    m_stretch = controls->itemAt(controls->count() - 1)->spacerItem();
    controls->addWidget(button, 0);
    m_button = button;
    return button;
}

QPushButton* ControlBarButton::button() const
{
    return m_button.data();
}

void ControlBarButton::remove()
{
    if (m_button)
        delete m_button.data();
    // A layout deletes its items with itself, so the spacer pointer counts only while the layout
    // lives and still lists it; `takeAt` hands over ownership, hence the delete.
    if (m_controls && m_stretch) {
        const int at = m_controls->indexOf(m_stretch);
        if (at >= 0)
            delete m_controls->takeAt(at);
    }
    m_stretch = nullptr;
}

}  // namespace patch
