#pragma once
// The list model behind the diff pane: the visible rows of one file, the
// folds the user opened, and anchors that keep the user's place when the
// rows are rebuilt.

#include "materialize/displayrows.h"
#include "materialize/filerows.h"
#include "settings/viewstate.h"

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
    // The file as the viewer shows it: the options follow from the file and
    // the view state (viewOptionsFor).
    void setContent(const FileRows* file, const ViewState& view, const QSet<std::uint64_t>& expanded);
    void clear();

    QSet<std::uint64_t> expandedKeys() const { return m_expanded; }
    void expandFoldAt(int row);
    void expandAllContext();
    void collapseAllContext();
    void collapseHunkContext(int hunk);
    // Opens the folds of `keys` as well as those open already.
    void expandFolds(const QSet<std::uint64_t>& keys);

    // Questions about one visible row; a row out of range has no answers
    // (null, false, -1).
    const DisplayRow* rowAt(int row) const;
    bool isFold(int row) const;
    // The hunk the row belongs to: -1 for the whole-file fold.
    int hunkAt(int row) const;
    // A line and a hunk of the file shown, by their index in it.
    const DiffRow* diffRow(std::int32_t index) const;
    const DiffHunk* hunk(int index) const;

    bool hasFolds() const;
    int headerRowOfHunk(int hunk) const;
    // The row showing DiffRow `index` of hunk `hunk` on either side; -1
    // when no row shows it (a fold hides it, or it is not there).
    int rowShowingLine(int hunk, std::int32_t index) const;
    RowAnchor anchorForRow(int row) const;
    // The place of line `index` of hunk `hunk`, wherever a rebuild shows it.
    RowAnchor anchorForLine(int hunk, std::int32_t index) const;
    int rowForAnchor(const RowAnchor& anchor) const;
    // The rows shown now are the lines and folds of `before`, one for one.
    bool showsSameRows(const QList<DisplayRow>& before) const;

    const FileRows* file() const { return m_file; }
    const ViewOptions& options() const { return m_options; }
    const QList<DisplayRow>& displayRows() const { return m_rows; }

private:
    void rebuild();

    const FileRows* m_file = nullptr;
    ViewOptions m_options;
    QSet<std::uint64_t> m_expanded;
    QList<DisplayRow> m_rows;
};

}  // namespace patch::ui
