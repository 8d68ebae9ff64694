#include "scaninvariants.h"

#include "fuzzsupport.h"
#include "outcomediff.h"

#include "scan/contentdigest.h"
#include "scan/transferdecoding.h"

#include <QSet>
#include <QStringList>

namespace patch::fuzz {

namespace {

bool isScanSentence(const QString& message)
{
    static const QStringList sentences = {
        QStringLiteral("This file is empty"),
        QStringLiteral("UTF-16 encoded patches are not supported"),
        QStringLiteral("The patch could not be read completely"),
        QStringLiteral("This file does not contain a unified diff"),
        QStringLiteral("No hunk in this patch could be read"),
        QStringLiteral("Combined diffs (@@@) are not supported"),
        QStringLiteral("Context diffs (diff -c) are not supported"),
        QStringLiteral("This is a word diff (git --word-diff), which cannot be shown as a patch"),
        QStringLiteral("This is a git log --graph drawing, which cannot be shown as a patch"),
    };
    return sentences.contains(message);
}

void checkDigest(const HunkDigest& d)
{
    // Both remaining-line counters must have run down to zero, so a hunk cut short may not leave a
    // digest behind.
    FUZZ_CHECK(d.oldLeft == 0 && d.newLeft == 0);
    FUZZ_CHECK(d.oldCount >= 0 && d.newCount >= 0 && d.oldStart >= 0 && d.newStart >= 0);
    FUZZ_CHECK(d.oldCount >= 1 || d.newCount >= 1);
    // Every old-side line of a complete hunk was folded in once, and so was
    // every new-side line.
    FUZZ_CHECK(d.rawOld.lines == std::uint64_t(d.oldCount) && d.crOld.lines == std::uint64_t(d.oldCount));
    FUZZ_CHECK(d.rawNew.lines == std::uint64_t(d.newCount) && d.crNew.lines == std::uint64_t(d.newCount));
    // Only an upper bound: unlike the raw and cr digests, the squeezed ones may have folded in
    // fewer lines than the hunk holds.
    FUZZ_CHECK(d.squeezedOld.lines <= std::uint64_t(d.oldCount));
    FUZZ_CHECK(d.squeezedNew.lines <= std::uint64_t(d.newCount));
    // With 5 old lines of which 2 are removed, and 6 new lines of which 3 are added, both sides
    // leave 3 context lines.
    FUZZ_CHECK(d.removed >= 0 && d.removed <= d.oldCount);
    FUZZ_CHECK(d.added >= 0 && d.added <= d.newCount);
    // Context lines count on both sides.
    FUZZ_CHECK(d.oldCount - d.removed == d.newCount - d.added);
}

void checkFile(const DiffFile& f, std::int64_t size)
{
    FUZZ_CHECK(0 <= f.sectionStart && f.sectionStart <= f.sectionEnd && f.sectionEnd <= size);
    std::int64_t added = 0;
    std::int64_t removed = 0;
    for (const HunkDigest& d : f.hunkDigests()) {
        checkDigest(d);
        added += d.added;
        removed += d.removed;
    }
    FUZZ_CHECK(f.added == added && f.removed == removed);
    // The fuzz targets scan with the digests kept.
    FUZZ_CHECK(f.hunkCount == f.hunkDigests().size());
    // The content digest is that of the complete hunks, in order.
    FUZZ_CHECK(f.contentDigest == contentDigestOf(f.hunkDigests()));
    const int verdicts = int(f.noTextChanges) + int(f.lineEndingOnly) + int(f.whitespaceOnly);
    FUZZ_CHECK(verdicts <= 1);
    if (f.binary || f.hunkDigests().isEmpty())
        FUZZ_CHECK(verdicts == 0);
    if (f.noTextChanges)
        FUZZ_CHECK(f.added == f.removed);
    // The display path follows the paths; an "Only in" entry is named by
    // its path under its folder, or by its sentence when it names none.
    if (f.note().startsWith(QLatin1String("Only in ")) && f.status == FileStatus::Unknown) {
        FUZZ_CHECK(f.oldPath() == f.displayPath());
        FUZZ_CHECK(f.hunkDigests().isEmpty() && f.added == 0 && f.removed == 0);
    } else if (f.status == FileStatus::Unknown && f.note() == QLatin1String(kBase64Damaged)) {
        // Damage in an encoded part that no open file could carry.
        FUZZ_CHECK(f.displayPath() == f.note() && f.hunkDigests().isEmpty() && f.added == 0 && f.removed == 0);
    } else if (f.status == FileStatus::Unknown) {
        // A section whose header named no paths.
        FUZZ_CHECK(f.oldPath().isEmpty() && f.newPath().isEmpty());
    }
    const QString& mode = f.newMode.isEmpty() ? f.oldMode : f.newMode;
    if (!mode.isEmpty())
        FUZZ_CHECK(f.symlink == (mode == QLatin1String("120000")));
}

}  // namespace

void checkScan(const ScanOutcome& o, std::int64_t size)
{
    if (o.cancelled)
        return;
    FUZZ_CHECK(o.modifiedMs == 0 && !o.stamp.known);  // only the scan job sets them
    if (o.failed)
        FUZZ_CHECK_MSG(isScanSentence(o.message), qPrintable(o.message));
    else
        FUZZ_CHECK(o.message.isEmpty() && !o.files.isEmpty() && o.patchSize == size);
    FUZZ_CHECK(o.patchSize == 0 || o.patchSize == size);
    if (size <= 0 || o.message == QLatin1String("UTF-16 encoded patches are not supported"))
        FUZZ_CHECK(o.files.isEmpty() && o.commits.isEmpty());

    // Sections follow one another: in the patch, and inside an encoded
    // part in its decoded bytes, the part's raw text after what came before.
    std::int64_t previousEnd = 0;
    std::int64_t partStart = -1;
    std::int64_t previousInPart = 0;
    for (qsizetype i = 0; i < o.files.size(); ++i) {
        const DiffFile& f = o.files[i];
        checkFile(f, size);
        const MimePart& part = f.mimePart();
        if (part.isEncoded()) {
            FUZZ_CHECK(0 <= part.rawStart && part.rawStart <= part.rawEnd && part.rawEnd <= size);
            FUZZ_CHECK(f.sectionEnd <= part.rawEnd - part.rawStart + 1);
            if (part.rawStart != partStart) {
                FUZZ_CHECK_MSG(part.rawStart >= previousEnd, qPrintable(QStringLiteral("file %1").arg(i)));
                partStart = part.rawStart;
                previousInPart = 0;
            }
            FUZZ_CHECK_MSG(f.sectionStart >= previousInPart, qPrintable(QStringLiteral("file %1").arg(i)));
            previousInPart = f.sectionEnd;
            previousEnd = part.rawEnd;
        } else {
            FUZZ_CHECK_MSG(f.sectionStart >= previousEnd, qPrintable(QStringLiteral("file %1").arg(i)));
            previousEnd = f.sectionEnd;
            partStart = -1;
        }
        FUZZ_CHECK(f.commitIndex >= -1 && f.commitIndex < o.commits.size());
        if (f.commitIndex >= 0)
            FUZZ_CHECK(o.commits[f.commitIndex].fileIndices.contains(int(i)));
    }
    for (qsizetype c = 0; c < o.commits.size(); ++c) {
        const CommitInfo& commit = o.commits[c];
        std::int64_t added = 0;
        std::int64_t removed = 0;
        int previous = -1;
        for (const int index : commit.fileIndices) {
            FUZZ_CHECK(index > previous);  // ascending, no repeats
            previous = index;
            FUZZ_CHECK(index >= 0 && index < o.files.size());
            FUZZ_CHECK(o.files[index].commitIndex == c);
            added += o.files[index].added;
            removed += o.files[index].removed;
        }
        FUZZ_CHECK(commit.added == added && commit.removed == removed);
        // A message lies in the patch, within the limit, before its
        // mail's files; a cover letter keeps none.
        const CommitMessage& m = commit.message;
        if (m.start < 0) {
            FUZZ_CHECK(m.end < 0 && !m.cut);
        } else {
            FUZZ_CHECK(m.start <= m.end && m.end <= size && m.end - m.start <= kMaxCommitMessage);
            FUZZ_CHECK(!m.cut || m.end - m.start == kMaxCommitMessage);
        }
        // Offsets compare only within one space: the patch's bytes, or the
        // decoded bytes of one encoded part.
        if (!commit.fileIndices.isEmpty() && m.start >= 0) {
            const DiffFile& first = o.files[commit.fileIndices.first()];
            const bool messageDecoded = m.part.isEncoded();
            const bool fileDecoded = first.mimePart().isEncoded();
            if (messageDecoded == fileDecoded && (!fileDecoded || first.mimePart().rawStart == m.part.rawStart))
                FUZZ_CHECK(m.end <= first.sectionStart);
        }
        if (commit.coverLetter)
            FUZZ_CHECK(commit.fileIndices.isEmpty() && commit.sha.isEmpty());
    }
}

void checkSameOutcome(const ScanOutcome& a, const ScanOutcome& b)
{
    // An empty string means the outcomes agree; otherwise the text becomes the detail of the
    // failure report.
    const QString difference = test::outcomeDifference(a, b);
    FUZZ_CHECK_MSG(difference.isEmpty(), qPrintable(difference));
}

}  // namespace patch::fuzz
