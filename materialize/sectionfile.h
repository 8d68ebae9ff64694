#pragma once
// Reading a file section back after the scan: the patch is reopened, checked
// to be the one that was scanned (its size and modification time) and
// positioned at the section's first byte. The rows job and copying a section
// both start here; each words the outcome its own way.

#include <QFile>
#include <QString>

#include <cstdint>

namespace patch {

enum class SectionOpen : std::uint8_t {
    Opened,      // `file` is open at the section's first byte
    Unopenable,  // the patch could not be opened
    Changed,     // it is not the patch that was scanned
    Unseekable,  // the section's first byte could not be reached
};

SectionOpen openSection(const QString& patchPath, std::int64_t patchSize, std::int64_t patchModifiedMs,
                        std::int64_t sectionStart, QFile& file);

}  // namespace patch
