#pragma once
// Reading a file section back after the scan: the patch is reopened, checked
// to be the one that was scanned (the same device and inode, size,
// modification and change times: platform/filestamp.h) and positioned at the
// section's first byte. The rows job and copying a section both start here;
// each words the outcome its own way, and each asks unchangedSinceOpened
// once it has read what it takes, and compares the content digest of the
// lines it read with the scan's (scan/contentdigest.h).
//
// A section inside an encoded mail part is read through the part's decoder
// (scan/partdevice.h): the device handed out then reads the part's decoded
// bytes, positioned at the section's first decoded byte, and the section's
// start and end are offsets in them.

#include "platform/filestamp.h"
#include "scan/partdevice.h"
#include "scan/records.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

namespace patch {

enum class SectionOpen : std::uint8_t {
    Opened,      // the section's device is open at the section's first byte
    Unopenable,  // the patch could not be opened
    Changed,     // it is not the patch that was scanned
    Unseekable,  // the section's first byte could not be reached
};

// Where a section lies: its start (in the patch, or in the decoded part)
// and the part, empty for a plain patch.
struct SectionPlace {
    std::int64_t start = 0;
    MimePart part;
};

SectionPlace sectionPlaceOf(const DiffFile& file);

// The opened section: the patch, and the decoder over it when the section
// lies in an encoded part.
struct OpenedSection {
    QFile file;
    std::unique_ptr<DecodedPartDevice> decoded;
    platform::FileStamp stamp;  // the patch as it was opened

    QIODevice* device() { return decoded ? static_cast<QIODevice*>(decoded.get()) : &file; }
    // Nothing wrote to the patch since it was opened: what was read from it
    // since is the scanned bytes.
    bool unchangedSinceOpened() const { return platform::stampOf(file).sameAs(stamp); }
};

// `scanned` is the patch as the scan job opened it (ScanOutcome::stamp).
SectionOpen openSection(const QString& patchPath, const platform::FileStamp& scanned, const SectionPlace& place,
                        OpenedSection& opened);

}  // namespace patch
