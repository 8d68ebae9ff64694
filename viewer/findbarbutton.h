#pragma once
// The find bar's toggles and its close button, painted in the theme's
// colours whatever style the platform has (a style draws a checked tool
// button a shade or two off the unchecked one, which reads as the same).
//
// Unchecked: the bar's window colour inside a frame of the control colour
// (≥ 3:1 against the window, theme/themedcontrols.h), the theme's text.
// Checked: filled with the selection colour, its text in the selection's
// text colour. So the two states stand ≥ 3:1 apart against the bar and
// the label keeps ≥ 4.5:1 in both.
//
// Contract: GUI thread only; setLook before the first paint.

#include "theme/theme.h"

#include <QAbstractButton>
#include <QString>

namespace patch::ui {

class FindBarButton : public QAbstractButton {
    Q_OBJECT
public:
    // `shortText` is the label used where the bar gives way (fullText when empty).
    FindBarButton(const QString& fullText, const QString& shortText, QWidget* parent = nullptr);

    void setLook(UiScale scale, bool dark);
    // Shows the short label (or the full one again).
    void setShort(bool shortLabel);
    bool isShort() const { return m_short; }

    // The width the button takes with either label at the current font.
    int widthFor(bool shortLabel) const;

    // The fill and the label's colour as painted in either state.
    static QColor fillOf(bool checked, bool dark);
    static QColor labelOf(bool checked, bool dark);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_full;
    QString m_shortText;
    UiScale m_scale;
    bool m_dark = false;
    bool m_short = false;
};

}  // namespace patch::ui
