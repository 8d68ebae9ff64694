#pragma once
// The content digest (scan/contentdigest.h) of a section's bytes read back
// whole, for a reader that builds no rows (the copy of a file section): its
// hunks are taken as the scan takes them. A header opens a hunk when it
// reads and its ranges fit 32 bits; a line that does not fit the hunk drops
// what was read of it and is looked at again as a line between hunks; a hunk
// the section ends in is dropped. For a section the scan read as hunks and
// nothing else (not refused, not truncated) the result is the scan's digest
// exactly when the lines are the scanned ones.

#include <QByteArrayView>

#include <cstdint>

namespace patch {

// `section`: the section's bytes as the scan read them (decoded from their
// mail part, without colour sequences).
std::uint64_t sectionContentDigest(QByteArrayView section);

}  // namespace patch
