// The search's job: the commit messages first, then the sections shared
// out over threads that take the next file index from one counter; each
// finished file with matches or a change joins the pending batch, which is
// handed to the sink once it holds enough to be worth a delivery.

#include "search/findjob.h"

#include "scan/commitmessage.h"
#include "search/sectionsearch.h"

#include <QFile>

#include <algorithm>
#include <utility>
#include <mutex>
#include <thread>

namespace patch {

namespace {

constexpr int kMaxFindThreads = 16;
// A thread takes this many consecutive files at a time, which lie in one
// stretch of the patch that it reads once to look for the key.
constexpr std::size_t kRunFiles = 32;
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

void searchMessages(const FindJob& job, const std::atomic<bool>* cancelFlag, std::atomic<std::int64_t>& budget,
                    BatchCollector& collector)
{
    if (job.messages.empty())
        return;
    QFile patch(job.patchPath);
    if (!patch.open(QIODevice::ReadOnly))
        return;
    // The messages' matches are handed on only when the patch is still the
    // one scanned once they are all read.
    std::vector<std::pair<std::int32_t, SectionFound>> messages;
    for (std::size_t i = 0; i < job.messages.size(); ++i) {
        if (cancelFlag && cancelFlag->load())
            return;
        const QString text = commitMessageText(&patch, job.messages[i]);
        SectionFound found;
        const auto commit = static_cast<std::int32_t>(i);
        found.count = job.query.findIn(text, [&](qsizetype start, qsizetype length) {
            if (budget.fetch_sub(1, std::memory_order_relaxed) > 0)
                found.matches.push_back({-1, commit, -1, -1, static_cast<std::int32_t>(start),
                                         static_cast<std::int32_t>(length)});
        });
        if (found.count > 0)
            messages.emplace_back(commit, std::move(found));
    }
    const bool unchanged = platform::stampOf(patch).sameAs(job.scanned);
    for (auto& [commit, found] : messages) {
        if (unchanged)
            collector.add(-1, commit, std::move(found));
        else
            budget.fetch_add(static_cast<std::int64_t>(found.matches.size()), std::memory_order_relaxed);
    }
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
        searchMessages(job, cancelFlag, budget, collector);
        std::atomic<std::size_t> nextFile{0};
        const auto work = [&] {
            OpenedSection plain;
            PatchWindow window;
            for (;;) {
                const std::size_t first = nextFile.fetch_add(kRunFiles);
                if (first >= job.sections.size())
                    return;
                const std::size_t end = std::min(job.sections.size(), first + kRunFiles);
                for (std::size_t i = first; i < end; ++i) {
                    if (isCancelled())
                        return;
                    if (!job.sections[i].searched)
                        continue;
                    SectionFound found = searchSection(job, static_cast<int>(i), cancelFlag, budget, plain, window);
                    if (found.cancelled)
                        return;
                    if (found.count > 0 || found.changed)
                        collector.add(static_cast<int>(i), -1, std::move(found));
                }
            }
        };
        int threads = job.threads > 0 ? job.threads : static_cast<int>(std::thread::hardware_concurrency());
        threads = std::clamp(threads, 1, kMaxFindThreads);
        threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads),
                                                         std::max<std::size_t>(1, job.sections.size())));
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
