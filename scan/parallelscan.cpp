// The scan on several threads: planning the pieces, running them, and the
// merge that makes their outcomes one.
//
// Threads: the scan job's thread scans the first piece itself and starts one
// thread for each other piece; it joins them all before it merges, so every
// piece thread ends before the job does and the job's reference on this
// library covers them. A thread that cannot be started leaves its piece, and
// those after it, to the job's thread; when none starts at all the patch is
// scanned on one thread as a whole. Each piece polls the task's cancellation
// flag as the one-thread scan does.

#include "scan/parallelscan.h"

#include "platform/cpus.h"
#include "platform/thread.h"
#include "scan/commitmessage.h"
#include "scan/ansistrip.h"
#include "scan/nonpatch.h"
#include "scan/pathstrip.h"
#include "scan/piececut.h"
#include "scan/scanpiece.h"


#include <algorithm>
#include <utility>
#include <vector>

namespace patch {

namespace {

struct PieceTask {
    const PatchOpener* open = nullptr;
    std::int64_t size = 0;
    PieceRange range;
    const std::atomic<bool>* cancelFlag = nullptr;
    ScanOptions options;
    bool opened = false;
    ScanPiece result;
};

void runPiece(PieceTask& task)
{
    std::unique_ptr<QIODevice> device = (*task.open)(task.range.begin);
    if (!device)
        return;
    task.opened = true;
    task.result = scanPiece(device.get(), task.size, task.range, task.cancelFlag, task.options);
}

void pieceRoutine(void* parameter)
{
    runPiece(*static_cast<PieceTask*>(parameter));
}

int threadBudget(const PieceOptions& options)
{
    const int wanted = options.threads > 0 ? options.threads : platform::usableProcessors();
    return std::clamp(wanted, 1, kMaxScanThreads);
}

// Cut lines near evenly spaced boundaries, ascending; empty when the patch
// is scanned whole.
std::vector<std::int64_t> planCuts(const PatchOpener& open, std::int64_t size, const PieceOptions& options,
                                   bool coloured)
{
    std::vector<std::int64_t> cuts;
    if (size < options.minBytes || size < 2)
        return cuts;
    const std::int64_t pieceBytes = std::max<std::int64_t>(1, options.pieceBytes);
    const std::int64_t planned = std::min<std::int64_t>(threadBudget(options), std::max<std::int64_t>(1, size / pieceBytes));
    std::int64_t previous = 0;
    for (std::int64_t i = 1; i < planned; ++i) {
        const std::int64_t from = std::max(size * i / planned, previous + 1);
        const std::int64_t limit = std::min(size, from + std::max<std::int64_t>(1, options.searchBytes));
        if (from >= limit)
            continue;
        const std::unique_ptr<QIODevice> device = open(from - 1);
        const std::int64_t cut = findCut(device.get(), from, limit, size, coloured);
        if (cut > previous) {
            cuts.push_back(cut);
            previous = cut;
        }
    }
    return cuts;
}

}  // namespace

// The commit open after the line is the same only when the line began it;
// otherwise the piece that ends there carries it on.
bool piecesMeet(const ScanEdge& ending, const ScanEdge& beginning, std::int64_t cut)
{
    return ending.seen && beginning.seen && ending.state == beginning.state
        && ending.sectionStart == beginning.sectionStart && ending.pathsKnown == beginning.pathsKnown
        && ending.hunkCompleted == beginning.hunkCompleted
        && ending.inPropertySection == beginning.inPropertySection && ending.refused == beginning.refused
        && ending.digests == beginning.digests && (beginning.commitLine == -1 || beginning.commitLine == cut)
        && (ending.commitLine == cut) == (beginning.commitLine == cut);
}

namespace {

void addTally(ScanTally& sum, const ScanTally& piece)
{
    sum.headerLines += piece.headerLines;
    sum.completedHunks += piece.completedHunks;
    sum.acceptedFiles += piece.acceptedFiles;
    if (sum.firstRefusal.isEmpty())
        sum.firstRefusal = piece.firstRefusal;
    sum.plainGitFiles += piece.plainGitFiles;
}

// Joins the pieces' outcomes in order into `out`, as the one-thread scan
// would have built it. False when a piece cannot be trusted.
class PieceMerge {
public:
    PieceMerge(ScanOutcome& out, std::int64_t size) : m_out(out), m_size(size) {}

    // False when the piece cannot be trusted; `done` once nothing after it counts.
    bool add(PieceTask& task, const PieceTask* previous, bool last, bool& done);
    const ScanTally& tally() const { return m_tally; }
    bool logInMail() const { return m_logInMail; }

private:
    int takeFiles(ScanPiece& piece);

    ScanOutcome& m_out;
    const std::int64_t m_size;
    ScanTally m_tally;
    bool m_carrying = false;  // a commit is open across the cut
    bool m_carriedIsMail = false;
    bool m_logInMail = false;  // add() turned a piece down for a log's header inside a mail
    CommitInfo m_carried;
};

bool PieceMerge::add(PieceTask& task, const PieceTask* previous, bool last, bool& done)
{
    done = false;
    if (!task.opened)
        return false;
    ScanPiece& piece = task.result;
    if (piece.outcome.cancelled) {
        m_out.cancelled = true;
        done = true;
        return true;
    }
    // Inside a mail a log's header is no commit of its own; the piece that
    // took one for a commit did not know a mail was open across its start
    // (when that header is its cut line, the edges differ as well).
    if (m_carrying && m_carriedIsMail && piece.beganCommit && piece.firstCommitIsLog) {
        m_logInMail = true;
        return false;
    }
    if (previous && !piecesMeet(previous->result.atCut, piece.atStart, task.range.begin))
        return false;
    const int fileBase = takeFiles(piece);
    addTally(m_tally, piece.tally);
    // Before the verdict a piece fails only where the scan stops: the rest
    // of the patch is never looked at.
    if (piece.outcome.failed) {
        if (m_carrying && !m_carried.fileIndices.isEmpty()) {
            endCommitMessage(m_carried.message, m_carried.message.start);
            m_out.commits.append(std::move(m_carried));
        }
        m_out.failed = true;
        m_out.message = piece.outcome.message;
        done = true;
        return true;
    }
    if (last) {
        if (m_carrying) {
            endCommitMessage(m_carried.message, m_size);
            m_out.commits.append(std::move(m_carried));
        }
        concludeScan(m_out, m_size, m_tally);
        done = true;
        return true;
    }
    // The commit open after the cut line goes on into the next piece, unless
    // the line began it: then the next piece has it.
    if (piece.commitOpen && piece.atCut.commitLine != task.range.cut) {
        m_carried = std::move(piece.openCommit);
        m_carriedIsMail = piece.openCommitIsMail;
        for (int& index : m_carried.fileIndices)
            index += fileBase;
        m_carrying = true;
    }
    return true;
}

// The piece's files and commits with their indexes made global. Files
// before the piece's first commit belong to the commit open across the cut,
// which the piece's first mailbox separator closes. Returns the global index
// of the piece's first file.
int PieceMerge::takeFiles(ScanPiece& piece)
{
    ScanOutcome& o = piece.outcome;
    const int fileBase = static_cast<int>(m_out.files.size());
    const auto carriedIndex = static_cast<std::int32_t>(m_out.commits.size());
    const std::int32_t commitBase = carriedIndex + (m_carrying && piece.beganCommit ? 1 : 0);
    // A cover letter's message ends at its signature, which may lie in any
    // piece it spans (endCommitMessage keeps the first end it is given).
    if (m_carrying && piece.firstSignature >= 0)
        endCommitMessage(m_carried.message, piece.firstSignature);
    for (qsizetype i = 0; i < o.files.size(); ++i) {
        DiffFile& f = o.files[i];
        if (f.commitIndex >= 0) {
            f.commitIndex += commitBase;
        } else if (m_carrying) {
            f.commitIndex = carriedIndex;
            m_carried.fileIndices.append(fileBase + static_cast<int>(i));
            m_carried.added += f.added;
            m_carried.removed += f.removed;
        }
    }
    if (m_carrying && piece.beganCommit) {
        // A cover letter's message runs on across the cut to the next mail.
        endCommitMessage(m_carried.message, piece.firstCommitLine);
        m_out.commits.append(std::move(m_carried));
        m_carried = CommitInfo();
        m_carrying = false;
    }
    for (CommitInfo& c : o.commits) {
        for (int& index : c.fileIndices)
            index += fileBase;
        m_out.commits.append(std::move(c));
    }
    if (m_out.oldTree.isEmpty()) {
        m_out.oldTree = o.oldTree;
        m_out.newTree = o.newTree;
    }
    m_out.files.append(std::move(o.files));
    // The moved-from records go now, not when the last piece is merged.
    o.files = QList<DiffFile>();
    o.commits = QList<CommitInfo>();
    return fileBase;
}

// Starts a thread for every piece after the first; the pieces whose thread
// could not be started are left to the caller.
std::vector<platform::ThreadHandle> startPieces(std::vector<PieceTask>& tasks)
{
    std::vector<platform::ThreadHandle> threads;
    for (std::size_t i = 1; i < tasks.size(); ++i) {
        platform::ThreadHandle thread = platform::createThread(&pieceRoutine, &tasks[i]);
        if (!thread)
            break;
        threads.push_back(thread);
    }
    return threads;
}

void joinPieces(const std::vector<platform::ThreadHandle>& threads)
{
    for (platform::ThreadHandle thread : threads) {
        while (!platform::waitThread(thread, 1000)) {
        }
        platform::closeThread(thread);
    }
}

}  // namespace

ScanOutcome scanPatchInPieces(QIODevice* device, std::int64_t size, const PatchOpener& open,
                              const std::atomic<bool>* cancelFlag, const PieceOptions& options, PieceReport* report)
{
    PieceReport local;
    PieceReport& r = report ? *report : local;
    r = PieceReport();
    // Decided on the head as the first piece's start checks decide it; the
    // later pieces are told.
    const bool coloured = open && size >= options.minBytes && isColouredPatch(device, size);
    const std::vector<std::int64_t> cuts =
        open ? planCuts(open, size, options, coloured) : std::vector<std::int64_t>();
    if (cuts.empty())
        return scanPatch(device, size, cancelFlag, options.scan);

    std::vector<PieceTask> tasks(cuts.size() + 1);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        tasks[i].open = &open;
        tasks[i].size = size;
        tasks[i].range.begin = i == 0 ? 0 : cuts[i - 1];
        tasks[i].range.cut = i < cuts.size() ? cuts[i] : -1;
        tasks[i].range.coloured = coloured;
        tasks[i].cancelFlag = cancelFlag;
        tasks[i].options = options.scan;
    }
    const std::vector<platform::ThreadHandle> threads = startPieces(tasks);
    if (threads.empty())
        return scanPatch(device, size, cancelFlag, options.scan);
    r.pieces = static_cast<int>(tasks.size());
    r.threadsStarted = static_cast<int>(threads.size());
    runPiece(tasks[0]);
    for (std::size_t i = threads.size() + 1; i < tasks.size(); ++i)
        runPiece(tasks[i]);
    joinPieces(threads);

    // A MIME mail's parts and encodings are not carried across cuts: a
    // piece that met one stopped there, and the patch is scanned on one
    // thread. Every MIME mail's header lies in the piece of its separator,
    // so a piece that begins inside such a mail follows one that met it.
    for (const PieceTask& task : tasks) {
        if (task.result.needsOneThread) {
            r.fellBack = true;
            r.metMime = true;
            return scanPatch(device, size, cancelFlag, options.scan);
        }
    }

    ScanOutcome out;
    // As the first piece's start checks left it: a patch they refuse (UTF-16)
    // is not read as coloured, whatever its head holds.
    out.coloured = tasks[0].result.outcome.coloured;
    // One allocation for each merged list: grown by doubling it would hold
    // up to twice the records of a million-file patch. The commits are
    // each piece's own and at most one it leaves open across its cut.
    qsizetype fileTotal = 0;
    qsizetype commitTotal = 0;
    for (const PieceTask& task : tasks) {
        fileTotal += task.result.outcome.files.size();
        commitTotal += task.result.outcome.commits.size() + (task.result.commitOpen ? 1 : 0);
    }
    out.files.reserve(fileTotal);
    out.commits.reserve(commitTotal);
    PieceMerge merge(out, size);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        bool done = false;
        if (!merge.add(tasks[i], i > 0 ? &tasks[i - 1] : nullptr, i + 1 == tasks.size(), done)) {
            r.fellBack = true;
            r.logInMail = merge.logInMail();
            return scanPatch(device, size, cancelFlag, options.scan);
        }
        if (done)
            break;
    }
    // Decided over the whole patch, as the one-thread scan does.
    stripPathPrefixes(out, merge.tally().plainGitFiles);
    dropCoverLetterFiles(out);
    nameNonPatchForm(out, device, size);
    return out;
}

}  // namespace patch
