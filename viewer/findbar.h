#pragma once
// The find bar of the diff pane: the box the text is typed in, the count of
// what the search of the whole patch found so far, and the Case and Whole
// word toggles. Typing searches after a pause; the search runs on a worker
// through the search layer and its batches are counted as they arrive.
//
// Contract: GUI thread only. Hidden until open(). A keystroke in the box,
// a toggle, close() or setPatch() stops the running search at once; nothing
// of a stopped search is counted after that (WorkerHandle::stop). The
// outcome handed to setPatch outlives the bar or is replaced first.

#include "search/findjob.h"
#include "worker/workerhandle.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QTimer;

namespace patch {
struct ScanOutcome;
}

namespace patch::ui {

class FindBar : public QWidget {
    Q_OBJECT
public:
    // The pause after the last keystroke before the search starts.
    static constexpr int kPauseMs = 150;

    explicit FindBar(QWidget* parent = nullptr);
    ~FindBar() override;

    // The patch searched: its path, the scan's outcome (null: none) and the
    // files in the tree's order, asked for at each step.
    void setPatch(const QString& path, const ScanOutcome* outcome, std::function<QList<int>()> treeOrder);

    // Shows the bar with its text selected and the focus in the box.
    void open();
    // Stops the search and hides the bar.
    void close();
    bool isOpen() const { return !isHidden(); }

    // Moves to the next (dir > 0) or previous file match in the tree's
    // order, counting on from the current one, and returns its file; -1
    // when there is none (nothing found yet, or only commit messages).
    int step(int dir);
    // The current match, when its file's matches were kept; else null.
    const FindMatch* currentMatch() const;

    // Starts the search of the box's text now, without the pause.
    void searchNow();
    bool isSearching() const { return m_searching; }

    QLineEdit* box() const { return m_box; }
    QString countText() const;
    std::int64_t total() const { return m_total; }

    // The matches counted in each file so far, by file index (empty before
    // the first search), and the kept matches of one file in row order
    // (null: none kept); valid until the next change the signals below tell.
    const std::vector<std::int64_t>& fileCounts() const { return m_perFile; }
    const std::vector<FindMatch>* keptMatchesOf(int file) const;
    // The current match's file; -1: none.
    int currentFile() const { return m_currentFile; }
    // The running search's task (expired when none runs), the definite end
    // a check that a stopped search delivered nothing waits for.
    std::weak_ptr<const TaskState> searchTask() const { return m_worker.state(); }

signals:
    // The search of the last query ended (not sent for a stopped one).
    void searchFinished();
    // Every count and match is gone: a new search starts, or another patch.
    void resultsCleared();
    // Counts (and the matches with them) came for these files, added to
    // what fileCounts() held.
    void countsAdded(const std::vector<patch::FindFileCount>& counts);
    void currentMoved();
    // The bar was opened or closed.
    void shownChanged(bool open);

private:
    void take(const FindBatch& batch);
    void stopSearch();
    void restartPause();
    void showCount();

    QLineEdit* m_box = nullptr;
    QLabel* m_count = nullptr;
    QAbstractButton* m_case = nullptr;
    QAbstractButton* m_word = nullptr;
    QTimer* m_pause = nullptr;
    WorkerHandle m_worker;
    QString m_path;
    const ScanOutcome* m_outcome = nullptr;
    std::function<QList<int>()> m_treeOrder;

    FindQuery m_query;
    bool m_searching = false;
    bool m_overBound = false;
    bool m_changed = false;
    bool m_cutShort = false;  // closed while searching or in the pause
    std::int64_t m_total = 0;
    std::int64_t m_files = 0;
    // Matches counted per file index (commit messages are counted in the
    // total only); the place of the current match: its file and its
    // 1-based number among the matches in tree order, 0 for none.
    std::vector<std::int64_t> m_perFile;
    int m_currentFile = -1;
    std::int64_t m_currentPlace = 0;
    std::int64_t m_currentInFile = 0;
    // The kept matches of each file with any, in row order (the search
    // keeps at most kMaxKeptMatches in all).
    std::unordered_map<int, std::vector<FindMatch>> m_matchesOf;
};

}  // namespace patch::ui
