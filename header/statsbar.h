#pragma once
// The one-line header above the diff: the patch totals, a slot where the
// viewer parks the filter box in its compact layout, the "Unified" and
// "Split" mode chips and the "…" chip with the view options. The bar only
// reports choices; the viewer applies and stores them and feeds the state
// back through the setters.

#include "theme/theme.h"

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace patch::ui {

class StatsBar : public QWidget {
    Q_OBJECT
public:
    explicit StatsBar(QWidget* parent = nullptr);

    void setScale(UiScale scale);
    void setDark(bool dark);
    // "N file(s)   +A −R".
    void setStats(int files, int added, int removed);
    // "V / N viewed" beside the totals while `viewed` > 0; nothing at 0.
    void setViewed(int viewed, int files);
    // What that count shows; empty while it is hidden.
    QString viewedText() const;
    // Shows the mode without reporting it.
    void setSplit(bool split);
    // Takes effect the next time the options menu opens.
    void setWrapAvailability(bool allowed, const QString& reason);
    // The mode chips' tool-tips end in " (keys)" unless `keys` is empty.
    void setShortcutHint(const QString& keys);
    // Holder (horizontal box, no margins) for a widget the viewer moves in.
    QWidget* slot() const { return m_slot; }

signals:
    void modeChanged(bool split);
    void trimContextToggled(bool on);
    void wrapToggled(bool on);
    void syntaxColoursToggled(bool on);
    void followChangesToggled(bool on);

private:
    void chooseMode(bool split);
    void showOptionsMenu();
    void applyLook();

    UiScale m_scale;
    bool m_dark = false;
    bool m_split = false;
    bool m_wrapAllowed = true;
    QString m_wrapDisabledReason;
    QHBoxLayout* m_layout = nullptr;
    QLabel* m_statsLabel = nullptr;
    QLabel* m_viewedLabel = nullptr;  // the viewed count, hidden while none is
    QPushButton* m_unifiedChip = nullptr;
    QPushButton* m_splitChip = nullptr;
    QWidget* m_slot = nullptr;
    QPushButton* m_optionsChip = nullptr;
};

}  // namespace patch::ui
