/*
 * Keeps a file record small by holding the uncommon fields in one shared block that exists only
 * while some field in it is set. Getters read through the block or fall back to shared empty
 * values, so their references hold only until the record is next changed. Setters go through
 * writeRare, which creates, detaches and drops the block as needed.
 */
#include "scan/records.h"

#include "scan/linehash.h"

#include <algorithm>

// Every record is 88 bytes: a large patch holds a million of them.
static_assert(sizeof(patch::DiffFile) <= 88, "a file record grew");

namespace patch {

void LineDigest::fold(const char* data, std::size_t size)
{
    // An empty text still raises the line count, so one empty line differs from no lines.
    foldHash(textHash(data, size));
}

namespace {
const QString kNone;
const QList<HunkDigest> kNoDigests;
}  // namespace

template <typename Write>
void DiffFile::writeRare(Write write)
{
    if (!m_rare)
        m_rare = new RareFileData;
    // Dereferencing the non-const pointer detaches the block first, so copies of this record keep
    // their old values.
    write(*m_rare);
    if (m_rare->isEmpty())
        m_rare.reset();
}

const QString& DiffFile::oldPath() const
{
    if (m_oldIsDisplay)
        return m_displayPath;
    return m_rare ? m_rare->oldPath : kNone;
}

const QString& DiffFile::newPath() const
{
    if (m_newIsDisplay)
        return m_displayPath;
    return m_rare ? m_rare->newPath : kNone;
}

// The paths are taken by value because the single-path setters pass references into this very
// record, which the writes below change. With old "a", new "b" and display "b", only "a" goes into
// the rare block.
void DiffFile::setPaths(QString oldPath, QString newPath, QString displayPath)
{
    m_oldIsDisplay = oldPath == displayPath;
    m_newIsDisplay = newPath == displayPath;
    const bool oldApart = !m_oldIsDisplay && !oldPath.isEmpty();
    const bool newApart = !m_newIsDisplay && !newPath.isEmpty();
    // Most files name one path: nothing rare to write or clear.
    if (oldApart || newApart || m_rare) {
        writeRare([&](RareFileData& rare) {
            rare.oldPath = oldApart ? std::move(oldPath) : QString();
            rare.newPath = newApart ? std::move(newPath) : QString();
        });
    }
    m_displayPath = std::move(displayPath);
}

const QString& DiffFile::oldSubmoduleCommit() const { return m_rare ? m_rare->oldSubmoduleCommit : kNone; }

const QString& DiffFile::newSubmoduleCommit() const { return m_rare ? m_rare->newSubmoduleCommit : kNone; }

void DiffFile::setOldSubmoduleCommit(const QString& commit)
{
    writeRare([&](RareFileData& rare) { rare.oldSubmoduleCommit = commit; });
}

void DiffFile::setNewSubmoduleCommit(const QString& commit)
{
    writeRare([&](RareFileData& rare) { rare.newSubmoduleCommit = commit; });
}

const QString& DiffFile::note() const { return m_rare ? m_rare->note : kNone; }

void DiffFile::setNote(const QString& note)
{
    writeRare([&](RareFileData& rare) { rare.note = note; });
}

const QList<HunkDigest>& DiffFile::hunkDigests() const { return m_rare ? m_rare->digests : kNoDigests; }

void DiffFile::setHunkDigests(QList<HunkDigest> digests)
{
    // Clearing what was never set would otherwise allocate a block just to free it.
    if (digests.isEmpty() && !m_rare)
        return;
    writeRare([&](RareFileData& rare) { rare.digests = std::move(digests); });
}

std::int64_t DiffFile::oldBinarySize() const { return m_rare ? m_rare->oldBinarySize : -1; }

std::int64_t DiffFile::newBinarySize() const { return m_rare ? m_rare->newBinarySize : -1; }

void DiffFile::setBinarySizes(std::int64_t oldSize, std::int64_t newSize)
{
    if (oldSize < 0 && newSize < 0 && !m_rare)
        return;
    writeRare([&](RareFileData& rare) {
        // Any negative size is stored as -1, while 0 is a real size and keeps the block alive.
        rare.oldBinarySize = std::max<std::int64_t>(-1, oldSize);
        rare.newBinarySize = std::max<std::int64_t>(-1, newSize);
    });
}

const MimePart& DiffFile::mimePart() const
{
    static const MimePart kNoPart;
    return m_rare ? m_rare->part : kNoPart;
}

void DiffFile::setMimePart(const MimePart& part)
{
    // A part with neither encoding nor charset counts as empty, whatever its raw offsets.
    if (part.isEmpty() && !m_rare)
        return;
    writeRare([&](RareFileData& rare) { rare.part = part; });
}

// A truncated file keeps the rows that were read beside the note naming
// what cut it short.
bool DiffFile::needsMaterializing() const
{
    // A truncated file passes even with a hunkCount of 0, since only complete hunks are counted.
    return !binary && !symlink && (note().isEmpty() || truncated) && status != FileStatus::Unsupported
        && (hunkCount > 0 || truncated);
}

}  // namespace patch
