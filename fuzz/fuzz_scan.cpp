// Fuzz target: the scanner over arbitrary bytes. Each input is scanned from
// a plain buffer and again from a device that returns short reads; both
// outcomes must satisfy the record invariants and agree field by field.

#include "fuzzsupport.h"
#include "scaninvariants.h"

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
