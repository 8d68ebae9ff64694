#pragma once
// Who holds the keys while the diff list hides: a file without rows leaves
// nothing to come back for, so the file tree, where the user can move on,
// takes them; when the list shows again it takes them back, unless the user
// has moved the focus since. Hiding the focused list would hand the focus
// on along the tab chain, out of the viewer, so the focus moves first;
// otherwise (a file whose rows are loading) the pane keeps it.

class QComboBox;

namespace patch::ui {
class DiffPane;
class FileTree;

class ListFocusHandoff {
public:
    // The list is about to hide; `treeShown`: the full layout with its tree.
    void listHiding(FileTree* tree, bool fileWithoutRows, bool treeShown);
    // The list shows again.
    void listShown(FileTree* tree, DiffPane* pane);
    // The user moved in the tree: the focus stays there.
    void userMovedInTree() { m_treeHoldsListFocus = false; }
    // The tree hands the keys to the diff: the pane takes the focus (a
    // hidden list cannot), and the list's first row becomes current when
    // none is.
    static void focusDiff(DiffPane* pane);
    // The keys go to the list of files: the tree, or the file box of the
    // compact layout.
    static void focusFiles(FileTree* tree, QComboBox* fileBox, bool compact);

private:
    bool m_treeHoldsListFocus = false;  // the tree took the focus while the list was hidden
};

}  // namespace patch::ui
