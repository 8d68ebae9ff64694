#pragma once
// The file tree pane over a small patch of four files, for the tests of the
// pane and of its context menu.

#include "document/pathtree.h"
#include "filetree/filetree.h"
#include "filetree/filetreemodel.h"
#include "treefixtures.h"

#include <QLabel>
#include <QPoint>
#include <QTreeView>

namespace patch::test {

using namespace patch::ui;

// Files: 0 src/ui/a.c, 1 src/ui/b.c, 2 docs/readme.md, 3 top.txt.
// Rows: "src/ui" (a.c, b.c), "docs" (readme.md), top.txt.
inline ScanOutcome sampleOutcome()
{
    ScanOutcome o;
    o.files = {changedFile("src/ui/a.c", FileStatus::Modified, 3, 1),
               changedFile("src/ui/b.c", FileStatus::Added, 5, 0), changedFile("docs/readme.md"),
               changedFile("top.txt", FileStatus::Deleted, 0, 7)};
    return o;
}

struct Pane {
    explicit Pane(ScanOutcome o = sampleOutcome()) : outcome(std::move(o))
    {
        tree.build(&outcome);
        widget.resize(300, 400);
        widget.setSource(&outcome, &tree);
        view = widget.findChild<QTreeView*>();
        label = widget.findChild<QLabel*>();
    }
    QModelIndex fileIndex(int file) const
    {
        const auto* model = static_cast<const FileTreeModel*>(view->model());
        return model->indexForFile(file);
    }
    QPoint centreOf(const QModelIndex& index) const { return view->visualRect(index).center(); }

    ScanOutcome outcome;
    PathTree tree;
    FileTree widget;
    QTreeView* view = nullptr;
    QLabel* label = nullptr;
};

}  // namespace patch::test
