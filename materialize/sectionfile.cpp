/*
 * Runs its checks in a fixed order, open, compare, seek, and returns at the first that fails,
 * leaving the caller's `file` open after a failed compare or seek.
 */
#include "materialize/sectionfile.h"

#include "platform/patchfile.h"

namespace patch {

SectionOpen openSection(const QString& patchPath, std::int64_t patchSize, std::int64_t patchModifiedMs,
                        std::int64_t sectionStart, QFile& file)
{
    const platform::OpenedFile opened = platform::openRegularFile(patchPath, file);
    if (!opened.ok)
        return SectionOpen::Unopenable;
    // Either difference is enough, since `sectionStart` only fits the bytes that were scanned.
    if (opened.size != patchSize || opened.modifiedMs != patchModifiedMs)
        return SectionOpen::Changed;
    if (sectionStart < 0 || !file.seek(sectionStart))
        return SectionOpen::Unseekable;
    return SectionOpen::Opened;
}

}  // namespace patch
