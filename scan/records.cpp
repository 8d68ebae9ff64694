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

namespace {
const QString kNoPath;
const QList<HunkDigest> kNoDigests;
}  // namespace

const QString& DiffFile::oldPath() const
{
    if (m_oldIsDisplay)
        return m_displayPath;
    return m_otherPaths ? m_otherPaths->oldPath : kNoPath;
}

const QString& DiffFile::newPath() const
{
    if (m_newIsDisplay)
        return m_displayPath;
    return m_otherPaths ? m_otherPaths->newPath : kNoPath;
}

void DiffFile::setPaths(QString oldPath, QString newPath, QString displayPath)
{
    m_oldIsDisplay = oldPath == displayPath;
    m_newIsDisplay = newPath == displayPath;
    const bool oldApart = !m_oldIsDisplay && !oldPath.isEmpty();
    const bool newApart = !m_newIsDisplay && !newPath.isEmpty();
    if (oldApart || newApart) {
        auto* other = new OtherPaths;
        if (oldApart)
            other->oldPath = std::move(oldPath);
        if (newApart)
            other->newPath = std::move(newPath);
        m_otherPaths.reset(other);
    } else {
        m_otherPaths.reset();
    }
    m_displayPath = std::move(displayPath);
}

const QList<HunkDigest>& DiffFile::hunkDigests() const
{
    return m_digests ? m_digests->digests : kNoDigests;
}

void DiffFile::setHunkDigests(QList<HunkDigest> digests)
{
    if (digests.isEmpty()) {
        m_digests.reset();
        return;
    }
    auto* kept = new KeptDigests;
    kept->digests = std::move(digests);
    m_digests.reset(kept);
}

bool DiffFile::needsMaterializing() const
{
    return !binary && !symlink && note.isEmpty() && status != FileStatus::Unsupported && (hunkCount > 0 || truncated);
}

}  // namespace patch
