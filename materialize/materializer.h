#pragma once
// Turns one file section of a patch into numbered rows grouped in hunks,
// with inline highlights for paired lines, and checks the scan's verdicts
// against the real lines.

#include "materialize/filerows.h"

#include <QString>

#include <atomic>
#include <cstdint>

class QIODevice;

namespace patch {

struct MaterializeResult {
    bool ok = false;
    bool cancelled = false;
    QString message;
    // The content digest of the lines the walk read (scan/contentdigest.h),
    // when it read every hunk of the section: `digested` is false when the
    // walk stopped early (a failure, a file too large to render inline).
    bool digested = false;
    std::uint64_t contentDigest = 0;
};

// `device` is open, seekable and positioned at the section's first byte;
// `length` is the section's size (negative counts as 0). `file` receives rows,
// hunks, encoding, flags and widths; `cancelFlag` may be null. The lines of
// a `coloured` patch (the scan's verdict) are read without their colour
// sequences, as the scan read them.
MaterializeResult materializeFile(QIODevice* device, std::int64_t length, FileRows* file,
                                  const std::atomic<bool>* cancelFlag, bool coloured = false);
// The same in a known encoding, a charset the mail part declares
// (scan/encoding.h names the ones decoded): nothing is detected, and
// `encoding` is the file's encoding.
MaterializeResult materializeFileIn(QIODevice* device, std::int64_t length, const QString& encoding, FileRows* file,
                                    const std::atomic<bool>* cancelFlag, bool coloured = false);

}  // namespace patch
