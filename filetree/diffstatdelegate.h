#pragma once
// Paints a file tree row: status letter, name, line counts and a change bar
// of up to five squares; directory and commit rows show their label. Names
// and labels too long for the row end in "…"; the counts are kept whole.

#include "scan/records.h"
#include "theme/theme.h"

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

namespace patch::ui {

// The colour of a file's status letter; on the selection fill the hues
// lightened for it are used in both themes.
QColor statusColor(FileStatus status, bool dark, bool selected);

class DiffstatDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DiffstatDelegate(QObject* parent = nullptr);

    void setLook(UiScale scale, bool dark);
    double digitWidth() const { return m_digitWidth; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintFileRow(QPainter* painter, const QModelIndex& index, const QRect& textArea,
                      int x, bool selected) const;
    void paintBar(QPainter* painter, const QRect& rect, int green, int red, bool selected) const;

    UiScale m_scale;
    bool m_dark = false;
    double m_digitWidth = 8.0;
    // Built once per look rather than for every painted row.
    QFont m_uiFont;
    QFont m_smallFont;
    QFont m_monoFont;
};

}  // namespace patch::ui
