#pragma once
// Viewed marks in the viewer: which files of the loaded patch are marked,
// the toggle of the shown file and the step to the next file not viewed,
// with the tree's dimmed rows and the stats bar's count kept in step.
// The store (marks/storefile.h) is read and written on worker threads only:
// one read per load, and at most one write at a time, the toggles made
// while it runs going into the next; a toggle is in the view at once and
// on disk when its write ends.
//
// Contract: GUI thread only. `serve`'s widgets outlive the flow or `stop`
// runs before they go; after `stop` no result arrives, while a write that
// has started still ends (its toggles are not lost with the viewer).

#include "marks/viewedstore.h"
#include "worker/workerhandle.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace patch {

class PathTree;
struct ScanOutcome;

namespace ui {
class FileTree;
class StatsBar;
}  // namespace ui

class ViewedFlow : public QObject {
    Q_OBJECT
public:
    explicit ViewedFlow(QObject* parent = nullptr);
    ~ViewedFlow() override;

    // Where marks show, what selects a file and what says a notice.
    void serve(ui::FileTree* tree, ui::StatsBar* bar, std::function<void(int)> select,
               std::function<void(const QString&)> notice);
    // A patch was loaded: its marks for `outcome` are read from the store
    // on a worker. Loaded again (the same path, a new outcome), the marks
    // shown meanwhile carry over to the files that kept their display path
    // and content digest, and a toggle not yet written stays as it was
    // made. `tree` tells which files count (those with a row); it is read
    // only during the call.
    void load(const QString& patchPath, std::shared_ptr<const ScanOutcome> outcome, const PathTree& tree);
    // Stops the read and the delivery of writes; marks not yet handed to a
    // write are handed to one now.
    void stop();

    // Marks file `file` viewed or not viewed, the other of what it was.
    void toggle(int file);
    // Selects the first file of `kept` after `current` that is not viewed
    // (round to the start), or says that there is none.
    void stepToUnviewed(const QList<int>& kept, int current);

    bool isViewed(int file) const;
    // One entry per file; non-zero: viewed.
    const std::vector<char>& viewed() const { return m_viewed; }
    bool isReading() const { return !m_read.isEmpty(); }
    bool isWriting() const { return !m_write.isEmpty(); }

    // The store in use: "viewed-marks" in the per-user folder, or the one
    // tests set instead.
    static QString storePath();
    static void setStorePathForTesting(const QString& path);

signals:
    // The store's marks for the loaded patch are shown.
    void marksRead();
    // A write ended; false when the store was not written (its toggles
    // then go with the next one).
    void written(bool ok);

private:
    void onRead(const std::vector<char>& viewed);
    void onWritten(bool ok, std::vector<ViewedMark> changes);
    void startWrite();
    void showCount();

    QPointer<ui::FileTree> m_tree;
    QPointer<ui::StatsBar> m_bar;
    std::function<void(int)> m_select;
    std::function<void(const QString&)> m_notice;

    QString m_patchPath;
    std::shared_ptr<const ScanOutcome> m_outcome;
    std::vector<char> m_viewed;
    std::vector<char> m_counted;  // the files the count counts: those with a row in the tree
    std::vector<char> m_toggledWhileReading;
    int m_files = 0;
    int m_viewedCount = 0;
    std::vector<ViewedMark> m_pending;  // toggles no write has taken yet
    std::vector<ViewedMark> m_inFlight;  // the toggles the write under way took
    WorkerHandle m_read;
    WorkerHandle m_write;
};

}  // namespace patch
