// Moving through rows, hunks and files, and the texts that name the file.
#include "viewer/quillmere.h"

#include "diffview/difflistview.h"
#include "scan/displaytext.h"
#include "scan/labels.h"
#include "theme/plaintext.h"
#include "viewer/filecombomodel.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>

using namespace patch;
using namespace patch::ui;

// Moves the current row by one row, one hunk or one file, and keeps the header and the compact
// file list in step with the file shown. Row and hunk steps work on the model's displayed rows,
// while file steps follow the files the filter leaves visible and go through selectFile. Steps
// stop at the ends instead of wrapping round. With no current row, c is -1, so a step in either
// direction lands on row 0.
void Quillmere::stepRow(int dir)
{
    const int rows = m_model ? m_model->rowCount() : 0;
    if (rows <= 0)
        return;
    const QModelIndex cur = m_diffList->currentIndex();
    const int c = cur.isValid() ? cur.row() : -1;
    const int target = dir > 0 ? qMin(c + 1, rows - 1) : qMax(c - 1, 0);
    const QModelIndex idx = m_model->index(target, 0);
    m_diffList->setCurrentIndex(idx);
    m_diffList->scrollTo(idx, QAbstractItemView::EnsureVisible);
}

void Quillmere::stepHunk(int dir)
{
    const FileRows* file = m_model ? m_model->file() : nullptr;
    if (!currentFileRecord() || !file || file->hunks.isEmpty())
        return;
    const int hunks = int(file->hunks.size());
    const QModelIndex cur = m_diffList->currentIndex();
    const int h = cur.isValid() ? m_model->hunkAt(cur.row()) : -1;
    int target;
    // Without a current hunk, stepping forward enters at the first and stepping back at the last.
    // Otherwise the target is clamped: with 3 hunks, a step forward from hunk 2 gives 3, cut back
    // to 2, so the view returns to that hunk's header and the message appears.
    if (h < 0)
        target = dir <= 0 ? hunks - 1 : 0;
    else
        target = qBound(0, h + dir, hunks - 1);
    const int row = m_model->headerRowOfHunk(target);
    if (row < 0)
        return;
    if (h >= 0 && ((dir > 0 && h == hunks - 1) || (dir < 0 && h == 0)))
        showMessage(QStringLiteral("No more hunks in this file"));
    const QModelIndex idx = m_model->index(row, 0);
    m_diffList->setCurrentIndex(idx);
    m_diffList->scrollTo(idx, QAbstractItemView::PositionAtTop);
}

void Quillmere::stepFile(int dir)
{
    if (!outcome())
        return;
    const QList<int> list = m_pathTree.visibleFileIndices();
    if (list.isEmpty())
        return;
    const int p = int(list.indexOf(m_currentFile));
    // A current file the filter hides is not in the list, so either direction goes to the first
    // visible file. With files 2, 5 and 9 visible, a step forward from 5 selects 9, and the next
    // one gives position 3, which is past the end.
    const int candidate = p < 0 ? 0 : p + dir;
    if (candidate >= 0 && candidate < list.size()) {
        const int file = list.at(candidate);
        if (file != m_currentFile) {
            selectFile(file);
            m_diffList->scrollToTop();
        }
        return;
    }
    showMessage(dir <= 0 ? QStringLiteral("First file") : QStringLiteral("Last file"));
}

void Quillmere::updateFileHeader()
{
    const DiffFile* file = currentFileRecord();
    if (!file || !m_fileHeader)
        return;
    const QString letter = statusLetter(file->status);
    QString text;
    QString tip;
    if (!file->oldPath().isEmpty() && !file->newPath().isEmpty() && file->oldPath() != file->newPath()) {
        // The three-argument form of arg fills the places in one pass, so a path that itself
        // contains "%2" is left as it is.
        text = QStringLiteral("%1  %2 → %3").arg(letter, markedText(file->oldPath()), markedText(file->newPath()));
        tip = text;
    } else {
        tip = markedText(chosenPath(*file));
        text = letter + QStringLiteral("  ") + tip;
    }
    m_fileHeader->setText(text);
    // Paths come from the patch: the tip shows them exactly as written.
    m_fileHeader->setToolTip(plainToolTip(tip));
}

void Quillmere::rebuildFileCombo()
{
    if (!m_fileCombo)
        return;
    const QSignalBlocker block(m_fileCombo);
    QList<int> files;
    if (outcome())
        files = m_pathTree.visibleFileIndices();
    // The binary search needs the visible indices in ascending order. With 1, 4 and 7 visible and
    // file 5 current, 5 is not found and gets the extra "(filtered out)" row.
    const bool hidden = outcome() && m_currentFile >= 0
        && !std::binary_search(files.cbegin(), files.cend(), m_currentFile);
    m_fileComboModel->setFiles(outcome(), std::move(files), hidden ? m_currentFile : -1);
    m_fileCombo->setCurrentIndex(m_fileComboModel->rowOfFile(m_currentFile));
}
