#pragma once
// Lines of producers other than git and GNU diff's unified form that name a
// file by themselves: Breezy's "=== modified file 'x'" and its kin, fossil's
// "ADDED    x" and "DELETED  x", and GNU diff -q's "Files X and Y differ".
// Every operation takes the line without its trailing carriage return.

#include "scan/fileheader.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace patch {

enum class ForeignLine : std::uint8_t {
    None,
    Breezy,        // "=== added|modified|removed file 'x'", "=== renamed file 'a' => 'b'"
    FossilAdded,   // "ADDED    x"
    FossilDeleted, // "DELETED  x"
    FilesDiffer,   // "Files X and Y differ"
};

// Which of these lines `line` is; a switch on its first byte.
ForeignLine foreignLineKind(QByteArrayView line);
// Starts a fresh file at `offset` named by the line (of a kind other than
// None). Breezy's and fossil's lines name the true paths; the lines after
// a Breezy or fossil line belong to its file.
void openForeignLine(FileBuilder& b, ForeignLine kind, QByteArrayView line, std::int64_t offset);
// Fossil writes "Index: x" after its "ADDED    x" when it shows the added
// text too: that line goes on with the announced file. True when it did.
bool continueAnnouncedFile(FileBuilder& b, QByteArrayView line);

// The paths of "Only in DIR: NAME": DIR and NAME, decoded; false when the
// line has no ": " after its directory.
bool onlyInParts(const QString& sentence, QString& dir, QString& name);

}  // namespace patch
