#pragma once
// The find bar's part in the viewer: made in the diff pane when first
// opened, its box's keys joined to the command table then; a step to the
// next or previous match names the file to show and has the pane make the
// match's line current once that file's rows are shown, or opens the commit
// card's message on a match in a commit's message.

#include "theme/theme.h"

#include <QList>
#include <QString>

#include <functional>

namespace patch {
class PathTree;
struct ScanOutcome;
class ViewerCommands;
}  // namespace patch

namespace patch::ui {

struct ViewerWidgets;

// Opens the bar in `ui`'s diff pane, making it the first time for the patch
// at `patchPath` (`outcome` may still be null: the bar is told of the patch
// again when it loads), in the look of `scale` and `dark` (the theme pass
// keeps it after). The matches go in the order of the files `tree` keeps,
// which must outlive the bar.
void openFindBar(ViewerWidgets& ui, ViewerCommands* commands, const QString& patchPath,
                 const ScanOutcome* outcome, const PathTree& tree, UiScale scale, bool dark);
// Steps to the next (`dir` > 0) or previous match in the order of `tree`'s
// files and messages (findStops) and has `select` show its file. A match in
// a commit's message is shown in the card's message panel, the card showing
// that commit: with `currentFile` when that file is the commit's, else with
// the commit's first file the tree keeps, else (a cover letter) alone.
// Nothing when there is no bar or no match.
void stepFindBar(const ViewerWidgets& ui, int dir, const PathTree& tree, int currentFile,
                 const std::function<void(int)>& select);

}  // namespace patch::ui
