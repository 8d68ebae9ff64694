// The find bar: its widgets, the pause before a search, the search's
// batches counted as they arrive and the steps from match to match.
#include "viewer/findbar.h"

#include "diffview/headerposition.h"
#include "scan/records.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace patch::ui {

FindBar::FindBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("findBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("findBox"));
    m_box->setAccessibleName(tr("Find"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    auto makeToggle = [this](const QString& text, const char* name) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(true);
        connect(b, &QToolButton::toggled, this, &FindBar::restartPause);
        return b;
    };
    m_case = makeToggle(tr("Case"), "findCase");
    m_word = makeToggle(tr("Whole word"), "findWholeWord");
    layout->addWidget(m_box, 1);
    layout->addWidget(m_count, 0);
    layout->addWidget(m_case, 0);
    layout->addWidget(m_word, 0);

    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(kPauseMs);
    connect(m_pause, &QTimer::timeout, this, &FindBar::searchNow);
    connect(m_box, &QLineEdit::textEdited, this, &FindBar::restartPause);
    hide();
}

FindBar::~FindBar()
{
    m_worker.stop();
}

void FindBar::setPatch(const QString& path, const ScanOutcome* outcome, std::function<QList<int>()> treeOrder)
{
    stopSearch();
    m_path = path;
    m_outcome = outcome;
    m_treeOrder = std::move(treeOrder);
    m_total = m_files = 0;
    m_perFile.clear();
    m_matchesOf.clear();
    m_currentFile = -1;
    m_currentPlace = 0;
    emit resultsCleared();
    if (isOpen() && !m_box->text().isEmpty())
        restartPause();
    else if (!m_box->text().isEmpty())
        m_cutShort = true;
}

void FindBar::open()
{
    const bool opening = isHidden();
    show();
    m_box->setFocus(Qt::ShortcutFocusReason);
    m_box->selectAll();
    if (opening)
        emit shownChanged(true);
    // Closed before its search ended (or began): what the bar holds is
    // not all there is, so it searches again.
    if (opening && std::exchange(m_cutShort, false))
        searchNow();
}

void FindBar::close()
{
    m_cutShort = m_cutShort || m_searching || m_pause->isActive();
    stopSearch();
    const bool closing = !isHidden();
    hide();
    if (closing)
        emit shownChanged(false);
}

void FindBar::stopSearch()
{
    m_pause->stop();
    m_worker.stop();
    m_worker = WorkerHandle();
    m_searching = false;
}

void FindBar::restartPause()
{
    // The running search is of a text no longer in the box.
    stopSearch();
    m_pause->start();
}

void FindBar::searchNow()
{
    stopSearch();
    m_query = FindQuery(m_box->text(), FindOptions{m_case->isChecked(), m_word->isChecked()});
    m_total = m_files = 0;
    m_overBound = m_changed = false;
    m_currentFile = -1;
    m_currentPlace = 0;
    m_perFile.assign(m_outcome ? std::size_t(m_outcome->files.size()) : 0u, 0);
    m_matchesOf.clear();
    emit resultsCleared();
    if (m_outcome && !m_query.isEmpty()) {
        m_worker = WorkerHandle::forReceiver(this);
        m_searching = startFind(m_worker, makeFindJob(m_path, *m_outcome, m_query), &FindBar::take);
    }
    showCount();
}

void FindBar::take(const FindBatch& batch)
{
    for (const FindFileCount& c : batch.counts) {
        m_total += c.count;
        if (c.file >= 0 && std::size_t(c.file) < m_perFile.size()) {
            if (m_perFile[std::size_t(c.file)] == 0 && c.count > 0)
                ++m_files;
            m_perFile[std::size_t(c.file)] += c.count;
        }
    }
    for (const FindMatch& m : batch.matches)
        if (m.file >= 0)
            m_matchesOf[m.file].push_back(m);
    m_overBound = m_overBound || batch.overBound;
    m_changed = m_changed || !batch.changedFiles.empty();
    if (batch.last)
        m_searching = false;
    showCount();
    if (!batch.counts.empty())
        emit countsAdded(batch.counts);
    if (batch.last)
        emit searchFinished();
}

int FindBar::step(int dir)
{
    const QList<int> order = m_treeOrder ? m_treeOrder() : QList<int>();
    auto countOf = [this](int file) {
        return file >= 0 && std::size_t(file) < m_perFile.size() ? m_perFile[std::size_t(file)] : 0;
    };
    // The current match's place in the tree's order: the matches of the
    // files before its file, then its number in its file.
    const int n = int(order.size());
    int at = m_currentFile >= 0 ? int(order.indexOf(m_currentFile)) : -1;
    std::int64_t inFile = 0;
    if (at >= 0) {
        std::int64_t before = 0;
        for (int i = 0; i < at; ++i)
            before += countOf(order.at(i));
        inFile = m_currentPlace - before - 1;
    }
    if (at >= 0 && inFile + dir >= 0 && inFile + dir < countOf(m_currentFile)) {
        m_currentPlace += dir;
        m_currentInFile = inFile + dir;
        showCount();
        emit currentMoved();
        return m_currentFile;
    }
    // On to the next (previous) file with matches, round the ends.
    int start = at >= 0 ? at : (dir > 0 ? -1 : n);
    for (int k = 1; k <= n; ++k) {
        const int i = ((start + dir * k) % n + n) % n;
        if (countOf(order.at(i)) == 0)
            continue;
        std::int64_t before = 0;
        for (int j = 0; j < i; ++j)
            before += countOf(order.at(j));
        m_currentFile = order.at(i);
        m_currentInFile = dir > 0 ? 0 : countOf(m_currentFile) - 1;
        m_currentPlace = before + m_currentInFile + 1;
        showCount();
        emit currentMoved();
        return m_currentFile;
    }
    return -1;
}

const std::vector<FindMatch>* FindBar::keptMatchesOf(int file) const
{
    const auto it = m_matchesOf.find(file);
    return it == m_matchesOf.end() ? nullptr : &it->second;
}

const FindMatch* FindBar::currentMatch() const
{
    const auto it = m_matchesOf.find(m_currentFile);
    if (it == m_matchesOf.end() || m_currentInFile < 0 || m_currentInFile >= std::int64_t(it->second.size()))
        return nullptr;
    return &it->second[std::size_t(m_currentInFile)];
}

QString FindBar::countText() const
{
    if (m_query.isEmpty())
        return QString();
    QString text;
    if (m_total == 0)
        text = m_searching ? QString() : tr("No matches");
    else {
        const QString total = m_overBound ? QStringLiteral("1,000,000+") : groupedCount(m_total);
        const QString files = m_files == 1 ? tr("1 file") : tr("%1 files").arg(groupedCount(m_files));
        if (m_currentPlace > 0)
            text = tr("%1 of %2 matches in %3").arg(groupedCount(m_currentPlace), total, files);
        else
            text = tr("%1 matches in %2").arg(total, files);
    }
    if (m_query.cutAtLineEnd())
        text += tr(" (first line only)");
    if (m_query.cutAtBound())
        text += tr(" (query cut at %1 characters)").arg(groupedCount(kMaxQueryUnits));
    if (m_changed)
        text += tr(" (This file changed after it was scanned.)");
    return text;
}

void FindBar::showCount()
{
    m_count->setText(countText());
}

}  // namespace patch::ui
