#pragma once
// The find bar of the diff pane: the box the text is typed in, the count of
// what the search of the whole patch found so far, the Case and Whole word
// toggles and a close button, with the count's notices on a line of their
// own below. Typing searches after a pause; the search runs on a worker
// through the search layer. The batches that came during a turn of the
// event loop are taken at once, and counted (the count shown, the signals
// sent) at most once every kRefreshMs, and at once for the last: what the
// GUI thread does for a search stays small whatever it finds. At a narrow
// width or a large scale the row gives way (findbarfit.h).
//
// Contract: GUI thread only. Hidden until open(). A keystroke in the box,
// a toggle, close() or setPatch() stops the running search at once; nothing
// of a stopped search is counted after that (WorkerHandle::stop, and the
// batches waiting for their count are dropped). The outcome and the tree
// handed to setPatch outlive the bar or are replaced first.

#include "document/findorder.h"
#include "document/findtally.h"
#include "search/findjob.h"
#include "theme/theme.h"
#include "viewer/findbarlook.h"
#include "worker/workerhandle.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class QElapsedTimer;
class QLabel;
class QLineEdit;
class QTimer;

namespace patch {
class PathTree;
struct ScanOutcome;
}

namespace patch::ui {

class FindBarButton;
// The kept matches of one file or message: a stretch of the list of the
// batch they came in, which the bar holds as it came (not copied).
struct KeptMatches {
    std::shared_ptr<const std::vector<FindMatch>> list;
    std::size_t first = 0;
    std::size_t count = 0;

    const FindMatch* begin() const { return list ? list->data() + first : nullptr; }
    const FindMatch* end() const { return begin() + (list ? count : 0); }
    std::size_t size() const { return list ? count : 0; }
    bool empty() const { return size() == 0; }
    const FindMatch& operator[](std::size_t i) const { return begin()[i]; }
};

class FindBar : public QWidget {
    Q_OBJECT
public:
    // The pause after the last keystroke before the search starts.
    static constexpr int kPauseMs = 150;
    // At most one count a frame while the batches come.
    static constexpr int kRefreshMs = 16;

    explicit FindBar(QWidget* parent = nullptr);
    ~FindBar() override;

    // The patch searched: its path, the scan's outcome (null: none) and the
    // tree whose order (findStops) the steps go in, taken again after its
    // revision changes (null: no order).
    void setPatch(const QString& path, const ScanOutcome* outcome, const PathTree* tree);

    // Shows the bar with its text selected and the focus in the box.
    void open();
    // Stops the search and hides the bar.
    void close();
    bool isOpen() const { return !isHidden(); }

    // Moves to the next (dir > 0) or previous match in the order, round
    // the ends, counting on from the current one, and returns its stop: a
    // file, or a commit whose message holds it; neither (both -1) when
    // there is none (nothing found yet, or only where the filter hides).
    FindStop step(int dir);
    // The current match, when its stop's matches were kept; else null.
    const FindMatch* currentMatch() const;

    // Starts the search of the box's text now, without the pause.
    void searchNow();
    bool isSearching() const { return m_searching; }

    QLineEdit* box() const { return m_box; }
    // What the search found, with its notices (the query cut at its end or
    // its bound, results dropped because the patch changed) after it.
    QString countText() const;
    // The count's form where the bar gives way ("3 / 1,204", the total
    // alone before a match is current), and the notices alone, shown on
    // a line of their own below the row.
    QString shortCountText() const;
    QString noticeText() const;

    // The theme's colours and fonts at `scale`; the row is fitted again.
    void applyLook(UiScale scale, bool dark);
    bool isDark() const { return m_dark; }
    // How the row gave way at its width (findbarfit.h).
    const FindBarFit& fit() const { return m_fit; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    std::int64_t total() const { return m_total; }

    // The matches counted in each file so far, by file index (empty before
    // the first search), and the kept matches of one file in row order
    // (empty: none kept); valid until the next change the signals below tell.
    const std::vector<std::int64_t>& fileCounts() const { return m_perFile; }
    KeptMatches keptMatchesOf(int file) const;
    // The bytes the lists of the kept matches take (their capacity).
    std::size_t keptBytes() const;
    // The current match's file; -1: none.
    int currentFile() const { return m_current.place > 0 ? m_current.stop.file : -1; }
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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void take(std::vector<FindBatch>&& batches);
    void countWaiting();
    void count(FindBatch& batch, std::vector<FindFileCount>& counts);
    const FindTally& tally();
    void stopSearch();
    // Every count and kept match let go, and resultsCleared sent.
    void clearResults();
    void restartPause();
    void showCount();
    // Places the row's parts for the bar's width (findbarfit.h) and the
    // notice line below them.
    void placeParts();
    // The tool-tips naming the keys in force.
    void showKeys();
    QString matchCount(bool shortForm) const;
    QString notices() const;
    FindBarParts parts() const;

    QLineEdit* m_box = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_notice = nullptr;
    FindBarButton* m_case = nullptr;
    FindBarButton* m_word = nullptr;
    FindBarButton* m_close = nullptr;
    UiScale m_scale;
    bool m_dark = false;
    FindBarFit m_fit;
    QTimer* m_pause = nullptr;
    WorkerHandle m_worker;
    QString m_path;
    const ScanOutcome* m_outcome = nullptr;
    const PathTree* m_tree = nullptr;
    // The steps' order and counts, made again when the tree's revision
    // moves on or a search starts; counts are added as they come.
    FindTally m_tally;
    std::uint64_t m_tallyRevision = 0;
    // Batches taken and not yet counted, and the wait before they are.
    std::vector<FindBatch> m_waiting;
    QTimer* m_refresh = nullptr;
    std::unique_ptr<QElapsedTimer> m_sinceCount;

    FindQuery m_query;
    bool m_searching = false;
    bool m_overBound = false;
    bool m_changed = false;
    bool m_cutShort = false;  // closed while searching or in the pause
    std::int64_t m_total = 0;
    std::int64_t m_files = 0;
    // Matches counted per file index and per commit's message (the files
    // with any are counted in m_files, the messages in the total only);
    // the current match's place in the order (place 0: none).
    std::vector<std::int64_t> m_perFile;
    std::vector<std::int64_t> m_perMessage;
    FindPlace m_current;
    // The kept matches of each file with any, in row order, and of each
    // commit's message, in text order (the search keeps at most
    // kMaxKeptMatches in all), as stretches of the batches' lists; the
    // lists, each held once for the bytes they take.
    std::unordered_map<int, KeptMatches> m_matchesOf;
    std::unordered_map<int, KeptMatches> m_messageMatchesOf;
    std::vector<std::shared_ptr<const std::vector<FindMatch>>> m_lists;
    std::int64_t countOf(const FindStop& stop) const;
};

}  // namespace patch::ui
