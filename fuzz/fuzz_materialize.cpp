// Fuzz target: scan, then materialize every file found (reading it once
// whole and once in short pieces, which must agree), then build its visible
// rows in both layouts with fold keys derived from the input, and walk the
// row model's anchors. One arbitrary byte range of the input is
// materialized as well, to reach the materializer with what the scanner
// would never hand it.

#include "fuzzsupport.h"
#include "rowinvariants.h"
#include "scaninvariants.h"

#include "materialize/materializer.h"
#include "materialize/sectiondigest.h"
#include "scan/ansistrip.h"
#include "scan/partdevice.h"
#include "scan/scanner.h"

#include <QBuffer>

#include <memory>

using namespace patch;
using namespace patch::fuzz;

namespace {

constexpr int kMaxFilesPerInput = 16;

std::unique_ptr<QIODevice> plainDevice(const QByteArray& bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

std::unique_ptr<QIODevice> chunkyDevice(const QByteArray& bytes, Rng& rng)
{
    auto chunky = std::make_unique<ChunkyDevice>(bytes, rng.next(), 1 + qint64(rng.below(300)));
    chunky->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return chunky;
}

// Materializes [start, start + length) of `bytes` into a fresh record with
// the given verdicts, from `device`.
MaterializeResult materializeRange(QIODevice* device, std::int64_t start, std::int64_t length,
                                   const DiffFile& verdicts, bool coloured, FileRows& out)
{
    out = FileRows();
    out.noTextChanges = verdicts.noTextChanges;
    out.lineEndingOnly = verdicts.lineEndingOnly;
    out.whitespaceOnly = verdicts.whitespaceOnly;
    FUZZ_CHECK(device->seek(start));
    const QString& charset = verdicts.mimePart().charset;
    return charset.isEmpty() ? materializeFile(device, length, &out, nullptr, coloured)
                             : materializeFileIn(device, length, charset, &out, nullptr, coloured);
}

// The device a file's section is read from: `raw`, or the decoded part
// over it when the section lies in an encoded part (kept in `decoded`).
QIODevice* sectionDevice(QIODevice* raw, const DiffFile& file, std::unique_ptr<QIODevice>& decoded)
{
    if (!file.mimePart().isEncoded())
        return raw;
    decoded = std::make_unique<DecodedPartDevice>(raw, file.mimePart());
    return decoded.get();
}

void showRows(const FileRows& file, Rng& rng)
{
    for (const bool split : {false, true}) {
        ViewOptions options;
        options.split = split;
        options.trimContext = rng.chance(75);
        options.contextLines = rng.chance(60) ? 3 : std::int32_t(rng.below(6));
        options.collapseWholeFile = file.whitespaceOnly || file.lineEndingOnly || rng.chance(5);
        options.collapseLabel = QStringLiteral("Whitespace-only changes \u00B7 click to expand");
        const QSet<std::uint64_t> keys = randomFoldKeys(file, rng);
        checkDisplayRows(file, options, keys, buildDisplayRows(&file, options, keys));
        checkRowModel(file, options, keys, rng);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    Rng rng(seedFrom(data, size));

    QBuffer plain;
    plain.setData(bytes);
    plain.open(QIODevice::ReadOnly);
    const ScanOutcome outcome = scanPatch(&plain, qint64(size), nullptr, ScanOptions{true});
    checkScan(outcome, qint64(size));

    for (qsizetype i = 0; i < outcome.files.size() && i < kMaxFilesPerInput; ++i) {
        const DiffFile& scanned = outcome.files[i];
        const std::int64_t length = scanned.sectionEnd - scanned.sectionStart;
        // As the materialize job does: a fresh record with the scan's
        // verdicts. Read once whole and once in short pieces.
        FileRows fresh;
        const auto plainRaw = plainDevice(bytes);
        std::unique_ptr<QIODevice> plainDecoded;
        const MaterializeResult result = materializeRange(sectionDevice(plainRaw.get(), scanned, plainDecoded),
                                                          scanned.sectionStart, length, scanned, outcome.coloured, fresh);
        checkMaterialized(scanned, fresh, result);
        // Rows read back from the scanned bytes of a file the viewer asks
        // rows for fold to the scan's digest, and so does the walk of the
        // section copy.
        if (result.digested && scanned.needsMaterializing())
            FUZZ_CHECK(result.contentDigest == scanned.contentDigest);
        if (scanned.hunkCount > 0 && !scanned.truncated && !scanned.binary && scanned.status != FileStatus::Unsupported) {
            const auto copyRaw = plainDevice(bytes);
            std::unique_ptr<QIODevice> copyDecoded;
            QIODevice* copy = sectionDevice(copyRaw.get(), scanned, copyDecoded);
            FUZZ_CHECK(copy->seek(scanned.sectionStart));
            QByteArray section = copy->read(length);
            if (outcome.coloured)
                section = withoutColourSequences(section);
            const std::optional<std::uint64_t> digest = sectionContentDigest(section);
            FUZZ_CHECK(!digest || *digest == scanned.contentDigest);
            // It reads the section as the rows are built.
            FUZZ_CHECK(digest.has_value() == (result.digested || fresh.note == QLatin1String("This file is too large to render inline")));
        }
        FileRows pieces;
        const auto chunkyRaw = chunkyDevice(bytes, rng);
        std::unique_ptr<QIODevice> chunkyDecoded;
        const MaterializeResult piecesResult =
            materializeRange(sectionDevice(chunkyRaw.get(), scanned, chunkyDecoded), scanned.sectionStart, length,
                             scanned, outcome.coloured, pieces);
        checkSameMaterialized(fresh, result, pieces, piecesResult);

        FUZZ_CHECK(!fresh.parseFailed || (fresh.rows.isEmpty() && fresh.hunks.isEmpty()));
        if (!fresh.rows.isEmpty()) {
            FUZZ_CHECK(!needsRows(scanned, &fresh));
            showRows(fresh, rng);
        }
    }

    // Any range of bytes, with any verdicts to verify.
    if (size > 0) {
        const std::int64_t start = std::int64_t(rng.below(size));
        const std::int64_t length = std::int64_t(rng.below(size - std::uint64_t(start) + 1));
        DiffFile claimed;
        claimed.truncated = true;  // no scan to agree with
        claimed.noTextChanges = rng.chance(30);
        claimed.lineEndingOnly = rng.chance(30);
        claimed.whitespaceOnly = rng.chance(30);
        FileRows fresh;
        const MaterializeResult result =
            materializeRange(chunkyDevice(bytes, rng).get(), start, length, claimed, rng.chance(20), fresh);
        checkMaterialized(claimed, fresh, result);
        if (!fresh.rows.isEmpty())
            showRows(fresh, rng);
    }
    return 0;
}
