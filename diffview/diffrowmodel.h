#pragma once
// The list model behind the diff pane: the visible rows of one file, the
// folds the user opened, and anchors that keep the user's place when the
// rows are rebuilt.

#include "materialize/displayrows.h"
#include "materialize/filerows.h"

#include <QAbstractListModel>
#include <QSet>

#include <cstdint>

namespace patch::ui {

// A place in a file that survives rebuilding its rows.
struct RowAnchor {
    std::int32_t hunkIndex = 0;
    std::int32_t offset = 0;  // DiffRow index minus the hunk's first row
    DisplayRowKind kind = DisplayRowKind::Single;
    std::int32_t runStart = 0;
};

class DiffRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        HunkRole = Qt::UserRole + 2,
        FoldRole = Qt::UserRole + 3,
        LabelRole = Qt::UserRole + 5,
    };

    explicit DiffRowModel(QObject* parent = nullptr);
    ~DiffRowModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // `file` is not owned and must outlive its use here.
    void setContent(const FileRows* file, const ViewOptions& options, const QSet<std::uint64_t>& expanded);
    void clear();

    QSet<std::uint64_t> expandedKeys() const { return m_expanded; }
    void expandFoldAt(int row);
    void expandAllContext();
    void collapseAllContext();
    void collapseHunkContext(int hunk);

    bool hasFolds() const;
    int headerRowOfHunk(int hunk) const;
    RowAnchor anchorForRow(int row) const;
    int rowForAnchor(const RowAnchor& anchor) const;

    const FileRows* file() const { return m_file; }
    const ViewOptions& options() const { return m_options; }
    const QList<DisplayRow>& displayRows() const { return m_rows; }

private:
    void rebuild();
    bool validHunk(int hunk) const;

    const FileRows* m_file = nullptr;
    ViewOptions m_options;
    QSet<std::uint64_t> m_expanded;
    QList<DisplayRow> m_rows;
};

}  // namespace patch::ui
