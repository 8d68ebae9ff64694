#pragma once
// The scan of one piece of a patch and the verdict at its end, for scan/
// and its tests only: the scanner (scan/scannermachine.h) scans pieces and
// the scan on several threads (scan/parallelscan.cpp) merges them.

#include "scan/records.h"
#include "scan/scanner.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>

class QIODevice;

namespace patch {

// The scan of one piece of a patch, for the scan on several threads
// (scan/parallelscan.h). A piece after the first begins at a cut line, where
// the scan is in a known state whatever came before (scan/piececut.h); a
// piece before the last ends after applying the rules to the next piece's
// cut line, so that the line closes the piece's open file by the scanner's
// own rules.
struct PieceRange {
    std::int64_t begin = 0;  // the first piece begins at 0 and makes the start checks
    std::int64_t cut = -1;   // the next piece's first line; -1 for the last piece
    bool coloured = false;   // a later piece's lines are stripped of colours (scan/ansistrip.h)
};

// The scanner's state after one line, as far as the next line can tell.
// Two scans that reach a cut line in equal edges go on identically.
struct ScanEdge {
    bool seen = false;  // the line was reached and its rules applied
    int state = 0;
    std::int64_t sectionStart = 0;
    bool pathsKnown = false;
    bool hunkCompleted = false;
    bool inPropertySection = false;
    bool refused = false;
    std::size_t digests = 0;       // complete hunks of the open file
    std::int64_t commitLine = -1;  // the separator that began the open commit; -1: none open
};

// The counts behind the end-of-patch verdict.
struct ScanTally {
    std::int32_t headerLines = 0;
    std::int32_t completedHunks = 0;
    std::int32_t acceptedFiles = 0;
    QString firstRefusal;
    // Files of "diff --git" sections whose "a/" and "b/" the scan took off:
    // when every file is one, the decision on prefixes has nothing to do.
    std::int32_t plainGitFiles = 0;
};

struct ScanPiece {
    // Files and commits with indexes local to the piece. A piece that
    // stopped (failed or cancelled) ends the scan there.
    ScanOutcome outcome;
    ScanTally tally;
    bool beganCommit = false;  // a mailbox separator began a commit, the cut line's included
    bool firstCommitIsLog = false;  // the first commit it began is a log's, not a mail's
    std::int64_t firstCommitLine = -1;  // the separator of the first commit it began
    std::int64_t firstSignature = -1;   // a "-- " line after a file, before any separator
    bool commitOpen = false;   // the commit open after the cut line
    bool openCommitIsMail = false;  // ... and it is a mail's
    bool needsOneThread = false;  // a MIME mail was met; the piece stopped there
    CommitInfo openCommit;
    ScanEdge atStart;  // after the first line (pieces after the first)
    ScanEdge atCut;    // after the cut line (pieces before the last)
};

// `device` is positioned at `range.begin`. The last piece ends with the end
// of the input but without the verdict, which concludeScan gives.
ScanPiece scanPiece(QIODevice* device, std::int64_t size, PieceRange range, const std::atomic<bool>* cancelFlag,
                    ScanOptions options = {});

// The diffs a cover letter holds (an interdiff, a diff quoted in its text)
// are part of its message: none of them is a file of the series. The scan
// reads them as files, as it reads every diff line, so that a cut line
// means the same inside a cover letter as anywhere; here they go, from a
// whole outcome, also one that failed. Files after them move up.
void dropCoverLetterFiles(ScanOutcome& outcome);

// The end-of-patch verdict on the recorded files: no file, no readable hunk,
// or nothing but refusals fails the outcome; otherwise it gets its size.
// Cover letters' files are dropped first.
void concludeScan(ScanOutcome& outcome, std::int64_t size, const ScanTally& tally);

}  // namespace patch
