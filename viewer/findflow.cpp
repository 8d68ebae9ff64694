#include "viewer/findflow.h"

#include "diffview/diffpane.h"
#include "document/pathtree.h"
#include "viewer/commands.h"
#include "viewer/findbar.h"
#include "viewer/findpaint.h"
#include "viewer/viewerwidgets.h"

namespace patch::ui {

void openFindBar(ViewerWidgets& ui, ViewerCommands* commands, const QString& patchPath,
                 const ScanOutcome* outcome, const PathTree& tree)
{
    if (!ui.findBar) {
        ui.findBar = new FindBar;
        ui.diffPane->insertBar(ui.findBar);
        ui.findBar->setPatch(patchPath, outcome, [&tree] { return tree.visibleFileIndices(); });
        commands->setFindBar(ui.findBar);
        showFindResults(ui);
    }
    ui.findBar->open();
}

void stepFindBar(const ViewerWidgets& ui, int dir, const std::function<void(int)>& select)
{
    if (!ui.findBar)
        return;
    const int file = ui.findBar->step(dir);
    if (file < 0)
        return;
    // The match's line once the file's rows are shown (at once when they are held).
    if (const FindMatch* m = ui.findBar->currentMatch())
        ui.diffPane->showLineOnceShown(file, m->hunk, m->row);
    select(file);
}

}  // namespace patch::ui
