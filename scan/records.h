#pragma once
// The records a scan produces. Plain values with implicitly shared strings
// and lists; a ScanOutcome crosses threads only inside a std::shared_ptr.
// The rows built later for one file are a value of their own (FileRows).

#include "platform/filestamp.h"
#include "scan/fnv.h"
#include "scan/smalltext.h"

#include <QSharedDataPointer>
#include <QList>
#include <QSharedData>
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
    Copied = 6,  // "copy from"/"copy to": a new file made from a copy of another
};

// Order-sensitive summary of a sequence of line texts.
struct LineDigest {
    std::uint64_t hash = 0;
    std::uint64_t lines = 0;

    void fold(const char* data, std::size_t size);
    // Folds a text whose hash (scan/linehash.h) is already known.
    void foldHash(std::uint64_t textHash)
    {
        hash = (hash ^ textHash) * kFnvPrime;
        ++lines;
    }
    bool operator==(const LineDigest& o) const { return hash == o.hash && lines == o.lines; }
    bool operator!=(const LineDigest& o) const { return !(*this == o); }
};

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
    // Every line's sign and text, in order (scan/contentdigest.h).
    std::uint64_t signedLines = kFnvBasis;
};

// How the bytes of a mail part are written (Content-Transfer-Encoding).
// An unknown name reads as Identity, as `git am` reads it.
enum class TransferEncoding : std::uint8_t { Identity = 0, QuotedPrintable = 1, Base64 = 2 };

// The mail part a file section lies in, when that changes how its bytes
// read back: a transfer encoding, or a declared charset other than UTF-8.
// With an encoding, the section's start and end are offsets in the part's
// decoded bytes, and [rawStart, rawEnd) is the part's body in the patch:
// whoever reads the section decodes the body from rawStart up to the
// section's end. Without one, they are offsets in the patch as usual.
struct MimePart {
    std::int32_t rawStart = -1;
    std::int32_t rawEnd = -1;
    TransferEncoding encoding = TransferEncoding::Identity;
    QString charset;  // the canonical name of the declared charset; empty: detect

    bool isEmpty() const { return encoding == TransferEncoding::Identity && charset.isEmpty(); }
    bool isEncoded() const { return encoding != TransferEncoding::Identity; }
    bool operator==(const MimePart& o) const
    {
        return rawStart == o.rawStart && rawEnd == o.rawEnd && encoding == o.encoding && charset == o.charset;
    }
    bool operator!=(const MimePart& o) const { return !(*this == o); }
};

// What few files of a patch have, behind one pointer shared between copies
// of a record: the old and new paths where they differ from the display
// path (renames, one-sided files of odd headers), a gitlink's commits, a
// note, and the kept hunk digests.
struct RareFileData : QSharedData {
    QString oldPath;
    QString newPath;
    QString oldSubmoduleCommit;
    QString newSubmoduleCommit;
    QString note;
    QList<HunkDigest> digests;
    MimePart part;
    // The sizes of a git binary patch's "literal" blocks; -1 where none.
    std::int64_t oldBinarySize = -1;
    std::int64_t newBinarySize = -1;

    bool isEmpty() const
    {
        return oldPath.isEmpty() && newPath.isEmpty() && oldSubmoduleCommit.isEmpty() && newSubmoduleCommit.isEmpty()
            && note.isEmpty() && digests.isEmpty() && part.isEmpty() && oldBinarySize < 0 && newBinarySize < 0;
    }
};

// Ordered widest first and with its flags in bits: a large patch holds a
// million of these. Offsets are 32 bits wide; the patch size limit keeps
// them there.
struct DiffFile {
    DiffFile()
        : binary(false), lineEndingOnly(false), whitespaceOnly(false), truncated(false), noTextChanges(false),
          symlink(false), m_oldIsDisplay(true), m_newIsDisplay(true)
    {
    }

    const QString& oldPath() const;
    const QString& newPath() const;
    const QString& displayPath() const { return m_displayPath; }
    void setPaths(QString oldPath, QString newPath, QString displayPath);
    void setOldPath(const QString& path) { setPaths(path, newPath(), m_displayPath); }
    void setNewPath(const QString& path) { setPaths(oldPath(), path, m_displayPath); }
    void setDisplayPath(const QString& path) { setPaths(oldPath(), newPath(), path); }

    // A gitlink's commits, as the section names them; empty for other files.
    const QString& oldSubmoduleCommit() const;
    const QString& newSubmoduleCommit() const;
    void setOldSubmoduleCommit(const QString& commit);
    void setNewSubmoduleCommit(const QString& commit);
    // Why the file is shown as it is (a refusal, an "Only in" line); empty
    // for almost every file.
    const QString& note() const;
    void setNote(const QString& note);

    // The complete hunks' digests, when the scan was asked to keep them
    // (ScanOptions::keepDigests); otherwise empty.
    const QList<HunkDigest>& hunkDigests() const;
    void setHunkDigests(QList<HunkDigest> digests);

    // The mail part the section lies in; empty for a plain patch.
    const MimePart& mimePart() const;
    void setMimePart(const MimePart& part);

    // The contents' sizes in bytes that a "GIT binary patch" gives: its
    // first block is the new contents, the second the old; a "literal"
    // block states its size, a "delta" block none (-1).
    std::int64_t oldBinarySize() const;
    std::int64_t newBinarySize() const;
    void setBinarySizes(std::int64_t oldSize, std::int64_t newSize);

    // The scan found something to build rows from.
    bool needsMaterializing() const;

private:
    QString m_displayPath;

public:
    // Empty for almost every file, else mostly a shared common value: one
    // pointer each.
    SmallText oldMode;
    SmallText newMode;

private:
    QSharedDataPointer<RareFileData> m_rare;
    // Writes a rare field; drops the rare data again when it is all empty.
    template <typename Write>
    void writeRare(Write write);

public:
    // The sign and text of every line of the complete hunks, in order, and
    // nothing of their headers (scan/contentdigest.h); 0 without hunks.
    std::uint64_t contentDigest = 0;
    std::int32_t sectionStart = 0;
    std::int32_t sectionEnd = 0;
    std::int32_t commitIndex = -1;
    std::int32_t similarity = -1;
    std::int32_t added = 0;
    std::int32_t removed = 0;
    // The complete hunks the scan read. Their digests decide the verdicts
    // when the file is finished; a large patch holds a million of them.
    std::int32_t hunkCount = 0;
    FileStatus status = FileStatus::Unknown;
    // How the section wrote its paths (scan/pathform.h), for the decision on
    // prefixes made once for the whole patch after the scan (scan/pathstrip.h).
    std::uint8_t pathForm = 0;
    std::uint8_t pathDepth = 0;
    bool binary : 1;
    bool lineEndingOnly : 1;
    bool whitespaceOnly : 1;
    bool truncated : 1;
    bool noTextChanges : 1;
    bool symlink : 1;

private:
    bool m_oldIsDisplay : 1;
    bool m_newIsDisplay : 1;
};

// Where a commit's message lies in the patch and how its lines read back;
// the text itself is read on request, never kept by the scan.
struct CommitMessage {
    std::int64_t start = -1;  // first byte of the message; -1 when there is none
    std::int64_t end = -1;    // one past its last byte
    std::uint8_t indent = 0;  // leading blanks each line loses (git log indents by 4)
    bool fromQuoted = false;  // an mbox body: ">From " lines (any number of '>') lose one '>'
    bool cut = false;         // the message went on past kMaxCommitMessage; the rest is dropped
    bool withSubject = false; // its first line is the subject (a log's); a mail's subject is in its header
    // The encoded mail part the message lies in, if any: then start and end
    // are offsets in its decoded bytes (scan/partdevice.h reads them).
    MimePart part;
};

inline constexpr std::int64_t kMaxCommitMessage = 65536;

struct CommitInfo {
    QString sha;
    QString subject;
    QString author;
    QString date;
    CommitMessage message;
    // A series' cover letter ("[PATCH 0/N]"): a message without files of
    // its own, which no count of commits includes.
    bool coverLetter = false;
    std::int32_t added = 0;
    std::int32_t removed = 0;
    QList<int> fileIndices;
};

// The rules of the files' content digests (scan/contentdigest.h), with the
// line hash they use: a change to either takes the next number.
inline constexpr std::uint8_t kContentDigestVersion = 2;

struct ScanOutcome {
    QList<DiffFile> files;
    QList<CommitInfo> commits;
    std::int64_t patchSize = 0;
    std::int64_t modifiedMs = 0;
    bool failed = false;
    QString message;
    bool cancelled = false;
    bool coloured = false;  // lines carry colour sequences, which whoever reads a section strips
    // The first components of the two trees a recursive folder comparison
    // names ("proj.orig", "proj"), as the first section naming both wrote
    // them; empty when none did.
    QString oldTree;
    QString newTree;
    // The rules the files' content digests were made by (kContentDigestVersion).
    std::uint8_t contentDigestVersion = kContentDigestVersion;
    // The patch as the scan job opened it, before reading; not known when it
    // was not opened (or the scan ran on a device of its own).
    platform::FileStamp stamp;
};

// The sentence shown when a section is read back after the patch changed.
inline constexpr const char kFileChangedMessage[] =
    "This file changed after it was scanned. Reopen the preview to reload it.";

// Fixed limits.
inline constexpr std::int64_t kMaxPatchSize = 134217728;  // 128 MiB
// A file record's section offsets are 32 bits wide.
static_assert(kMaxPatchSize <= INT32_MAX, "section offsets beyond 32 bits");

}  // namespace patch

// Strings and lists move by bitwise relocation, so lists of records grow by
// reallocation instead of copying every element.
Q_DECLARE_TYPEINFO(patch::DiffFile, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(patch::CommitInfo, Q_RELOCATABLE_TYPE);
