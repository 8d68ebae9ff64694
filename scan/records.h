#pragma once
// The records a scan produces. Plain values with implicitly shared strings
// and lists; a ScanOutcome crosses threads only inside a std::shared_ptr.
// The rows built later for one file are a value of their own (FileRows).

#include "scan/fnv.h"
#include "scan/smalltext.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <utility>

namespace patch {

enum class FileStatus : std::uint8_t {
    Added = 0,
    Modified = 1,
    Deleted = 2,
    Renamed = 3,
    Unsupported = 4,
    Unknown = 5,
};

// Order-sensitive summary of a sequence of line texts.
struct LineDigest {
    std::uint64_t hash = 0;
    std::uint64_t lines = 0;

    void fold(const char* data, std::size_t size);
    // Folds a text whose FNV-1a hash is already known.
    void foldHash(std::uint64_t textHash)
    {
        hash = (hash ^ textHash) * kFnvPrime;
        ++lines;
    }
    bool operator==(const LineDigest& o) const { return hash == o.hash && lines == o.lines; }
    bool operator!=(const LineDigest& o) const { return !(*this == o); }
};

// FNV-1a of a byte range.
std::uint64_t fnv1a(const char* data, std::size_t size);

struct HunkDigest {
    LineDigest rawOld, rawNew;
    LineDigest crOld, crNew;
    LineDigest squeezedOld, squeezedNew;
    std::int32_t oldLeft = 0;
    std::int32_t newLeft = 0;
    std::int32_t oldStart = 0;
    std::int32_t oldCount = 0;
    std::int32_t newStart = 0;
    std::int32_t newCount = 0;
    std::int32_t added = 0;
    std::int32_t removed = 0;
};

struct DiffFile {
    QString oldPath;
    QString newPath;
    QString displayPath;
    FileStatus status = FileStatus::Unknown;
    std::int32_t commitIndex = -1;
    bool binary = false;
    std::int32_t similarity = -1;
    std::int32_t added = 0;
    std::int32_t removed = 0;
    bool lineEndingOnly = false;
    bool whitespaceOnly = false;
    bool truncated = false;
    bool noTextChanges = false;
    // Empty for almost every file: one pointer each.
    SmallText oldMode;
    SmallText newMode;
    SmallText oldSubmoduleCommit;
    SmallText newSubmoduleCommit;
    bool symlink = false;
    std::int64_t sectionStart = 0;
    std::int64_t sectionEnd = 0;
    std::int64_t patchSize = 0;
    // The complete hunks the scan read. Their digests decide the verdicts
    // when the file is finished and are kept only when the scan is asked to
    // (ScanOptions::keepDigests): a large patch holds a million of them.
    std::int32_t hunkCount = 0;
    QList<HunkDigest> hunkDigests;
    SmallText note;

    // The scan found something to build rows from.
    bool needsMaterializing() const;
};

struct CommitInfo {
    QString sha;
    QString subject;
    QString author;
    QString date;
    std::int32_t added = 0;
    std::int32_t removed = 0;
    QList<int> fileIndices;
};

struct ScanOutcome {
    QList<DiffFile> files;
    QList<CommitInfo> commits;
    std::int64_t patchSize = 0;
    std::int64_t modifiedMs = 0;
    bool failed = false;
    QString message;
    bool cancelled = false;
};

// The sentence shown when a section is read back after the patch changed.
inline constexpr const char kFileChangedMessage[] =
    "This file changed after it was scanned. Reopen the preview to reload it.";

// Fixed limits.
inline constexpr std::int64_t kMaxPatchSize = 134217728;  // 128 MiB

}  // namespace patch

// Strings and lists move by bitwise relocation, so lists of records grow by
// reallocation instead of copying every element.
Q_DECLARE_TYPEINFO(patch::DiffFile, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(patch::CommitInfo, Q_RELOCATABLE_TYPE);
