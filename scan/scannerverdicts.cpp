// The scanner's verdicts: a finished file's kind of change from its hunk
// digests, and the end of the patch.

#include "scan/fileheader.h"
#include "scan/pathstrip.h"
#include "scan/scannermachine.h"

#include <utility>

namespace patch {

namespace {

constexpr char kNoDiff[] = "This file does not contain a unified diff";
constexpr char kNoHunk[] = "No hunk in this patch could be read";

}  // namespace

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
    if (m_options.keepDigests)
        f.setHunkDigests(QList<HunkDigest>(m_digests.cbegin(), m_digests.cend()));
    m_digests.clear();
    f.added = b.addedSum;
    f.removed = b.removedSum;
    f.sectionEnd = static_cast<std::int32_t>(end);
    f.setDisplayPath(m_paths.keep(f.displayPath()));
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
    if (m_state == State::HunkBody)
        m_file.file.truncated = true;
    finishFile(m_size);
    flushCommit();
    // The last piece of several leaves the verdict to the merge, which has
    // the counts of all of them.
    if (!m_piece)
        concludeScan(m_out, m_size, tally());
}

void concludeScan(ScanOutcome& outcome, std::int64_t size, const ScanTally& tally)
{
    if (outcome.files.isEmpty()) {
        outcome.failed = true;
        outcome.message = QString::fromLatin1(kNoDiff);
        return;
    }
    outcome.patchSize = size;
    if (tally.headerLines > 0 && tally.completedHunks == 0) {
        outcome.failed = true;
        outcome.message = QString::fromLatin1(kNoHunk);
    } else if (tally.acceptedFiles == 0 && !tally.firstRefusal.isEmpty()) {
        outcome.failed = true;
        outcome.message = tally.firstRefusal;
    }
}

}  // namespace patch
