#pragma once
// The scan on several threads. A large patch is cut at cut lines
// (scan/piececut.h) into pieces that are scanned at once, each on a thread of
// its own started and joined inside the one scan job, and merged in order.
// The outcome is exactly that of the one-thread scan.

#include "scan/records.h"
#include "scan/scanner.h"

#include <QIODevice>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace patch {

// Below this size a patch is scanned on one thread: a few megabytes scan in
// a few milliseconds, less than starting threads and merging would save.
inline constexpr std::int64_t kParallelScanMinBytes = 4 * 1024 * 1024;
// No piece is planned smaller than this, so a patch just over the threshold
// gets a few pieces, not one per thread.
inline constexpr std::int64_t kScanPieceMinBytes = 1024 * 1024;
// How far past a planned boundary the search for a cut line reads. A
// boundary inside one long file section finds none, and the pieces on both
// sides become one.
inline constexpr std::int64_t kCutSearchBytes = 1024 * 1024;
// The most threads one scan runs, however many the machine has: past this
// the pieces are too small for the threads to pay.
inline constexpr int kMaxScanThreads = 16;

// Opens a device of its own over the same patch, positioned at `offset`;
// null when it cannot (the patch is gone or has changed). Called from the
// piece threads at the same time.
using PatchOpener = std::function<std::unique_ptr<QIODevice>(std::int64_t offset)>;

struct PieceOptions {
    std::int64_t minBytes = kParallelScanMinBytes;
    std::int64_t pieceBytes = kScanPieceMinBytes;
    std::int64_t searchBytes = kCutSearchBytes;
    int threads = 0;  // 0: as many as the machine runs at once, at most kMaxScanThreads
    ScanOptions scan;
};

// How a scan went, for tests and benchmarks.
struct PieceReport {
    int pieces = 1;
    int threadsStarted = 0;
    bool fellBack = false;  // a piece could not be opened or trusted: scanned again on one thread
    bool metMime = false;   // the fall back was for a MIME mail, which pieces leave to one thread
    // ... or for a log's header that a piece took for a commit while a mail
    // was open across its start (inside a mail it begins none)
    bool logInMail = false;
    // A fall back that the patch's forms call for, not a cut the merge could
    // not trust.
    bool expectedFallBack() const { return metMime || logInMail; }
};

struct ScanEdge;

// The merge's check of a cut: the scanner's edge after the cut line, as the
// piece that ends there and the piece that begins there saw it, allows the
// second to go on where the first stopped.
bool piecesMeet(const ScanEdge& ending, const ScanEdge& beginning, std::int64_t cut);

// As scanPatch (`device` positioned at 0); the pieces read through `open`,
// and `device` is read only when the patch is scanned on one thread.
ScanOutcome scanPatchInPieces(QIODevice* device, std::int64_t size, const PatchOpener& open,
                              const std::atomic<bool>* cancelFlag, const PieceOptions& options = {},
                              PieceReport* report = nullptr);

}  // namespace patch
