// The load flow: scan, list the files, materialize the selected one, show it.
#include "viewer/quillmere.h"

#include "diffview/difflistview.h"
#include "diffview/diffrowdelegate.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "header/commitcard.h"
#include "header/statsbar.h"
#include "scan/commitmeta.h"
#include "scan/displaytext.h"
#include "scan/labels.h"
#include "settings/settings.h"
#include "viewer/filecombomodel.h"
#include "viewer/filesession.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>

#include <algorithm>

using namespace patch;
using namespace patch::ui;

const ScanOutcome* Quillmere::outcome() const
{
    return m_session->outcome();
}

const QList<int>& Quillmere::recentFiles() const
{
    return m_session->recentFiles();
}

bool Quillmere::hasWorker() const
{
    return m_session->hasScanJob() || m_session->hasRowsJob();
}

int Quillmere::generation() const
{
    return m_session->generation();
}

const DiffFile* Quillmere::currentFileRecord() const
{
    return m_session->file(m_currentFile);
}

std::shared_ptr<const FileRows> Quillmere::currentRows() const
{
    return m_session->rowsFor(m_currentFile);
}

bool Quillmere::modelShowsCurrentFile() const
{
    return m_model && m_model->file() && m_model->file() == currentRows().get();
}

int Quillmere::changedFileCount() const
{
    return outcome() ? m_session->totals().changed : 0;
}

std::pair<qint64, qint64> Quillmere::lineTotals() const
{
    if (!outcome())
        return {0, 0};
    return {m_session->totals().added, m_session->totals().removed};
}

void Quillmere::startScan()
{
    if (!m_session->startScan(contextPath()))
        emit sigCommand(LoadState, int(LoadFailed));
}

void Quillmere::onLoadFailed(const QString& message)
{
    // The host shows its own fallback; the sentence says why.
    if (!message.isEmpty())
        showMessage(message);
    emit sigCommand(LoadState, int(LoadFailed));
}

void Quillmere::onLoaded()
{
    populate();
    emit sigCommand(LoadState, int(Loaded));
}

void Quillmere::populate()
{
    const ScanOutcome* scan = outcome();
    if (!scan)
        return;
    m_pages->setCurrentWidget(m_mainPage);
    const auto [added, removed] = lineTotals();
    m_statsBar->setStats(changedFileCount(), int(added), int(removed));
    if (const std::shared_ptr<PathTree> built = m_session->takePathTree())
        m_pathTree = std::move(*built);
    else
        m_pathTree.build(scan);
    m_fileTree->setSource(scan, &m_pathTree);
    m_currentFile = -1;
    applyFilter(m_filterEdit ? m_filterEdit->text() : QString());
    // A tree of a million rows is laid out over later turns of the event
    // loop; the first file's row is laid out as it is selected.
    selectFirstFile();
}

void Quillmere::selectFirstFile()
{
    // A file chosen meanwhile stays chosen.
    const ScanOutcome* scan = outcome();
    if (!scan || m_currentFile >= 0)
        return;
    int first = -1;
    for (int i = 0; i < scan->files.size(); ++i) {
        const DiffFile& f = scan->files.at(i);
        if (f.hunkCount > 0 || f.status != FileStatus::Unknown) {
            first = i;
            break;
        }
    }
    if (first < 0 && !scan->files.isEmpty())
        first = 0;
    if (first >= 0)
        selectFile(first);
}

void Quillmere::applyFilter(const QString& text)
{
    if (!m_fileTree)
        return;
    // A freshly built tree already has the empty filter applied.
    if (text != m_pathTree.filterText())
        m_fileTree->setFilter(text);
    // The counter counts the files the stats bar counts.
    int shown = 0;
    if (outcome() && m_pathTree.filterKey().isEmpty()) {
        // Every file is shown: no need to visit a million of them.
        shown = changedFileCount();
    } else if (const ScanOutcome* scan = outcome()) {
        for (const int i : m_pathTree.visibleFileIndices())
            shown += countsAsChanged(scan->files.at(i));
    }
    m_filterBox->setCounts(shown, changedFileCount());
    rebuildFileCombo();
}

void Quillmere::selectFile(int i)
{
    const DiffFile* file = m_session->file(i);
    if (!file)
        return;
    const bool wasSelecting = m_selectingFile;
    m_selectingFile = true;
    if (i == m_currentFile) {
        if (!m_session->hasRowsJob() && m_session->needsRows(i))
            requestMaterialize(i);
        m_fileTree->selectFile(i);
        m_selectingFile = wasSelecting;
        return;
    }
    if (m_currentFile >= 0 && modelShowsCurrentFile())
        m_expandedByFile.insert(m_currentFile, m_model->expandedKeys());
    m_currentFile = i;
    m_fileTree->selectFile(i);
    if (m_fileCombo) {
        const int item = m_fileComboModel->rowOfFile(i);  // a search, not a walk over every item
        if (item >= 0) {
            const QSignalBlocker block(m_fileCombo);
            m_fileCombo->setCurrentIndex(item);
        }
    }
    if (m_commitCard) {
        const int c = file->commitIndex;
        if (c < 0 || c >= outcome()->commits.size())
            m_commitCard->clearCommit();
        else
            m_commitCard->setCommit(&outcome()->commits.at(c));
    }
    requestMaterialize(i);
    m_selectingFile = wasSelecting;
}

void Quillmere::requestMaterialize(int i)
{
    if (!m_session->file(i))
        return;
    m_anchorValid = false;
    const FileSession::RowsRequest request = m_session->requestRows(i);
    if (request == FileSession::RowsRequest::Held) {
        updateFileHeader();
        refresh();
        return;
    }
    m_model->clear();
    m_shownRows.reset();
    // The header names the file asked for from now on, also when its rows
    // never come (no worker, no path).
    updateFileHeader();
    if (request == FileSession::RowsRequest::NoPatch)
        return;
    // Hiding the focused list would move the focus on to the filter box, and
    // the next key would be typed there: the pane holds it meanwhile and
    // hands it back when the rows are shown.
    holdListFocus(false);
    m_diffList->hide();
    m_hScrollBar->hide();
    m_statusLabel->setText(request == FileSession::RowsRequest::Started
                               ? QStringLiteral("Loading changes…")
                               : QStringLiteral("Unable to start the parse worker"));
    m_statusLabel->show();
}

void Quillmere::onFileReady(int i)
{
    if (i != m_currentFile)
        return;
    updateFileHeader();
    refresh();
}

void Quillmere::requestInfo()
{
    const ScanOutcome* scan = outcome();
    if (!scan)
        return;
    const auto [added, removed] = lineTotals();
    ViewerInfoList info;
    info.append({QStringLiteral("Files changed"), QString::number(changedFileCount())});
    info.append({QStringLiteral("Diff stats"), QStringLiteral("+%1 / -%2").arg(added).arg(removed)});
    // A series' cover letter is no commit of it.
    const CommitInfo* first = nullptr;
    qsizetype commits = 0;
    for (const CommitInfo& c : scan->commits) {
        if (c.coverLetter)
            continue;
        first = first ? first : &c;
        ++commits;
    }
    if (first) {
        // The host shows the value as it stands: cut and marked here.
        const QString subject = shownText(cleanSubject(first->subject));
        if (!subject.isEmpty())
            info.append({QStringLiteral("Commit"), subject});
        if (commits > 1)
            info.append({QStringLiteral("Commits"), QString::number(commits)});
    }
    if (const QString encoding = m_session->encodingOf(m_currentFile); currentFileRecord() && !encoding.isEmpty())
        info.append({QStringLiteral("Encoding"), encoding});
    emit sigCommand(InfoList, QVariant::fromValue(info));
}

void Quillmere::refresh()
{
    const DiffFile* file = currentFileRecord();
    const std::shared_ptr<const FileRows> built = currentRows();
    const bool modelShowsFile = modelShowsCurrentFile();
    // The anchor: the one kept by an earlier refresh, or the top row.
    bool haveAnchor = false;
    RowAnchor anchor;
    int anchorTop = 0;
    if (m_anchorValid) {
        anchor = m_savedAnchor;
        anchorTop = m_savedAnchorTop;
        haveAnchor = true;
    } else if (modelShowsFile && m_model->rowCount() > 0) {
        const QModelIndex top = m_diffList->indexAt(QPoint(1, 1));
        if (top.isValid()) {
            anchor = m_model->anchorForRow(top.row());
            anchorTop = m_diffList->visualRect(top).top();
            haveAnchor = true;
        }
    }
    // Keep the folds the user opened in this file.
    if (modelShowsFile)
        m_expandedByFile.insert(m_currentFile, m_model->expandedKeys());
    // The current row, as a place in the file rather than a row number.
    bool haveCurrent = false;
    bool currentSelected = false;
    RowAnchor currentAnchor;
    if (modelShowsFile) {
        const QModelIndex cur = m_diffList->currentIndex();
        if (cur.isValid()) {
            haveCurrent = true;
            currentAnchor = m_model->anchorForRow(cur.row());
            currentSelected = m_diffList->selectionModel() && m_diffList->selectionModel()->isSelected(cur);
        }
    }
    // The model and the painter take the rows and the view state anew.
    m_view.trimContext = Settings::instance().trimContext();
    // The model points into the rows, and the painter paints the model's;
    // the viewer holds them while they are shown.
    std::shared_ptr<const FileRows> shown = built && !built->rows.isEmpty() ? built : nullptr;
    m_model->setContent(shown.get(), m_view, m_expandedByFile.value(m_currentFile));
    m_delegate->setViewState(m_view);
    m_shownRows = std::move(shown);
    const int rows = m_model->rowCount();
    // The current row again, at its place in the new rows.
    if (haveCurrent && rows > 0) {
        int r = m_model->rowForAnchor(currentAnchor);
        if (r < 0)
            r = 0;
        const QModelIndex idx = m_model->index(qMin(r, rows - 1), 0);
        m_diffList->selectionModel()->setCurrentIndex(
            idx, currentSelected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    }
    // Wrapping, and the status line when there is nothing to list.
    updateWrapState();
    if (rows == 0 && file) {
        m_statusLabel->setText(shownText(fileDetailText(*file, built.get())));
        m_statusLabel->show();
    } else {
        m_statusLabel->hide();
    }
    // Back to the anchor.
    if (haveAnchor && rows > 0) {
        const int r = m_model->rowForAnchor(anchor);
        if (r >= 0) {
            m_restoringAnchor = true;
            const QModelIndex idx = m_model->index(r, 0);
            m_diffList->scrollTo(idx, QAbstractItemView::PositionAtTop);
            if (anchorTop != 0) {
                QScrollBar* bar = m_diffList->verticalScrollBar();
                bar->setValue(bar->value() - anchorTop);
            }
            m_restoringAnchor = false;
        }
        m_savedAnchor = anchor;
        m_savedAnchorTop = anchorTop;
        m_anchorValid = true;
    } else {
        m_anchorValid = false;
        if (rows > 0 && !haveCurrent) {
            // A newly shown file opens at its top.
            m_restoringAnchor = true;
            m_diffList->verticalScrollBar()->setValue(0);
            m_restoringAnchor = false;
        }
    }
    // The sideways scroll bar for the rows now shown.
    updateHorizontalScroll();
}
