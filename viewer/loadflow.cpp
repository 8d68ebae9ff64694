// The load flow: scan, list the files, materialize the selected one, show it.
#include "viewer/quillmere.h"

#include "diffview/diffpane.h"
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
#include <QLineEdit>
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

const ViewState& Quillmere::viewState() const
{
    static const ViewState none;
    return m_diffPane ? m_diffPane->viewState() : none;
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
    if (i == m_currentFile) {
        if (!m_session->hasRowsJob() && m_session->needsRows(i))
            requestMaterialize(i);
        m_fileTree->selectFile(i);
        return;
    }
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
}

void Quillmere::requestMaterialize(int i)
{
    if (!m_session->file(i))
        return;
    const FileSession::RowsRequest request = m_session->requestRows(i);
    // The header names the file asked for from now on, also when its rows
    // never come (no worker, no path).
    m_diffPane->setFile(i, m_session->file(i));
    if (request == FileSession::RowsRequest::Held)
        refresh();
    else if (request == FileSession::RowsRequest::NoPatch)
        m_diffPane->clearRows();
    else
        m_diffPane->showStatus(request == FileSession::RowsRequest::Started
                                   ? QStringLiteral("Loading changes…")
                                   : QStringLiteral("Unable to start the parse worker"));
}

void Quillmere::onFileReady(int i)
{
    if (i != m_currentFile)
        return;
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
    if (!m_diffPane)
        return;
    ViewState wanted;
    wanted.mode = m_mode;
    wanted.wrap = Settings::instance().wrap();
    wanted.trimContext = Settings::instance().trimContext();
    m_diffPane->showRows(m_session->rowsFor(m_currentFile), wanted);
}
