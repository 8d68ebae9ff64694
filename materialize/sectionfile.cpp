/*
 * Reopens a scanned patch and leaves a device at a section's first byte, refusing in turn a file
 * that won't open, one whose stamp differs from the scan's, and a start that can't be reached.
 */
#include "materialize/sectionfile.h"

#include "platform/patchfile.h"

namespace patch {

SectionPlace sectionPlaceOf(const DiffFile& file)
{
    SectionPlace place;
    place.start = file.sectionStart;
    place.part = file.mimePart();
    return place;
}

SectionOpen openSection(const QString& patchPath, const platform::FileStamp& scanned, const SectionPlace& place,
                        OpenedSection& opened)
{
    const platform::OpenedFile file = platform::openRegularFile(patchPath, opened.file);
    if (!file.ok)
        return SectionOpen::Unopenable;
    // Taken from the open file, not the path, so the check covers the very file read later.
    opened.stamp = platform::stampOf(opened.file);
    if (!opened.stamp.sameAs(scanned))
        return SectionOpen::Changed;
    const std::int64_t patchSize = scanned.size;
    if (place.start < 0)
        return SectionOpen::Unseekable;
    if (!place.part.isEncoded())
        return opened.file.seek(place.start) ? SectionOpen::Opened : SectionOpen::Unseekable;
    // The raw range counts patch bytes, while place.start counts decoded ones; a rawEnd equal to
    // the patch size passes.
    if (place.part.rawStart < 0 || place.part.rawEnd > patchSize)
        return SectionOpen::Unseekable;
    opened.decoded = std::make_unique<DecodedPartDevice>(&opened.file, place.part);
    if (opened.decoded->failed() || !opened.decoded->seek(place.start))
        return SectionOpen::Unseekable;
    return SectionOpen::Opened;
}

}  // namespace patch
