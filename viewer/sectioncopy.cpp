#include "viewer/sectioncopy.h"

#include "materialize/sectiondigest.h"
#include "materialize/sectionfile.h"
#include "scan/ansistrip.h"
#include "scan/encoding.h"
#include "scan/readexactly.h"
#include "scan/records.h"

#include <algorithm>

namespace patch {

namespace {

constexpr qint64 kSectionCopyLimit = 4 * 1024 * 1024;

QByteArray readSection(const QString& path, const ScanOutcome& outcome, const DiffFile& file, QString* error,
                       bool* truncated)
{
    *truncated = false;
    if (path.isEmpty())
        return {};
    OpenedSection section;
    switch (openSection(path, outcome.stamp, sectionPlaceOf(file), section)) {
    case SectionOpen::Opened:
        break;
    case SectionOpen::Changed:
        *error = QString::fromLatin1(kFileChangedMessage);
        return {};
    case SectionOpen::Unopenable:
    case SectionOpen::Unseekable:
        *error = QStringLiteral("The file could not be read");
        return {};
    }
    const qint64 length = std::max<qint64>(0, file.sectionEnd - file.sectionStart);
    const qint64 n = std::min(length, kSectionCopyLimit);
    *truncated = n < length;
    QByteArray bytes;
    // A short read is a failure, never a partial copy reported as complete.
    if (!readExactly(section.device(), n, bytes)) {
        *error = QStringLiteral("The file could not be read");
        return {};
    }
    // A coloured patch's section is copied as it reads, without its colours.
    if (outcome.coloured)
        bytes = withoutColourSequences(bytes);
    // What was read is the scanned section: nothing wrote to the patch
    // meanwhile, and a whole section of the hunks rows are built from has
    // the scan's lines. (A cut copy has not all of them; the hunks of a
    // refused or truncated section are not all the scan read as hunks.)
    const bool comparable = !*truncated && file.hunkCount > 0 && !file.truncated
        && file.status != FileStatus::Unsupported && !file.binary;
    const std::optional<std::uint64_t> digest = comparable ? sectionContentDigest(bytes) : std::nullopt;
    if (!section.unchangedSinceOpened() || (digest && *digest != file.contentDigest)) {
        *error = QString::fromLatin1(kFileChangedMessage);
        return {};
    }
    return bytes;
}

}  // namespace

SectionCopy copyOfSection(const QString& patchPath, const ScanOutcome& outcome, const DiffFile& file,
                          const QString& knownEncoding)
{
    SectionCopy out;
    bool truncated = false;
    const QByteArray bytes = readSection(patchPath, outcome, file, &out.message, &truncated);
    if (!out.message.isEmpty() || bytes.isEmpty())
        return out;
    const QString declared = file.mimePart().charset;
    const QString encoding = !knownEncoding.isEmpty() ? knownEncoding
        : !declared.isEmpty()                         ? declared
                                                      : detectEncoding(bytes);
    out.copied = true;
    out.text = decodeText(bytes, encoding);
    out.message = truncated ? QStringLiteral("Copied the first 4 MB of the file section")
                            : QStringLiteral("Copied file section");
    return out;
}

}  // namespace patch
