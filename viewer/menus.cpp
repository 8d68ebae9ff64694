// The diff list's context menu and the fold actions behind it.
#include "viewer/quillmere.h"

#include "diffview/difflistview.h"
#include "settings/settings.h"

#include <QMenu>

using namespace patch;
using namespace patch::ui;

// Builds the diff list's context menu and applies the chosen entry, with fold changes going
// through one shared path. That path copies the displayed rows, lets the operation change the
// model, stores the model's opened folds under the current file and then calls refresh, which
// rebuilds the rows from that stored set. Storing must come before refresh. The copy must come
// before the operation, as it is what the rebuilt rows are compared with: expanding a file whose
// context is already open gives the same rows, so the notice is shown.
void Quillmere::runFoldAction(const std::function<void()>& operation, const QString& notice)
{
    const QList<DisplayRow> rowsBefore = m_model->displayRows();
    operation();
    if (m_currentFile >= 0)
        m_expandedByFile.insert(m_currentFile, m_model->expandedKeys());
    refresh();
    // Judged by the rows shown, not by their count nor by the set of
    // opened runs.
    if (m_model->showsSameRows(rowsBefore) && !notice.isEmpty())
        showMessage(notice);
}

void Quillmere::showDiffMenu(const QPoint& pos)
{
    if (!m_diffList || !m_model)
        return;
    const bool hasSelection = m_diffList->selectionModel() && m_diffList->selectionModel()->hasSelection();
    // The position is in viewport coordinates, as scroll areas report it, so it fits indexAt
    // directly. A click below the last row falls back to the current row.
    QModelIndex idx = m_diffList->indexAt(pos);
    if (!idx.isValid())
        idx = m_diffList->currentIndex();
    const int row = idx.isValid() ? idx.row() : -1;
    const int hunk = m_model->hunkAt(row);
    const bool onHunk = hunk >= 0;
    const int fileAtOpen = m_currentFile;
    // Refolding the same file keeps this pointer, while another file or rebuilt rows change it.
    // The hunk number taken above is used only while it still matches.
    const FileRows* recordAtOpen = m_model->file();

    QMenu menu(this);
    menu.setToolTipsVisible(true);
    QAction* copySel = menu.addAction(hasSelection ? QStringLiteral("Copy selection") : QStringLiteral("Copy file path"));
    QAction* copyPrefixed = menu.addAction(QStringLiteral("Copy with diff prefixes"));
    copyPrefixed->setEnabled(hasSelection);
    QAction* copyHunkAction = menu.addAction(QStringLiteral("Copy hunk"));
    menu.addSeparator();
    QAction* expandAll = menu.addAction(QStringLiteral("Expand all context"));
    if (!m_model->hasFolds())
        expandAll->setToolTip(QStringLiteral("No folded context in this file"));
    QAction* collapse = menu.addAction(QStringLiteral("Collapse context"));
    collapse->setEnabled(m_model->rowCount() > 0);
    if (m_model->rowCount() == 0)
        collapse->setToolTip(QStringLiteral("No diff rows in this file"));
    QAction* collapseHunk = nullptr;
    if (onHunk)
        collapseHunk = menu.addAction(QStringLiteral("Collapse this hunk"));

    const QPointer<Quillmere> self(this);
    QAction* chosen = menu.exec(m_diffList->viewport()->mapToGlobal(pos));
    // The menu ran its own event loop: the viewer, the file and the rows it
    // was opened for may be gone.
    if (!self || !chosen || m_currentFile != fileAtOpen || m_model->file() != recordAtOpen)
        return;
    if (chosen == copySel) {
        copyCommand();
    } else if (chosen == copyPrefixed) {
        copyWithPrefixes();
    } else if (chosen == copyHunkAction) {
        copyHunk();
    } else if (chosen == expandAll) {
        runFoldAction([this] { m_model->expandAllContext(); }, QStringLiteral("No folded context in this file"));
    } else if (chosen == collapse) {
        // With trimming off nothing is folded; the user is told which setting to turn on instead.
        if (Settings::instance().trimContext())
            runFoldAction([this] { m_model->collapseAllContext(); }, QStringLiteral("No context to collapse"));
        else
            showMessage(QStringLiteral("Enable Trim context to fold long context"));
    } else if (collapseHunk && chosen == collapseHunk) {
        if (hunk >= 0)
            runFoldAction([this, hunk] { m_model->collapseHunkContext(hunk); },
                          QStringLiteral("No context to collapse in this hunk"));
    }
}
