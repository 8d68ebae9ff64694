#include "scan/records.h"

namespace patch {

std::uint64_t fnv1a(const char* data, std::size_t size)
{
    std::uint64_t h = kFnvBasis;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= kFnvPrime;
    }
    return h;
}

void LineDigest::fold(const char* data, std::size_t size)
{
    foldHash(fnv1a(data, size));
}


void DiffFile::mergeMaterialized(const DiffFile& m)
{
    rows = m.rows;
    hunks = m.hunks;
    encoding = m.encoding;
    truncated = truncated || m.truncated;
    parseFailed = m.parseFailed;
    noTextChanges = m.noTextChanges;
    lineEndingOnly = m.lineEndingOnly;
    whitespaceOnly = m.whitespaceOnly;
    if (!m.note.isEmpty())
        note = m.note;
    longestLine = m.longestLine;
    widestLine = m.widestLine;
    if (m.parseFailed) {
        rows.clear();
        hunks.clear();
        longestLine = 0;
        widestLine = 0;
    }
    ++revision;
}

bool DiffFile::needsMaterializing() const
{
    return rows.isEmpty() && !binary && !symlink && note.isEmpty() && !parseFailed
        && status != FileStatus::Unsupported && (hunkCount > 0 || truncated);
}

bool patchUnchanged(const DiffFile& file, const ScanOutcome& outcome, std::int64_t currentSize,
                    std::int64_t currentModifiedMs)
{
    return currentSize == file.patchSize && currentModifiedMs == outcome.modifiedMs;
}

}  // namespace patch
