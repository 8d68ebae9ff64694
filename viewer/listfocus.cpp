/*
 * Moves keyboard focus between the diff list and the file tree or file box. listHiding and
 * listShown work as a pair through one flag, which records that the tree was given focus in the
 * list's stead.
 */
#include "viewer/listfocus.h"

#include <QComboBox>

#include "diffview/difflistview.h"
#include "diffview/diffpane.h"
#include "filetree/filetree.h"

namespace patch::ui {

void ListFocusHandoff::listHiding(FileTree* tree, bool fileWithoutRows, bool treeShown)
{
    if (fileWithoutRows && treeShown && tree && !tree->isHidden()) {
        tree->focusList(Qt::OtherFocusReason);
        m_treeHoldsListFocus = true;
    }
}

void ListFocusHandoff::listShown(FileTree* tree, DiffPane* pane)
{
    // If the user has moved focus elsewhere meanwhile, it stays there; the flag is dropped either
    // way.
    if (m_treeHoldsListFocus && tree && tree->listHasFocus())
        pane->list()->setFocus(Qt::OtherFocusReason);
    m_treeHoldsListFocus = false;
}

void ListFocusHandoff::focusDiff(DiffPane* pane)
{
    pane->setFocus(Qt::OtherFocusReason);
    DiffListView* list = pane->list();
    if (!list->currentIndex().isValid() && list->model()->rowCount() > 0)
        list->setCurrentIndex(list->model()->index(0, 0));
}

void ListFocusHandoff::focusFiles(FileTree* tree, QComboBox* fileBox, bool compact)
{
    if (compact && fileBox)
        fileBox->setFocus(Qt::OtherFocusReason);
    else
        tree->focusList(Qt::OtherFocusReason);
}

}  // namespace patch::ui
