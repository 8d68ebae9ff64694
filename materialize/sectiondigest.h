#pragma once
// The content digest (scan/contentdigest.h) of a section's bytes read back
// whole, for a reader that builds no rows (the copy of a file section). The
// hunks are walked by the rules the rows are built by (materializer.h): a
// section those rules refuse (a header that does not read, a hunk that
// does not fill its counts or overlaps the one before, change lines after
// the hunks outside a property block) has no digest to compare, as it has
// no rows; one they accept has the digest its rows fold to, which is the
// scan's for the scanned lines.

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace patch {

// `section`: the section's bytes as the scan read them (decoded from their
// mail part, without colour sequences).
std::optional<std::uint64_t> sectionContentDigest(QByteArrayView section);

}  // namespace patch
