#pragma once
// A button the viewer puts in the host's control bar, after a stretch that
// keeps it at the bar's far end. Both leave the bar again on `remove` (or
// with this object), whichever of them the host has not deleted already.

#include <QPointer>

class QBoxLayout;
class QPushButton;
class QSpacerItem;

namespace patch {

class ControlBarButton {
public:
    ControlBarButton() = default;
    ~ControlBarButton() { remove(); }
    ControlBarButton(const ControlBarButton&) = delete;
    ControlBarButton& operator=(const ControlBarButton&) = delete;

    // Adds the stretch and `button` to `controls`, which takes the button.
    void add(QBoxLayout* controls, QPushButton* button);
    void remove();
    QPushButton* button() const;

private:
    QPointer<QPushButton> m_button;
    QPointer<QBoxLayout> m_controls;
    QSpacerItem* m_stretch = nullptr;  // owned by `m_controls` while it lives
};

}  // namespace patch
