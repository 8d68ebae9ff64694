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

bool DiffFile::needsMaterializing() const
{
    return !binary && !symlink && note.isEmpty() && status != FileStatus::Unsupported && (hunkCount > 0 || truncated);
}

}  // namespace patch
