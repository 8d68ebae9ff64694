// The search's job: the runs of sections and commit messages
// (search/findruns.h) shared out over threads that take the next run from
// one counter and read its stretch once; each finished file with matches
// or a change joins the pending batch, which is handed to the sink once it
// holds enough to be worth a delivery.

#include "search/findjob.h"

#include "platform/cpus.h"
#include "scan/commitmessage.h"
#include "search/findruns.h"
#include "search/sectionsearch.h"

#include <QFile>

#include <algorithm>
#include <utility>
#include <mutex>
#include <thread>

namespace patch {

namespace {

constexpr int kMaxFindThreads = 16;
// A batch is handed on once it holds this many matches or files.
constexpr std::size_t kBatchMatches = 4096;
constexpr std::size_t kBatchFiles = 64;

class BatchCollector {
public:
    BatchCollector(const FindSink& sink, std::atomic<std::int64_t>& budget) : m_sink(sink), m_budget(budget) {}

    void add(int file, int commit, SectionFound&& found)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (found.changed && file >= 0)
            m_batch.changedFiles.push_back(file);
        if (found.count > 0) {
            m_batch.counts.push_back({file, commit, found.count});
            m_batch.matches.insert(m_batch.matches.end(), found.matches.begin(), found.matches.end());
        }
        if (m_batch.matches.size() >= kBatchMatches || m_batch.counts.size() >= kBatchFiles
            || m_batch.changedFiles.size() >= kBatchFiles)
            flushLocked(false);
    }
    void finish()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        flushLocked(true);
    }

private:
    void flushLocked(bool last)
    {
        m_batch.last = last;
        // The receiver keeps the list as it comes, for as long as the
        // results are shown: no more than a quarter of it left unused.
        if (m_batch.matches.capacity() > m_batch.matches.size() + m_batch.matches.size() / 4)
            m_batch.matches.shrink_to_fit();
        m_batch.overBound = m_budget.load() < 0;
        if (m_sink)
            m_sink(std::move(m_batch));
        m_batch = FindBatch();
    }

    const FindSink& m_sink;
    std::atomic<std::int64_t>& m_budget;
    std::mutex m_mutex;
    FindBatch m_batch;
};

// One commit message searched; its matches are handed on only when the
// patch is still the one scanned once it is read. `window`, when it holds
// the message's bytes, spares reading one that cannot hold the key: a line
// of the text is a stretch of a line of those bytes (an indent, a '>' and a
// carriage return taken off), so a key that is not in the bytes is not in
// the text. Only a message without a declared charset is judged so, whose
// ASCII bytes read as themselves.
void searchMessage(const FindJob& job, int commit, OpenedSection& plain, const PatchWindow* window,
                   std::atomic<std::int64_t>& budget, BatchCollector& collector)
{
    const CommitMessage& message = job.messages[static_cast<std::size_t>(commit)];
    if (window && message.part.charset.isEmpty() && job.query.hasAsciiKey() && !message.part.isEncoded()
        && window->holds(message.start, message.end)
        && !job.query.mayMatchBytes(window->bytes.constData() + (message.start - window->start),
                                    static_cast<qsizetype>(message.end - message.start)))
        return;
    if (!plain.file.isOpen()
        && openSection(job.patchPath, job.scanned, {0, MimePart()}, plain) != SectionOpen::Opened)
        return;
    const QString text = commitMessageText(&plain.file, message);
    SectionFound found;
    found.count = job.query.findIn(text, [&](qsizetype start, qsizetype length) {
        if (takeFromBudget(budget))
            found.matches.push_back({-1, commit, -1, -1, static_cast<std::int32_t>(start),
                                     static_cast<std::int32_t>(length)});
    });
    if (found.count == 0)
        return;
    if (plain.unchangedSinceOpened())
        collector.add(-1, commit, std::move(found));
    else
        budget.fetch_add(static_cast<std::int64_t>(found.matches.size()), std::memory_order_relaxed);
}

// Reads a windowed run's stretch into `window`, checking afterwards that
// the patch is still the one scanned; false when it is not, or when the
// stretch could not be read whole.
bool readRun(const FindJob& job, const FindRun& run, OpenedSection& plain, PatchWindow& window)
{
    window.start = -1;
    if (!plain.file.isOpen()
        && openSection(job.patchPath, job.scanned, {run.start, MimePart()}, plain) != SectionOpen::Opened)
        return false;
    if (!plain.file.seek(run.start))
        return false;
    const auto want = static_cast<qsizetype>(run.end - run.start);
    if (window.bytes.size() < want)
        window.bytes.resize(want);
    const qint64 got = plain.file.read(window.bytes.data(), want);
    if (got != want || !plain.unchangedSinceOpened())
        return false;
    window.start = run.start;
    return true;
}

}  // namespace

FindJob makeFindJob(const QString& patchPath, const ScanOutcome& outcome, const FindQuery& query)
{
    FindJob job;
    job.patchPath = patchPath;
    job.scanned = outcome.stamp;
    job.coloured = outcome.coloured;
    job.query = query;
    job.sections.reserve(static_cast<std::size_t>(outcome.files.size()));
    for (const DiffFile& file : outcome.files) {
        FindSection section;
        section.start = file.sectionStart;
        section.end = file.sectionEnd;
        section.contentDigest = file.contentDigest;
        section.part = file.mimePart();
        section.searched = !file.binary;
        job.sections.push_back(section);
    }
    for (const CommitInfo& commit : outcome.commits)
        job.messages.push_back(commit.message);
    return job;
}

void runFind(const FindJob& job, const std::atomic<bool>* cancelFlag, const FindSink& sink)
{
    std::atomic<std::int64_t> budget{kMaxKeptMatches};
    BatchCollector collector(sink, budget);
    const auto isCancelled = [cancelFlag] { return cancelFlag && cancelFlag->load(); };
    if (!job.query.isEmpty()) {
        const FindRuns runs = findRunsOf(job);
        std::atomic<std::size_t> nextRun{0};
        const auto work = [&] {
            OpenedSection plain;
            PatchWindow window;
            for (;;) {
                const std::size_t r = nextRun.fetch_add(1);
                if (r >= runs.runs.size())
                    return;
                const FindRun& run = runs.runs[r];
                const bool read = run.windowed && readRun(job, run, plain, window);
                for (std::int32_t k = run.firstItem; k < run.endItem; ++k) {
                    if (isCancelled())
                        return;
                    const FindItem& item = runs.items[static_cast<std::size_t>(k)];
                    if (item.message) {
                        searchMessage(job, item.index, plain, read ? &window : nullptr, budget, collector);
                        continue;
                    }
                    const FindSection& section = job.sections[static_cast<std::size_t>(item.index)];
                    // The window is used only for a section it holds whole.
                    SectionFound found = read && window.holds(section.start, section.end)
                        ? searchSectionInWindow(job, item.index, cancelFlag, budget, plain, window)
                        : searchSection(job, item.index, cancelFlag, budget, plain);
                    if (found.cancelled)
                        return;
                    if (found.count > 0 || found.changed)
                        collector.add(item.index, -1, std::move(found));
                }
            }
        };
        // The processors this process may run on, as the scan counts them
        // (a process bound to two cores runs two threads, not one per core
        // of the machine).
        int threads = job.threads > 0 ? job.threads : platform::usableProcessors();
        threads = std::clamp(threads, 1, kMaxFindThreads);
        threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads),
                                                         std::max<std::size_t>(1, runs.runs.size())));
        std::vector<std::thread> helpers;
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
        for (std::thread& helper : helpers)
            helper.join();
    }
    if (!isCancelled())
        collector.finish();
}

}  // namespace patch
