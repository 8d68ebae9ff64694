#pragma once
// The filter line above the file tree, with a counter of matching files that
// shows only while the filter hides some.

#include "theme/theme.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace patch::ui {

class FileFilterBox : public QWidget {
    Q_OBJECT
public:
    explicit FileFilterBox(QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QLabel* countLabel() const { return m_countLabel; }

    void applyScale(UiScale scale);
    void setCounts(int shown, int total);

private:
    QLineEdit* m_edit = nullptr;
    QLabel* m_countLabel = nullptr;
    int m_shown = 0;
    int m_total = 0;
};

}  // namespace patch::ui
