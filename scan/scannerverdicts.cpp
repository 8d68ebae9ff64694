// The scanner's verdicts: a finished file's kind of change from its hunk
// digests, and the end of the patch.

#include "scan/contentdigest.h"
#include "scan/fileheader.h"
#include "scan/nonpatch.h"
#include "scan/pathstrip.h"
#include "scan/scannermachine.h"

#include <utility>
#include <vector>

namespace patch {

void Scanner::finishFile(std::int64_t end)
{
    FileBuilder& b = m_file;
    DiffFile& f = b.file;
    if (!b.pathsKnown && m_digests.empty()) {
        startFile(b, 0);
        return;
    }
    applyMissingSide(b, m_digests);
    applyKindRules(f);
    // A truncated file may have lost real changes with its dropped hunk, so
    // it gets no verdict about the kind of its changes.
    if (!f.binary && !f.truncated && !m_digests.empty()) {
        bool sameRaw = true;
        bool sameCr = true;
        bool sameSqueezed = true;
        for (const HunkDigest& d : m_digests) {
            sameRaw = sameRaw && d.rawOld == d.rawNew;
            sameCr = sameCr && d.crOld == d.crNew;
            sameSqueezed = sameSqueezed && d.squeezedOld == d.squeezedNew;
        }
        if (sameRaw)
            f.noTextChanges = true;
        else if (sameCr)
            f.lineEndingOnly = true;
        else if (sameSqueezed)
            f.whitespaceOnly = true;
    }
    f.hunkCount = static_cast<std::int32_t>(m_digests.size());
    f.contentDigest = contentDigestOf(m_digests);
    if (m_options.keepDigests)
        f.setHunkDigests(QList<HunkDigest>(m_digests.cbegin(), m_digests.cend()));
    m_digests.clear();
    f.added = b.addedSum;
    f.removed = b.removedSum;
    f.sectionEnd = static_cast<std::int32_t>(end);
    f.setDisplayPath(m_paths.keep(f.displayPath()));
    recordMimePart(f);
    linkToCommit(f);
    m_plainGitFiles += isPlainGit(f.pathForm);
    const bool refused = b.refused;
    m_out.files.append(std::move(f));
    if (!refused)
        ++m_acceptedFiles;
    startFile(b, 0);
}

void Scanner::endOfPatch()
{
    // A piece that ends before its cut line was cut short as well.
    if (m_reader->failed() || m_reader->position() != m_size || m_range.cut >= 0) {
        fail(kScanIncomplete);
        keepLinkedCommit();
        return;
    }
    endMime();
    if (m_state == State::HunkBody || m_state == State::PartHunkBody)
        m_file.file.truncated = true;
    finishFile(m_size);
    endMessage(m_size);
    flushCommit();
    // The last piece of several leaves the verdict to the merge, which has
    // the counts of all of them.
    if (!m_piece)
        concludeScan(m_out, m_size, tally());
}

void dropCoverLetterFiles(ScanOutcome& outcome)
{
    QList<CommitInfo>& commits = outcome.commits;
    const auto inCoverLetter = [&](const DiffFile& f) {
        return f.commitIndex >= 0 && f.commitIndex < commits.size() && commits.at(f.commitIndex).coverLetter;
    };
    bool any = false;
    for (const CommitInfo& c : commits)
        any = any || (c.coverLetter && !c.fileIndices.isEmpty());
    if (!any)
        return;
    std::vector<int> kept(outcome.files.size(), -1);
    QList<DiffFile> files;
    files.reserve(outcome.files.size());
    for (qsizetype i = 0; i < outcome.files.size(); ++i) {
        if (inCoverLetter(outcome.files.at(i)))
            continue;
        kept[i] = static_cast<int>(files.size());
        files.append(std::move(outcome.files[i]));
    }
    outcome.files = std::move(files);
    for (CommitInfo& c : commits) {
        if (c.coverLetter) {
            c.fileIndices.clear();
            c.added = c.removed = 0;
            continue;
        }
        for (int& index : c.fileIndices)
            index = kept[index];
    }
}

void concludeScan(ScanOutcome& outcome, std::int64_t size, const ScanTally& tally)
{
    dropCoverLetterFiles(outcome);
    if (outcome.files.isEmpty()) {
        outcome.failed = true;
        outcome.message = QString::fromLatin1(kNoDiffMessage);
        return;
    }
    outcome.patchSize = size;
    if (tally.headerLines > 0 && tally.completedHunks == 0) {
        outcome.failed = true;
        outcome.message = QString::fromLatin1(kNoHunkMessage);
    } else if (tally.acceptedFiles == 0 && !tally.firstRefusal.isEmpty()) {
        outcome.failed = true;
        outcome.message = tally.firstRefusal;
    }
}

}  // namespace patch
