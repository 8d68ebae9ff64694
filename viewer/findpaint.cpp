/*
 * Carries the find bar's results to the diff pane and the file tree. The pane pulls: it is told to
 * update and then asks a source function for a file's marks, which a shared memo answers. The tree
 * is pushed to: counts are handed over as the bar reports them, or all at once when the bar is
 * shown.
 */
#include "viewer/findpaint.h"

#include "diffview/diffpane.h"
#include "filetree/filetree.h"
#include "viewer/findbar.h"
#include "viewer/viewerwidgets.h"

#include <QPointer>

#include <utility>
#include <vector>

namespace patch::ui {

namespace {

FoundSpan spanOf(const FindMatch& m)
{
    return {m.row, m.start, m.length};
}

FindMarks allMarksOf(const FindBar& bar, int file)
{
    std::vector<FoundSpan> spans;
    const KeptMatches kept = bar.keptMatchesOf(file);
    spans.reserve(kept.size());
    for (const FindMatch& m : kept)
        spans.push_back(spanOf(m));
    return makeFindMarks(std::move(spans));
}

// Leaves `marks` as they are when the current match is in another file or there is none.
FindMarks currentOf(const FindBar& bar, int file, const FindMarks& marks)
{
    const FindMatch* current = bar.currentFile() == file ? bar.currentMatch() : nullptr;
    return current ? withCurrent(marks, spanOf(*current)) : marks;
}

// The marks of the file the pane asked for last, made again only when
// that file's matches change: a file's matches can be a million.
class MarksMemo {
public:
    // Only the plain marks are held; the current match is laid over them at each call, so moving
    // it needs no `forget`. A closed bar gives no marks but leaves the memo valid for reopening.
    FindMarks of(const FindBar& bar, int file)
    {
        if (!bar.isOpen())
            return {};
        if (!m_valid || file != m_file) {
            m_marks = allMarksOf(bar, file);
            m_file = file;
            m_valid = true;
        }
        return currentOf(bar, file, m_marks);
    }
    // True when the file last asked for is among `counts`.
    bool touches(const std::vector<FindFileCount>& counts) const
    {
        for (const FindFileCount& c : counts)
            if (m_valid && c.file == m_file)
                return true;
        return false;
    }
    void forget() { m_valid = false; }

private:
    bool m_valid = false;
    int m_file = -1;
    FindMarks m_marks;
};

std::vector<std::pair<int, std::int64_t>> fileCountsOf(const std::vector<FindFileCount>& counts)
{
    std::vector<std::pair<int, std::int64_t>> out;
    out.reserve(counts.size());
    for (const FindFileCount& c : counts)
        if (c.file >= 0)
            out.emplace_back(c.file, c.count);
    return out;
}

// Starts the tree's counts afresh, then adds the files with matches: counts of 0, 3, 0, 2 give (1,
// 3) and (3, 2).
void countAllInTree(const FindBar& bar, FileTree* tree)
{
    tree->startFindCounts();
    std::vector<std::pair<int, std::int64_t>> all;
    const std::vector<std::int64_t>& counts = bar.fileCounts();
    for (std::size_t f = 0; f < counts.size(); ++f)
        if (counts[f] > 0)
            all.emplace_back(int(f), counts[f]);
    tree->addFindCounts(all);
}

}  // namespace

FindMarks findMarksOf(const FindBar& bar, int file)
{
    if (!bar.isOpen())
        return {};
    return currentOf(bar, file, allMarksOf(bar, file));
}

void showFindResults(ViewerWidgets& ui)
{
    FindBar* bar = ui.findBar;
    DiffPane* pane = ui.diffPane;
    QPointer<FileTree> tree = ui.fileTree;
    // Shared by the pane's source and the bar's connections, so it lives until the last of them is
    // gone.
    auto memo = std::make_shared<MarksMemo>();
    QPointer<FindBar> guarded = bar;
    pane->setFindMarksSource([guarded, memo](int file) { return guarded ? memo->of(*guarded, file) : FindMarks(); });

    QObject::connect(bar, &FindBar::resultsCleared, bar, [bar, pane, tree, memo] {
        // Must come before the pane's update, which could otherwise be answered with the old
        // marks.
        memo->forget();
        pane->updateFindMarks();
        if (tree && bar->isOpen())
            tree->startFindCounts();
    });
    QObject::connect(bar, &FindBar::countsAdded, bar, [pane, tree, memo](const std::vector<FindFileCount>& counts) {
        if (tree)
            tree->addFindCounts(fileCountsOf(counts));
        if (memo->touches(counts)) {
            memo->forget();
            pane->updateFindMarks();
        }
    });
    QObject::connect(bar, &FindBar::currentMoved, pane, &DiffPane::updateFindMarks);
    QObject::connect(bar, &FindBar::shownChanged, bar, [bar, pane, tree](bool open) {
        pane->updateFindMarks();
        if (!tree)
            return;
        if (open)
            countAllInTree(*bar, tree);
        else
            tree->stopFindCounts();
    });
    // A bar that is already open has sent its `shownChanged` before the connection above was made,
    // so its counts are put in here.
    if (bar->isOpen() && tree)
        countAllInTree(*bar, tree);
}

}  // namespace patch::ui
