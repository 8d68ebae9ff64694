#pragma once
// Paints a file tree row: status letter, name, line counts and a change bar
// of up to five squares; directory and commit rows show their label. While
// the find bar counts, a row with matches shows their number at its right,
// on the find highlight's shade. The name takes the width first: in a
// narrow row the squares, the counts, the match count and the letter give
// way before it (the order is fitTreeRow's, filetree/rowgeometry.h), and
// only then does it end in "…".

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
    // What a row shows, read from the model's roles.
    struct RowParts {
        bool file = false;
        FileStatus status = FileStatus::Unknown;
        QString name;         // made safe for display
        QString counts;       // whole; empty when the row has none
        QString shortCounts;  // their short form
        QString matches;      // the find bar's, whole; empty for none
        QString shortMatches;
        int green = 0;
        int red = 0;
        bool viewed = false;  // dimmed, with the viewed check as its badge
    };
    static RowParts partsOf(const QModelIndex& index);
    void paintBar(QPainter* painter, const QRect& rect, int green, int red, bool selected) const;
    // The match count in a box whose right edge is `right`.
    void paintMatches(QPainter* painter, const QRect& rect, int right, const QString& text, int width) const;

    UiScale m_scale;
    bool m_dark = false;
    double m_digitWidth = 8.0;
    // Built once per look rather than for every painted row.
    QFont m_uiFont;
    QFont m_smallFont;
    QFont m_monoFont;
};

}  // namespace patch::ui
