#pragma once
// The left pane: a strip for the filter box above a tree of the changed
// files. Turns clicks, the current row, a few keys and a context menu into
// signals carrying file indexes, and says so when the filter matches nothing.

#include "document/findcounts.h"
#include "theme/theme.h"

#include <QModelIndexList>
#include <QWidget>

#include <vector>

#include <cstdint>
#include <utility>
#include <vector>

class QLabel;
class QProxyStyle;
class QTimer;
class QTreeView;
class QModelIndex;

namespace patch {
struct ScanOutcome;
class PathTree;
}  // namespace patch

namespace patch::ui {

class DiffstatDelegate;
class FileTreeModel;

class FileTree : public QWidget {
    Q_OBJECT
public:
    explicit FileTree(QWidget* parent = nullptr);

    void setScale(UiScale scale);
    void setDark(bool dark);
    // Both are kept, not owned; the caller keeps them alive while set.
    void setSource(const ScanOutcome* outcome, PathTree* tree);
    void setFilter(const QString& text);
    // A file that is filtered out is remembered and selected again when a
    // later filter shows it.
    void selectFile(int fileIndex);
    int matchCount() const;
    // The viewed marks, one entry per file (non-zero: viewed), kept, not
    // owned; their rows are dimmed with a check. Call `viewedChanged` after
    // the entries change (-1: any number of them).
    void setViewed(const std::vector<char>* viewed);
    void viewedChanged(int fileIndex);
    QWidget* headerStrip() const { return m_headerStrip; }

    // The find bar's matches per row, shown at the rows' right while
    // counting: start from none, add (file, count) pairs as they come, stop
    // to show none. A new source stops it.
    void startFindCounts();
    void addFindCounts(const std::vector<std::pair<int, std::int64_t>>& counts);
    void stopFindCounts();
    const FindCounts& findCounts() const { return m_findCounts; }

    // A tree of more rows than this is expanded over several turns of the
    // event loop, about this many rows a turn, so that laying out a million
    // rows never holds the window in one go; a smaller tree at once.
    static constexpr int kRowsExpandedPerTurn = 100000;
    // Whether rows are still waiting for a later turn to be expanded.
    bool isExpanding() const;

    // The list of files inside the pane, for a viewer that handles keys on
    // it and moves the focus into it. A filter installed here sees the
    // list's events before the list and this pane do.
    void installListFilter(QObject* filter);
    void removeListFilter(QObject* filter);
    bool isList(const QObject* object) const;
    void focusList(Qt::FocusReason reason);
    bool listHasFocus() const;

signals:
    void fileSelected(int file_index);
    // A commit's row, which shows no file, was clicked or became current.
    void commitSelected(int commit_index);
    void copyPathRequested(int file_index);
    void copySectionRequested(int file_index);
    void focusDiffRequested();
    void clearFilterRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLook();
    void expandAndReselect();
    // Expands the next rows waiting, about kRowsExpandedPerTurn of them,
    // keeping the current row (or the top one) where it is on screen.
    void expandSomeRows();
    void updateMessage();
    void placeMessage();
    void showMenu(const QPoint& pos);
    bool handlesKey(const QKeyEvent* event) const;
    // The file shown by a row, or -1 for a directory or commit row.
    static int fileOf(const QModelIndex& index);
    void reportRow(const QModelIndex& index);

    UiScale m_scale;
    bool m_dark = false;
    const ScanOutcome* m_outcome = nullptr;
    PathTree* m_tree = nullptr;
    FileTreeModel* m_model = nullptr;
    QTreeView* m_view = nullptr;
    QWidget* m_headerStrip = nullptr;
    QLabel* m_emptyLabel = nullptr;
    DiffstatDelegate* m_delegate = nullptr;
    FindCounts m_findCounts;
    QProxyStyle* m_arrowStyle = nullptr;  // draws the folder arrows at the scale
    int m_currentFile = -1;
    // Rows with children not yet expanded, in the order they are shown;
    // m_nextToExpand is the first of them still waiting.
    QModelIndexList m_toExpand;
    int m_nextToExpand = 0;
    QTimer* m_expandTimer = nullptr;
    // The tree's revision that the model shows.
    std::uint64_t m_shownRevision = 0;
    // Counts source changes, so that a menu left open across one does not
    // act on a file index of another patch.
    quint64 m_sourceGeneration = 0;
};

}  // namespace patch::ui
