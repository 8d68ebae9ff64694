#pragma once
// The widget tree of the viewer: the main page (stats bar, commit card, the
// splitter with the file tree and the diff pane, the compact layout's list
// of files) and the page shown while the patch is read.

#include "theme/theme.h"

#include <QList>

class QObject;

class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QStackedWidget;
class QWidget;

namespace patch {
class PathTree;
struct FileTotals;
struct ScanOutcome;
}  // namespace patch

namespace patch::ui {
class CommitCard;
class DiffPane;
class FileComboModel;
class FileFilterBox;
class FileTree;
class FindBar;
class StatsBar;

// Every pointer is null until the tree is built, then each widget is a
// descendant of `pages`, which is a child of the viewer.
struct ViewerWidgets {
    QStackedWidget* pages = nullptr;
    QWidget* mainPage = nullptr;
    QWidget* readingPage = nullptr;
    QSplitter* splitter = nullptr;
    DiffPane* diffPane = nullptr;
    StatsBar* statsBar = nullptr;
    FileTree* fileTree = nullptr;
    CommitCard* commitCard = nullptr;
    QComboBox* fileCombo = nullptr;
    FileComboModel* fileComboModel = nullptr;
    QLabel* readingLabel = nullptr;
    FileFilterBox* filterBox = nullptr;
    QLineEdit* filterEdit = nullptr;  // the filter box's
    QLabel* filterCount = nullptr;    // the filter box's
    FindBar* findBar = nullptr;       // in the diff pane, made when first opened
};

// Builds the tree under `owner` at `scale`, the file tree at the saved width.
ViewerWidgets buildViewerWidgets(QWidget* owner, const UiScale& scale);
// Cuts the widgets' signals to `viewer` and the tree's view of the outcome,
// for a viewer being torn down: children still send events (focus out,
// hide) as they go.
void disconnectViewerWidgets(const ViewerWidgets& ui, QObject* viewer);
// The header's place of file `current` among the `kept` files (the filter's),
// or its note that the filter leaves it out; `loaded`: a patch is shown.
void showFilePlace(const ViewerWidgets& ui, const QList<int>& kept, int current, bool loaded);
// What shows the files `tree`'s filter keeps: the filter box's counter (of
// the files the stats bar counts), the compact layout's file box and the
// header's place of file `current`. `outcome` null: no patch is shown.
void showKeptFiles(const ViewerWidgets& ui, const patch::PathTree& tree, const patch::FileTotals& totals,
                   const patch::ScanOutcome* outcome, int current);

}  // namespace patch::ui
