// The materializer's entry points, and how a section's encoding is settled
// as it is walked: the walk that assumes UTF-8 tests every line it takes,
// and a section that is not UTF-8 is detected from its first line that is
// not ASCII and walked again.

#include "materialize/materializer.h"

#include "materialize/sectionwalk.h"

#include "scan/bytes.h"
#include "scan/encoding.h"

#include <QIODevice>

#include <algorithm>

namespace patch {

namespace {

constexpr char kNoFileRecord[] = "No file record";
constexpr char kCouldNotRead[] = "The file could not be read";

// What the walk may change of the record it is given, kept so that a walk
// that has to start again starts from the same record.
struct WalkSeed {
    explicit WalkSeed(const FileRows& file)
        : note(file.note), truncated(file.truncated), noTextChanges(file.noTextChanges),
          lineEndingOnly(file.lineEndingOnly), whitespaceOnly(file.whitespaceOnly)
    {
    }
    void restore(FileRows& file) const
    {
        clearMaterialized(file);
        file.parseFailed = false;
        file.note = note;
        file.truncated = truncated;
        file.noTextChanges = noTextChanges;
        file.lineEndingOnly = lineEndingOnly;
        file.whitespaceOnly = whitespaceOnly;
    }

    QString note;
    bool truncated;
    bool noTextChanges;
    bool lineEndingOnly;
    bool whitespaceOnly;
};

// Empties `file` for a walk over `device`; false, with `result` saying why,
// when there is no record or no device.
bool startWalk(QIODevice* device, FileRows* file, MaterializeResult& result)
{
    if (!file) {
        result.message = QString::fromLatin1(kNoFileRecord);
        return false;
    }
    clearMaterialized(*file);
    file->parseFailed = false;
    if (!device) {
        file->truncated = true;
        file->parseFailed = true;
        result.message = QString::fromLatin1(kCouldNotRead);
        return false;
    }
    return true;
}

}  // namespace

MaterializeResult materializeFile(QIODevice* device, std::int64_t length, FileRows* file,
                                  const std::atomic<bool>* cancelFlag, bool coloured)
{
    MaterializeResult result;
    if (!startWalk(device, file, result))
        return result;
    length = std::max<std::int64_t>(0, length);
    const std::int64_t start = device->pos();
    const WalkSeed seed(*file);
    // Most sections are UTF-8 (ASCII is): one pass detects and decodes.
    file->encoding = QString::fromLatin1(kEncodingUtf8);
    SectionWalk assumed(device, start, length, *file, cancelFlag, SectionWalk::Decoding::AssumeUtf8, coloured);
    result = assumed.run();
    if (result.cancelled || !assumed.needsDetection())
        return result;

    // Another encoding: the lines before the first that is not ASCII read
    // the same in every candidate, so detection starts there, and the walk
    // starts again from the section's first byte.
    seed.restore(*file);
    const auto couldNotRead = [&] {
        file->truncated = true;
        file->parseFailed = true;
        MaterializeResult failed;
        failed.message = QString::fromLatin1(kCouldNotRead);
        return failed;
    };
    const std::int64_t from = assumed.firstNonAscii();
    if (!device->seek(from))
        return couldNotRead();
    bool detectionCancelled = false;
    file->encoding = detectLinesEncoding(device, start + length - from, cancelFlag, &detectionCancelled);
    if (detectionCancelled) {
        MaterializeResult cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    if (!device->seek(start))
        return couldNotRead();
    return SectionWalk(device, start, length, *file, cancelFlag, SectionWalk::Decoding::Known, coloured).run();
}

MaterializeResult materializeFileIn(QIODevice* device, std::int64_t length, const QString& encoding, FileRows* file,
                                    const std::atomic<bool>* cancelFlag, bool coloured)
{
    MaterializeResult result;
    if (!startWalk(device, file, result))
        return result;
    file->encoding = encoding;
    return SectionWalk(device, device->pos(), std::max<std::int64_t>(0, length), *file, cancelFlag,
                       SectionWalk::Decoding::Known, coloured)
        .run();
}

}  // namespace patch
