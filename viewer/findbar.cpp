// The find bar: its widgets, the pause before a search, the search's
// batches counted as they arrive (at most once a frame) and the steps from
// match to match.
#include "viewer/findbar.h"

#include "viewer/findbarbutton.h"
#include "viewer/findbarlook.h"

#include "diffview/headerposition.h"
#include "document/pathtree.h"
#include "scan/records.h"
#include "theme/plaintext.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <iterator>
#include <utility>

namespace patch::ui {

// Builds the child widgets first, then the look, then the timers. Every widget from m_box to
// m_close must exist before applyLook, because parts() hands out all six pointers.
FindBar::FindBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("findBar"));
    setAutoFillBackground(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("findBox"));
    m_box->setAccessibleName(tr("Find"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    m_count->setTextFormat(Qt::PlainText);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("findNotice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->hide();
    auto makeToggle = [this](const QString& text, const QString& shortText, const char* name) {
        auto* b = new FindBarButton(text, shortText, this);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(true);
        // A toggle goes the same way as a keystroke: the running search stops and a new one starts
        // after the pause, reading both toggles in searchNow.
        connect(b, &QAbstractButton::toggled, this, &FindBar::restartPause);
        return b;
    };
    m_case = makeToggle(tr("Case"), tr("Aa"), "findCase");
    m_word = makeToggle(tr("Whole word"), tr("Word"), "findWholeWord");
    m_close = new FindBarButton(QStringLiteral("\u00D7"), QString(), this);
    m_close->setObjectName(QStringLiteral("findClose"));
    m_close->setAccessibleName(tr("Close find"));
    connect(m_close, &QAbstractButton::clicked, this, &FindBar::close);
    applyLook(m_scale, m_dark);

    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(kPauseMs);
    connect(m_pause, &QTimer::timeout, this, &FindBar::searchNow);
    // textEdited fires for the user's edits only, so text set from code starts no search by
    // itself.
    connect(m_box, &QLineEdit::textEdited, this, &FindBar::restartPause);
    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    connect(m_refresh, &QTimer::timeout, this, &FindBar::countWaiting);
    m_sinceCount = std::make_unique<QElapsedTimer>();
    // An explicit hide keeps the bar from appearing along with its parent. It also sets the state
    // that isOpen(), open() and close() test.
    hide();
}

FindBar::~FindBar()
{
    // The search delivers to this object, so it is stopped before the members that take() fills
    // are destroyed.
    m_worker.stop();
}

// The old search is stopped before the pointers change. Neither pointer is owned here. An open bar
// with text searches the new patch after the pause; a closed one only marks m_cutShort, so that
// the next open() searches.
void FindBar::setPatch(const QString& path, const ScanOutcome* outcome, const PathTree* tree)
{
    stopSearch();
    m_path = path;
    m_outcome = outcome;
    m_tree = tree;
    clearResults();
    if (isOpen() && !m_box->text().isEmpty())
        restartPause();
    else if (!m_box->text().isEmpty())
        m_cutShort = true;
}

void FindBar::open()
{
    // Read before show(), which changes it. Calling open() on an open bar only refocuses the box
    // and selects its text: no signal is sent and no search restarts.
    const bool opening = isHidden();
    showKeys();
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
    // Must come before stopSearch, which resets both m_searching and the pause. Closing 100 ms
    // into the 150 ms pause thus still counts as cut short. The old value is kept so that a second
    // close() can't lose it.
    m_cutShort = m_cutShort || m_searching || m_pause->isActive();
    stopSearch();
    const bool closing = !isHidden();
    hide();
    if (closing)
        emit shownChanged(false);
}

// Ends the pause, the worker and the wait for a count, but leaves the results counted so far in
// place; clearResults drops those.
void FindBar::stopSearch()
{
    m_pause->stop();
    m_worker.stop();
    // A fresh handle lets go of the stopped task, so searchTask() no longer refers to it.
    m_worker = WorkerHandle();
    m_searching = false;
    // Batches of the stopped search are never counted.
    m_refresh->stop();
    m_waiting.clear();
}

void FindBar::clearResults()
{
    m_total = m_files = 0;
    m_overBound = m_changed = false;
    m_current = FindPlace();
    m_perFile.clear();
    m_perMessage.clear();
    m_matchesOf.clear();
    m_messageMatchesOf.clear();
    m_lists.clear();
    m_tally.clear();
    // With the clock invalid, take() treats the next search's first batches as due at once.
    m_sinceCount->invalidate();
    // Sent last, so a slot that reads the bar finds it already empty.
    emit resultsCleared();
}

void FindBar::restartPause()
{
    // The running search is of a text no longer in the box.
    stopSearch();
    // Each change starts the whole wait again: keys at 0, 100 and 200 ms give one search, at 350
    // ms. The old counts stay until that search begins.
    m_pause->start();
}

void FindBar::searchNow()
{
    // Also ends a pending pause, so a direct call isn't followed by a second search of the same
    // text.
    stopSearch();
    m_query = FindQuery(m_box->text(), FindOptions{m_case->isChecked(), m_word->isChecked()});
    clearResults();
    // Sized after clearResults, which empties both tables. One zero per file and per commit lets
    // count() check an index against the table's size.
    m_perFile.assign(m_outcome ? std::size_t(m_outcome->files.size()) : 0u, 0);
    m_perMessage.assign(m_outcome ? std::size_t(m_outcome->commits.size()) : 0u, 0);
    // Without an outcome or a query nothing runs, m_searching stays false from stopSearch, and
    // searchFinished is not sent.
    if (m_outcome && !m_query.isEmpty()) {
        m_worker = WorkerHandle::forReceiver(this);
        m_searching = startFind(m_worker, makeFindJob(m_path, *m_outcome, m_query), &FindBar::take);
    }
    showCount();
}

void FindBar::take(std::vector<FindBatch>&& batches)
{
    // Read before the batches are moved from, since the vector may be empty afterwards.
    const bool last = !batches.empty() && batches.back().last;
    if (m_waiting.empty())
        m_waiting = std::move(batches);
    else
        std::move(batches.begin(), batches.end(), std::back_inserter(m_waiting));
    // The first count of a search and its last are shown at once; between
    // them one count a frame.
    const qint64 since = m_sinceCount->isValid() ? m_sinceCount->elapsed() : kRefreshMs;
    // With 5 ms gone since the last count, the timer is set for the remaining 11 ms. Batches that
    // come while it runs just join m_waiting and are counted together when it fires.
    if (last || since >= kRefreshMs)
        countWaiting();
    else if (!m_refresh->isActive())
        m_refresh->start(int(kRefreshMs - since));
}

void FindBar::count(FindBatch& batch, std::vector<FindFileCount>& counts)
{
    // Until tally() has taken an order there is nothing to add to; when it does, it reads the sums
    // through countOf, these counts included.
    const bool stepping = m_tally.hasOrder();
    for (const FindFileCount& c : batch.counts) {
        m_total += c.count;
        if (c.file >= 0 && std::size_t(c.file) < m_perFile.size()) {
            // A file is counted in m_files only as it leaves zero: counts of 3 and then 2 for file
            // 7 raise m_files by one and m_perFile[7] to 5.
            if (m_perFile[std::size_t(c.file)] == 0 && c.count > 0)
                ++m_files;
            m_perFile[std::size_t(c.file)] += c.count;
        } else if (c.file < 0 && c.commit >= 0 && std::size_t(c.commit) < m_perMessage.size()) {
            m_perMessage[std::size_t(c.commit)] += c.count;
        } else {
            continue;
        }
        // A stop names either a file or a commit, so a file's stop gets commit -1 even where the
        // count carries a commit.
        if (stepping)
            m_tally.add({c.file, c.file >= 0 ? -1 : c.commit}, c.count);
    }
    counts.insert(counts.end(), batch.counts.begin(), batch.counts.end());
    if (!batch.matches.empty()) {
        auto list = std::make_shared<const std::vector<FindMatch>>(std::move(batch.matches));
        m_lists.push_back(list);
        // Each file's (and message's) matches lie side by side in the one
        // batch that brings them (runFind's contract); a stretch that
        // continues one already kept is joined to it in a list of its own.
        const std::vector<FindMatch>& all = *list;
        // Cuts the list into stretches with the same key. Matches in files 4, 4, 9 and then in the
        // message of commit 2 give the stretches 0–2, 2–3 and 3–4, ends excluded.
        for (std::size_t i = 0; i < all.size();) {
            const bool inFile = all[i].file >= 0;
            const int key = inFile ? all[i].file : all[i].commit;
            std::size_t j = i + 1;
            while (j < all.size() && (inFile ? all[j].file == key : all[j].file < 0 && all[j].commit == key))
                ++j;
            // A stretch with neither a file nor a commit is stepped over and not kept.
            if (inFile || key >= 0) {
                KeptMatches& kept = (inFile ? m_matchesOf : m_messageMatchesOf)[key];
                if (kept.empty()) {
                    kept = {list, i, j - i};
                } else {
                    // Two kept matches and three new ones become a list of five that starts at 0.
                    // The earlier list isn't altered, so a KeptMatches handed out before still
                    // reads valid data.
                    auto joined = std::make_shared<std::vector<FindMatch>>(kept.begin(), kept.end());
                    joined->insert(joined->end(), all.begin() + std::ptrdiff_t(i), all.begin() + std::ptrdiff_t(j));
                    m_lists.push_back(joined);
                    kept = {joined, 0, joined->size()};
                }
            }
            i = j;
        }
    }
    m_overBound = m_overBound || batch.overBound;
    m_changed = m_changed || !batch.changedFiles.empty();
}

void FindBar::countWaiting()
{
    // take() may call this while the timer is still running; stopping it avoids a later call with
    // nothing to count.
    m_refresh->stop();
    if (m_waiting.empty())
        return;
    std::vector<FindBatch> batches = std::exchange(m_waiting, {});
    std::vector<FindFileCount> counts;
    bool last = false;
    for (FindBatch& batch : batches) {
        count(batch, counts);
        last = last || batch.last;
    }
    m_sinceCount->start();
    // Cleared before showCount, which shows "No matches" only once the search is no longer
    // running. The signals come after both, when the counts and the label agree.
    if (last)
        m_searching = false;
    showCount();
    if (!counts.empty())
        emit countsAdded(counts);
    if (last)
        emit searchFinished();
}

std::size_t FindBar::keptBytes() const
{
    // Summed over m_lists and not over the maps, because many stretches can share one list, which
    // must count once.
    std::size_t bytes = 0;
    for (const auto& list : m_lists)
        bytes += list->capacity() * sizeof(FindMatch);
    return bytes;
}

std::int64_t FindBar::countOf(const FindStop& stop) const
{
    // An index outside the table, such as -1 or any index before the first search, counts as 0.
    const auto at = [](const std::vector<std::int64_t>& counts, int i) {
        return i >= 0 && std::size_t(i) < counts.size() ? counts[std::size_t(i)] : 0;
    };
    return stop.file >= 0 ? at(m_perFile, stop.file) : at(m_perMessage, stop.commit);
}

// Called only from step(), so a search nobody steps through never builds an order.
const FindTally& FindBar::tally()
{
    // The order is taken again only when the tree's rows changed (the
    // filter) or a search started; the counts come into it as they do.
    if (!m_tally.hasOrder() || (m_tree && m_tree->revision() != m_tallyRevision)) {
        m_tally.setOrder(m_tree ? findStops(*m_tree) : QList<FindStop>(),
                         [this](const FindStop& stop) { return countOf(stop); });
        m_tallyRevision = m_tree ? m_tree->revision() : 0;
    }
    return m_tally;
}

FindStop FindBar::step(int dir)
{
    const FindPlace next = tally().step(m_current, dir);
    // Places count from 1, so 0 means no match was found. The current match is then left as it was
    // and no signal is sent.
    if (next.place <= 0)
        return {};
    m_current = next;
    showCount();
    emit currentMoved();
    return m_current.stop;
}

// The returned stretch shares ownership of its list, so its matches stay readable while the caller
// holds it.
KeptMatches FindBar::keptMatchesOf(int file) const
{
    const auto it = m_matchesOf.find(file);
    return it == m_matchesOf.end() ? KeptMatches() : it->second;
}

const FindMatch* FindBar::currentMatch() const
{
    const FindStop& stop = m_current.stop;
    const auto& kept = stop.file >= 0 ? m_matchesOf : m_messageMatchesOf;
    const auto it = kept.find(stop.file >= 0 ? stop.file : stop.commit);
    // inStop counts from 0 within the stop and can lie past what was kept: with 500 matches
    // counted and 200 kept, inStop 350 gives null.
    if (m_current.place <= 0 || it == kept.end() || m_current.inStop >= std::int64_t(it->second.size()))
        return nullptr;
    return &it->second[std::size_t(m_current.inStop)];
}

QString FindBar::matchCount(bool shortForm) const
{
    // Tests the query last searched, not the text now in the box, so the count keeps describing
    // the results held.
    if (m_query.isEmpty())
        return QString();
    // While the search runs, zero is not yet an answer, so nothing is shown.
    if (m_total == 0)
        return m_searching ? QString() : tr("No matches");
    const QString total = m_overBound ? QStringLiteral("1,000,000+") : groupedCount(m_total);
    if (shortForm)
        return m_current.place > 0 ? tr("%1 / %2").arg(groupedCount(m_current.place), total) : total;
    const QString files = m_files == 1 ? tr("1 file") : tr("%1 files").arg(groupedCount(m_files));
    if (m_current.place > 0)
        return tr("%1 of %2 matches in %3").arg(groupedCount(m_current.place), total, files);
    return tr("%1 matches in %2").arg(total, files);
}

QString FindBar::notices() const
{
    // Each notice starts with a space so that it can follow the count directly. Several can apply
    // at once, and noticeText trims the leading space for the separate line.
    if (m_query.isEmpty())
        return QString();
    QString text;
    if (m_query.cutAtLineEnd())
        text += tr(" (first line only)");
    if (m_query.cutAtBound())
        text += tr(" (query cut at %1 characters)").arg(groupedCount(kMaxQueryUnits));
    if (m_changed)
        text += tr(" (This file changed after it was scanned.)");
    return text;
}

QString FindBar::countText() const
{
    return matchCount(false) + notices();
}

QString FindBar::shortCountText() const
{
    return matchCount(true);
}

QString FindBar::noticeText() const
{
    return notices().trimmed();
}

FindBarParts FindBar::parts() const
{
    return {m_box, m_count, m_notice, m_case, m_word, m_close};
}

void FindBar::applyLook(UiScale scale, bool dark)
{
    m_scale = UiScale::fromHost(scale.factor);
    m_dark = dark;
    setPaletteColors(this, {{QPalette::Window, ui::window(dark)}, {QPalette::WindowText, ui::text(dark)}});
    themeFindBarParts(parts(), m_scale, dark);
    // The new fonts and scale change how much fits, so the row is placed again.
    showCount();
}

void FindBar::showKeys()
{
    showFindBarKeys(parts());
}

void FindBar::showCount()
{
    // The label's own text is not set here: placeParts passes on both the long and the short form.
    // The tool-tip carries the full count with its notices even where the row shows less.
    colourFindCount(m_count, m_total == 0 && !m_searching && !m_query.isEmpty(), m_dark);
    const QString notice = noticeText();
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    const QString whole = countText();
    m_count->setToolTip(whole.isEmpty() ? QString() : plainToolTip(whole));
    placeParts();
    // The notice line may have come or gone, so the layout is told to ask for the height again.
    updateGeometry();
}

void FindBar::placeParts()
{
    // Asks for no new layout, so resizeEvent can call it without setting off another round.
    m_fit = placeFindBarParts(parts(), m_scale, width(), matchCount(false), matchCount(true));
}

int FindBar::heightForWidth(int width) const
{
    // Given the same two texts as placeParts, so the height asked for matches the row that is then
    // placed.
    return findBarHeight(parts(), m_scale, width, matchCount(false), matchCount(true));
}

QSize FindBar::sizeHint() const
{
    // Before the bar has a width, 400 scaled units stand in, so that a height can be worked out at
    // all.
    const int w = width() > 0 ? width() : m_scale.px(400);
    return {w, heightForWidth(w)};
}

QSize FindBar::minimumSizeHint() const
{
    // The row gives way down to the close button alone (findbarfit.h).
    return {0, heightForWidth(width() > 0 ? width() : m_scale.px(400))};
}

void FindBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

}  // namespace patch::ui
