// The find bar: its widgets, the pause before a search, the search's
// batches counted as they arrive and the steps from match to match.
#include "viewer/findbar.h"

#include "viewer/findbarbutton.h"
#include "viewer/findbarlook.h"

#include "diffview/headerposition.h"
#include "scan/records.h"
#include "theme/plaintext.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <utility>

namespace patch::ui {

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
    connect(m_box, &QLineEdit::textEdited, this, &FindBar::restartPause);
    hide();
}

FindBar::~FindBar()
{
    m_worker.stop();
}

void FindBar::setPatch(const QString& path, const ScanOutcome* outcome, std::function<QList<FindStop>()> order)
{
    stopSearch();
    m_path = path;
    m_outcome = outcome;
    m_order = std::move(order);
    m_total = m_files = 0;
    m_perFile.clear();
    m_perMessage.clear();
    m_matchesOf.clear();
    m_messageMatchesOf.clear();
    m_current = FindPlace();
    emit resultsCleared();
    if (isOpen() && !m_box->text().isEmpty())
        restartPause();
    else if (!m_box->text().isEmpty())
        m_cutShort = true;
}

void FindBar::open()
{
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
    m_current = FindPlace();
    m_perFile.assign(m_outcome ? std::size_t(m_outcome->files.size()) : 0u, 0);
    m_perMessage.assign(m_outcome ? std::size_t(m_outcome->commits.size()) : 0u, 0);
    m_matchesOf.clear();
    m_messageMatchesOf.clear();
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
        } else if (c.file < 0 && c.commit >= 0 && std::size_t(c.commit) < m_perMessage.size()) {
            m_perMessage[std::size_t(c.commit)] += c.count;
        }
    }
    for (const FindMatch& m : batch.matches) {
        if (m.file >= 0)
            m_matchesOf[m.file].push_back(m);
        else if (m.commit >= 0)
            m_messageMatchesOf[m.commit].push_back(m);
    }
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

std::int64_t FindBar::countOf(const FindStop& stop) const
{
    const auto at = [](const std::vector<std::int64_t>& counts, int i) {
        return i >= 0 && std::size_t(i) < counts.size() ? counts[std::size_t(i)] : 0;
    };
    return stop.file >= 0 ? at(m_perFile, stop.file) : at(m_perMessage, stop.commit);
}

FindStop FindBar::step(int dir)
{
    const QList<FindStop> order = m_order ? m_order() : QList<FindStop>();
    const FindPlace next = findStep(order, [this](const FindStop& stop) { return countOf(stop); }, m_current, dir);
    if (next.place <= 0)
        return {};
    m_current = next;
    showCount();
    emit currentMoved();
    return m_current.stop;
}

const std::vector<FindMatch>* FindBar::keptMatchesOf(int file) const
{
    const auto it = m_matchesOf.find(file);
    return it == m_matchesOf.end() ? nullptr : &it->second;
}

const FindMatch* FindBar::currentMatch() const
{
    const FindStop& stop = m_current.stop;
    const auto& kept = stop.file >= 0 ? m_matchesOf : m_messageMatchesOf;
    const auto it = kept.find(stop.file >= 0 ? stop.file : stop.commit);
    if (m_current.place <= 0 || it == kept.end() || m_current.inStop >= std::int64_t(it->second.size()))
        return nullptr;
    return &it->second[std::size_t(m_current.inStop)];
}

QString FindBar::matchCount(bool shortForm) const
{
    if (m_query.isEmpty())
        return QString();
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
    showCount();
}

void FindBar::showKeys()
{
    showFindBarKeys(parts());
}

void FindBar::showCount()
{
    colourFindCount(m_count, m_total == 0 && !m_searching && !m_query.isEmpty(), m_dark);
    const QString notice = noticeText();
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    const QString whole = countText();
    m_count->setToolTip(whole.isEmpty() ? QString() : plainToolTip(whole));
    placeParts();
    updateGeometry();
}

void FindBar::placeParts()
{
    m_fit = placeFindBarParts(parts(), m_scale, width(), matchCount(false), matchCount(true));
}

int FindBar::heightForWidth(int width) const
{
    return findBarHeight(parts(), m_scale, width, matchCount(false), matchCount(true));
}

QSize FindBar::sizeHint() const
{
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
