// The load flow: scan, list the files, materialize the selected one, show it.
#include "viewer/quillmere.h"

#include "diffview/difflistview.h"
#include "diffview/diffrowdelegate.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "header/commitcard.h"
#include "header/statsbar.h"
#include "materialize/materializejob.h"
#include "scan/commitmeta.h"
#include "scan/displaytext.h"
#include "scan/labels.h"
#include "scan/scanjob.h"
#include "settings/settings.h"
#include "viewer/filecombomodel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>

#include <algorithm>

using namespace patch;
using namespace patch::ui;

DiffFile* Quillmere::currentFileRecord() const
{
    if (!m_outcome || m_currentFile < 0 || m_currentFile >= m_outcome->files.size())
        return nullptr;
    // The outcome is ours alone; a non-const element access does not copy.
    return &m_outcome->files[m_currentFile];
}

namespace {

// "Only in" entries are listed but not counted as changed files.
bool countsAsChanged(const DiffFile& f)
{
    // hunks is empty after the scan; an Unknown file with hunk digests is a
    // section whose paths never became known and still counts.
    return f.status != FileStatus::Unknown || !f.hunks.isEmpty() || f.hunkCount > 0;
}

}  // namespace

int Quillmere::changedFileCount() const
{
    if (!m_outcome)
        return 0;
    return int(std::count_if(m_outcome->files.cbegin(), m_outcome->files.cend(), countsAsChanged));
}

std::pair<qint64, qint64> Quillmere::lineTotals() const
{
    qint64 added = 0, removed = 0;
    if (m_outcome) {
        for (const DiffFile& f : std::as_const(m_outcome->files)) {
            added += f.added;
            removed += f.removed;
        }
    }
    return {added, removed};
}

void Quillmere::startScan()
{
    const QString path = contextPath();
    if (path.isEmpty()) {
        emit sigCommand(LoadState, int(LoadFailed));
        return;
    }
    m_worker.stop(0);
    m_worker = WorkerHandle::forReceiver(this);
    WorkerHandle job = m_worker;
    // The file tree's index depends only on the scan result: the worker
    // builds it too, so the window does not wait for it on huge patches.
    auto tree = std::make_shared<PathTree>();
    m_prebuiltTree = tree;
    if (!m_worker.start([job, path, tree] {
            std::shared_ptr<ScanOutcome> result = runScan(path, job.cancelFlag());
            if (!result->failed && !result->cancelled && !job.cancelFlag()->load())
                tree->build(result.get());
            job.post<Quillmere>([result = std::move(result)](Quillmere& viewer) { viewer.onScanResult(result); });
        })) {
        m_worker = WorkerHandle();
        m_prebuiltTree.reset();
        emit sigCommand(LoadState, int(LoadFailed));
    }
}

void Quillmere::onScanResult(std::shared_ptr<ScanOutcome> result)
{
    if (!result || result->cancelled)
        return;
    // This worker is done; a later selection of the same file may start one.
    m_worker = WorkerHandle();
    if (result->failed) {
        // The host shows its own fallback; the sentence says why.
        if (!result->message.isEmpty())
            showMessage(result->message);
        emit sigCommand(LoadState, int(LoadFailed));
        return;
    }
    if (m_outcome)
        return;  // the outcome is set once
    m_outcome = std::move(result);
    populate();
    emit sigCommand(LoadState, int(Loaded));
}

void Quillmere::populate()
{
    if (!m_outcome)
        return;
    m_pages->setCurrentWidget(m_mainPage);
    const auto [added, removed] = lineTotals();
    m_statsBar->setStats(changedFileCount(), int(added), int(removed));
    if (m_prebuiltTree && m_prebuiltTree->outcome() == m_outcome.get())
        m_pathTree = std::move(*m_prebuiltTree);
    else
        m_pathTree.build(m_outcome.get());
    m_prebuiltTree.reset();
    m_fileTree->setSource(m_outcome.get(), &m_pathTree);
    m_currentFile = -1;
    applyFilter(m_filterEdit ? m_filterEdit->text() : QString());
    int first = -1;
    for (int i = 0; i < m_outcome->files.size(); ++i) {
        const DiffFile& f = m_outcome->files.at(i);
        if (f.hunkCount > 0 || f.status != FileStatus::Unknown) {
            first = i;
            break;
        }
    }
    if (first < 0 && !m_outcome->files.isEmpty())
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
    if (m_outcome) {
        for (const int i : m_pathTree.visibleFileIndices())
            shown += countsAsChanged(m_outcome->files.at(i));
    }
    m_filterBox->setCounts(shown, changedFileCount());
    rebuildFileCombo();
}

void Quillmere::selectFile(int i)
{
    if (!m_outcome || i < 0 || i >= m_outcome->files.size())
        return;
    const bool wasSelecting = m_selectingFile;
    m_selectingFile = true;
    if (i == m_currentFile) {
        if (m_worker.isEmpty() && m_outcome->files.at(i).needsMaterializing())
            requestMaterialize(i);
        m_fileTree->selectFile(i);
        m_selectingFile = wasSelecting;
        return;
    }
    if (m_currentFile >= 0 && m_model && m_model->file() == currentFileRecord())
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
        const int c = m_outcome->files.at(i).commitIndex;
        if (c < 0 || c >= m_outcome->commits.size())
            m_commitCard->clearCommit();
        else
            m_commitCard->setCommit(&m_outcome->commits.at(c));
    }
    requestMaterialize(i);
    m_selectingFile = wasSelecting;
}

void Quillmere::requestMaterialize(int i)
{
    if (!m_outcome || i < 0 || i >= m_outcome->files.size())
        return;
    ++m_generation;
    m_worker.stop(0);
    m_worker = WorkerHandle();
    m_anchorValid = false;
    m_recentFiles.removeAll(i);
    m_recentFiles.append(i);
    evictCached();
    DiffFile& file = m_outcome->files[i];
    if (!file.needsMaterializing()) {
        updateFileHeader();
        refresh();
        return;
    }
    m_model->clear();
    m_delegate->clearFile();
    // The header names the file asked for from now on, also when its rows
    // never come (no worker, no path).
    updateFileHeader();
    const QString path = contextPath();
    if (path.isEmpty())
        return;
    m_worker = WorkerHandle::forReceiver(this);
    // Hiding the focused list would move the focus on to the filter box, and
    // the next key would be typed there: the pane holds it meanwhile and
    // hands it back when the rows are shown.
    holdListFocus(false);
    m_diffList->hide();
    m_hScrollBar->hide();
    m_statusLabel->setText(QStringLiteral("Loading changes…"));
    m_statusLabel->show();
    const MaterializeJob job = makeMaterializeJob(path, *m_outcome, i, m_generation);
    const WorkerHandle worker = m_worker;
    if (!m_worker.start([worker, job] {
            std::shared_ptr<DiffFile> file = runMaterialize(job, worker.cancelFlag());
            worker.post<Quillmere>([file = std::move(file), i = job.fileIndex, gen = job.generation](Quillmere& viewer) {
                viewer.onMaterialized(i, gen, file);
            });
        })) {
        m_worker = WorkerHandle();
        m_model->clear();
        m_statusLabel->setText(QStringLiteral("Unable to start the parse worker"));
        m_statusLabel->show();
    }
}

void Quillmere::evictCached()
{
    while (m_recentFiles.size() > 3) {
        const int f = m_recentFiles.first();
        if (f == m_currentFile) {
            m_recentFiles.removeFirst();
            m_recentFiles.append(f);
            break;
        }
        m_recentFiles.removeFirst();
        if (m_outcome && f >= 0 && f < m_outcome->files.size()) {
            DiffFile& file = m_outcome->files[f];
            if (m_model && m_model->file() == &file)
                m_model->clear();
            file.rows.clear();
            file.hunks.clear();
        }
    }
}

void Quillmere::onMaterialized(int i, int gen, std::shared_ptr<DiffFile> file)
{
    if (!file)
        return;
    if (!m_outcome || gen != m_generation || i != m_currentFile || i < 0 || i >= m_outcome->files.size())
        return;
    m_worker = WorkerHandle();
    m_outcome->files[i].mergeMaterialized(*file);
    updateFileHeader();
    refresh();
}

void Quillmere::requestInfo()
{
    if (!m_outcome)
        return;
    const auto [added, removed] = lineTotals();
    ViewerInfoList info;
    info.append({QStringLiteral("Files changed"), QString::number(changedFileCount())});
    info.append({QStringLiteral("Diff stats"), QStringLiteral("+%1 / -%2").arg(added).arg(removed)});
    if (!m_outcome->commits.isEmpty()) {
        // The host shows the value as it stands: cut and marked here.
        const QString subject = shownText(cleanSubject(m_outcome->commits.first().subject));
        if (!subject.isEmpty())
            info.append({QStringLiteral("Commit"), subject});
        if (m_outcome->commits.size() > 1)
            info.append({QStringLiteral("Commits"), QString::number(m_outcome->commits.size())});
    }
    if (const DiffFile* f = currentFileRecord(); f && !f->encoding.isEmpty())
        info.append({QStringLiteral("Encoding"), f->encoding});
    emit sigCommand(InfoList, QVariant::fromValue(info));
}

void Quillmere::refresh()
{
    DiffFile* file = currentFileRecord();
    const bool modelShowsFile = file && m_model->file() == file;
    // 1. The anchor: the one kept by an earlier refresh, or the top row.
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
    // 2. Keep the folds the user opened in this file.
    if (modelShowsFile)
        m_expandedByFile.insert(m_currentFile, m_model->expandedKeys());
    // 3. The current row, as a place in the file rather than a row number.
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
    // 4-5. Rebuild.
    ViewOptions options;
    options.split = m_split;
    options.trimContext = Settings::instance().trimContext();
    options.contextLines = 3;
    if (file) {
        options.collapseWholeFile = file->whitespaceOnly || file->lineEndingOnly;
        options.collapseLabel = file->lineEndingOnly ? QStringLiteral("Line-ending only · click to expand")
                                                     : QStringLiteral("Whitespace-only changes · click to expand");
    }
    const DiffFile* shown = file && !file->rows.isEmpty() ? file : nullptr;
    m_model->setContent(shown, options, m_expandedByFile.value(m_currentFile));
    if (shown)
        m_delegate->setFile(shown);
    else
        m_delegate->clearFile();
    const int rows = m_model->rowCount();
    // 6. The current row again.
    if (haveCurrent && rows > 0) {
        int r = m_model->rowForAnchor(currentAnchor);
        if (r < 0)
            r = 0;
        const QModelIndex idx = m_model->index(qMin(r, rows - 1), 0);
        m_diffList->selectionModel()->setCurrentIndex(
            idx, currentSelected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    }
    // 7. Wrapping, and the status line when there is nothing to list.
    updateWrapState();
    if (rows == 0 && file) {
        m_statusLabel->setText(shownText(fileDetailText(*file)));
        m_statusLabel->show();
    } else {
        m_statusLabel->hide();
    }
    // 8. Back to the anchor.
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
    // 9.
    updateHorizontalScroll();
}
