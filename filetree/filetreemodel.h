#pragma once
// The visible part of a PathTree as a one-column item model. Custom roles
// carry what the row painter draws.

#include <QAbstractItemModel>

#include <vector>

namespace patch {
struct ScanOutcome;
struct DiffFile;
class FindCounts;
class PathTree;
}  // namespace patch

namespace patch::ui {

class FileTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        FileIndexRole = Qt::UserRole + 1,  // valid only on file rows
        GreenSquaresRole,
        RedSquaresRole,
        StatusRole,
        KindRole,
        NameRole,
        AddedRole,
        RemovedRole,
        BinaryRole,
        CommitIndexRole,  // valid only on commit rows
        // The detail a file row without counts shows in their place: its
        // mode change ("mode 100644 → 100755"); empty for other rows.
        RowDetailRole,
        // Its short form, for a row too narrow for it: "→ 100755".
        ShortRowDetailRole,
        // The find bar's matches in the row (a folder's: in the files the
        // filter keeps below it), as a qint64; -1 while nothing is counted.
        FindCountRole,
        // Whether a file row's file is marked viewed (bool).
        ViewedRole,
    };

    explicit FileTreeModel(QObject* parent = nullptr);

    // Both are kept, not owned; the caller keeps them alive while set.
    void setSource(const ScanOutcome* outcome, const PathTree* tree);
    // Kept, not owned; null: no counts.
    void setFindCounts(const FindCounts* counts) { m_findCounts = counts; }
    // Call after the tree's filter changed.
    void refresh();
    QModelIndex indexForFile(int fileIndex) const;
    // Every row that has visible children, in the order the rows are shown
    // (so each comes after its parent).
    QModelIndexList parentRows() const;
    // The visible rows at every level, shown or inside collapsed rows.
    int visibleRowCount() const;
    void setDark(bool dark) { m_dark = dark; }
    // The viewed marks, one entry per file (non-zero: viewed); kept, not
    // owned, and read at every paint; null: none is viewed.
    void setViewed(const std::vector<char>* viewed) { m_viewed = viewed; }
    bool isViewed(int fileIndex) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The number of visible children of a model id; 0 for an unknown id.
    int childCount(int id) const;
    int idOf(const QModelIndex& index) const;
    QVariant displayText(int node) const;
    static QString rowDetail(const DiffFile& file);
    // The counts a file's tool-tip shows after its path, whole: "+1234 −567", "[binary]"
    // or the mode change; empty when the file has none of them.
    static QString countsLine(const DiffFile& file);
    QVariant toolTip(int node) const;
    QVariant fileToolTip(int node, const DiffFile& file) const;

    const ScanOutcome* m_outcome = nullptr;
    const PathTree* m_tree = nullptr;
    const FindCounts* m_findCounts = nullptr;
    // A row's model id is its node's slot in the tree's shown rows (node + 1;
    // 0 is the invisible root): the tree lists them with its filter.
    bool m_dark = true;
    const std::vector<char>* m_viewed = nullptr;
};

}  // namespace patch::ui
