#pragma once
// The copy of one file's section of the patch: read again from the patch
// (the scan keeps none of it), at most the first 4 MB, decoded for the
// clipboard. Runs on the GUI thread at the user's request; reads no more
// than it copies.

#include <QString>

namespace patch {

struct DiffFile;
struct ScanOutcome;

struct SectionCopy {
    bool copied = false;
    QString text;     // what goes on the clipboard when copied
    QString message;  // the notice when copied, else why not (empty: nothing to say)
};

// `knownEncoding`: the encoding the file's rows were read in, or empty.
SectionCopy copyOfSection(const QString& patchPath, const ScanOutcome& outcome, const DiffFile& file,
                          const QString& knownEncoding);

}  // namespace patch
