#include "viewer/findflow.h"

#include "diffview/diffpane.h"
#include "document/findorder.h"
#include "document/pathtree.h"
#include "header/commitcard.h"
#include "viewer/commands.h"
#include "viewer/findbar.h"
#include "viewer/findpaint.h"
#include "viewer/viewerwidgets.h"

namespace patch::ui {

void openFindBar(ViewerWidgets& ui, ViewerCommands* commands, const QString& patchPath,
                 const ScanOutcome* outcome, const PathTree& tree, UiScale scale, bool dark)
{
    if (!ui.findBar) {
        ui.findBar = new FindBar;
        ui.findBar->applyLook(scale, dark);
        ui.diffPane->insertBar(ui.findBar);
        ui.findBar->setPatch(patchPath, outcome, &tree);
        commands->setFindBar(ui.findBar);
        showFindResults(ui);
    }
    ui.findBar->open();
}

namespace {

// Shows the card of commit `commit` with the match `m` (null: not kept)
// selected in its message.
void showMessageMatch(const ViewerWidgets& ui, const PathTree& tree, int currentFile, int commit,
                      const FindMatch* m, const std::function<void(int)>& select)
{
    const ScanOutcome* outcome = tree.outcome();
    if (!outcome || commit < 0 || commit >= outcome->commits.size())
        return;
    const auto commitOf = [outcome](int file) {
        return file >= 0 && file < outcome->files.size() ? outcome->files.at(file).commitIndex : -1;
    };
    int first = -1;
    if (commitOf(currentFile) != commit) {
        for (const int f : tree.visibleFileIndices()) {
            if (commitOf(f) == commit) {
                first = f;
                break;
            }
        }
    }
    if (first >= 0)
        select(first);
    else if (ui.commitCard)  // the file shown is the commit's, or it has none (as a cover letter's row)
        ui.commitCard->setCommit(&outcome->commits.at(commit));
    if (ui.commitCard)
        ui.commitCard->showMessageMatch(&outcome->commits.at(commit), m ? m->start : 0, m ? m->length : 0);
}

}  // namespace

void stepFindBar(const ViewerWidgets& ui, int dir, const PathTree& tree, int currentFile,
                 const std::function<void(int)>& select)
{
    if (!ui.findBar)
        return;
    const FindStop stop = ui.findBar->step(dir);
    const FindMatch* m = ui.findBar->currentMatch();
    if (stop.file < 0) {
        showMessageMatch(ui, tree, currentFile, stop.commit, m, select);
        return;
    }
    // The match's line once the file's rows are shown (at once when they are held).
    if (m)
        ui.diffPane->showMatchOnceShown(stop.file, m->hunk, m->row, m->start, m->length);
    select(stop.file);
    // The card may show another commit's message (a cover letter's) over
    // the file shown: back to the file's own.
    const ScanOutcome* outcome = tree.outcome();
    if (ui.commitCard && outcome && stop.file == currentFile && stop.file < outcome->files.size()) {
        const int commit = outcome->files.at(stop.file).commitIndex;
        ui.commitCard->setCommit(commit >= 0 && commit < outcome->commits.size() ? &outcome->commits.at(commit) : nullptr);
    }
}

}  // namespace patch::ui
