// Fuzz target: the scanner over arbitrary bytes. Each input is scanned from
// a plain buffer, again from a device that returns short reads, and again in
// pieces on several threads cut as finely as its cut lines allow; every
// outcome must satisfy the record invariants and agree field by field, and
// the pieces must never need the one-thread fallback.

#include "fuzzsupport.h"
#include "scaninvariants.h"

#include "scan/parallelscan.h"
#include "scan/scanner.h"

#include <QBuffer>

#include <atomic>

using namespace patch;
using namespace patch::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Read in place, so a read past the input's end is caught.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::uint64_t seed = seedFrom(data, size);
    Rng rng(seed);

    QBuffer plain;
    plain.setData(bytes);
    plain.open(QIODevice::ReadOnly);
    const ScanOutcome a = scanPatch(&plain, qint64(size), nullptr, ScanOptions{true});
    checkScan(a, qint64(size));

    ChunkyDevice chunky(bytes, rng.next(), 1 + qint64(rng.below(600)));
    QIODevice::OpenMode mode = QIODevice::ReadOnly;
    if (rng.chance(70))
        mode |= QIODevice::Unbuffered;  // as the scan job opens the patch
    chunky.open(mode);
    const std::atomic<bool> running{false};
    const ScanOutcome b = scanPatch(&chunky, qint64(size), &running, ScanOptions{true});
    checkScan(b, qint64(size));
    checkSameOutcome(a, b);

    PieceOptions fine;
    fine.minBytes = 0;
    fine.pieceBytes = 1;
    fine.searchBytes = qint64(size);
    fine.threads = 2 + int(rng.below(kMaxScanThreads - 1));
    fine.scan.keepDigests = true;  // as the scans it is compared with
    const PatchOpener open = [bytes](std::int64_t offset) -> std::unique_ptr<QIODevice> {
        auto device = std::make_unique<QBuffer>();
        device->setData(bytes);
        if (!device->open(QIODevice::ReadOnly) || !device->seek(offset))
            return nullptr;
        return device;
    };
    QBuffer whole;
    whole.setData(bytes);
    whole.open(QIODevice::ReadOnly);
    PieceReport report;
    const ScanOutcome d = scanPatchInPieces(&whole, qint64(size), open, nullptr, fine, &report);
    FUZZ_CHECK(!report.fellBack || report.expectedFallBack());
    checkScan(d, qint64(size));
    checkSameOutcome(a, d);

    // A cancelled task stops at the first line: nothing but the start checks
    // can fail before it.
    QBuffer again;
    again.setData(bytes);
    again.open(QIODevice::ReadOnly);
    const std::atomic<bool> cancelled{true};
    const ScanOutcome c = scanPatch(&again, qint64(size), &cancelled);
    if (!c.cancelled) {
        FUZZ_CHECK(c.failed && c.files.isEmpty());
        FUZZ_CHECK(c.message == a.message);
    } else {
        FUZZ_CHECK(!c.failed && c.message.isEmpty());
    }
    return 0;
}
