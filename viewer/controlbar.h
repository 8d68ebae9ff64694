#pragma once
// A button the viewer puts in the host's control bar, after a stretch that
// keeps it at the bar's far end. Both leave the bar again on `remove` (or
// with this object), whichever of them the host has not deleted already.

#include <QPointer>

class QBoxLayout;
class QPushButton;
class QSpacerItem;
class QString;
class QWidget;

namespace patch {

class ControlBarButton {
public:
    ControlBarButton() = default;
    ~ControlBarButton() { remove(); }
    ControlBarButton(const ControlBarButton&) = delete;
    ControlBarButton& operator=(const ControlBarButton&) = delete;

    // Adds the stretch and a flat button labelled `text`, which never takes
    // the focus, to `controls`; the button is made as a child of `parent`
    // and `controls` takes it. Returns the button.
    QPushButton* add(QBoxLayout* controls, QWidget* parent, const QString& text, const QString& toolTip);
    void remove();
    QPushButton* button() const;

private:
    QPointer<QPushButton> m_button;
    QPointer<QBoxLayout> m_controls;
    QSpacerItem* m_stretch = nullptr;  // owned by `m_controls` while it lives
};

}  // namespace patch
