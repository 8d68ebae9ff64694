#pragma once
// The header lines of a file section: the line that opens it, the "--- "/"+++ "
// pair and the extended lines git and Subversion write between them. Every
// operation takes the line without its trailing carriage return.

#include "scan/records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace patch {

// The file being built by the scanner, with what only the scanner needs.
struct FileBuilder {
    DiffFile file;
    bool pathsKnown = false;
    bool hunkCompleted = false;     // a hunk of this file ended normally
    bool inPropertySection = false; // after a Subversion "Property changes on: " line
    bool refused = false;           // the file's format was refused
    std::int32_t addedSum = 0;
    std::int32_t removedSum = 0;
};

struct GitPaths {
    bool found = false;
    QString oldPath;
    QString newPath;
    bool prefixesRemoved = false;  // the split already took "a/" and "b/" off
};

// Replaces the builder with a fresh one starting at `offset`.
void startFile(FileBuilder& b, std::int64_t offset);
// Starts a fresh file at `offset` and takes paths from its opening line
// ("diff --git ", "Index: " or another "diff" command line).
void openFileHeader(FileBuilder& b, QByteArrayView line, std::int64_t offset);
// Assigns both paths, the display path and the status.
void setPaths(FileBuilder& b, QString oldPath, QString newPath, bool removePrefixes = true);
// Paths from a "--- " line and the "+++ " line after it.
void pathsFromPair(FileBuilder& b, QByteArrayView minusLine, QByteArrayView plusLine);
// Applies one extended header line; false when the line is none of them.
bool applyExtendedHeader(FileBuilder& b, QByteArrayView line);
// The kind rules applied when a file is recorded: display path, symbolic
// link from the modes, and a file-type change.
void applyKindRules(DiffFile& file);

GitPaths parseGitPaths(QByteArrayView afterDiffGit);
QString pathFromPairLine(QByteArrayView line);
QString pathAfterTwoWords(QByteArrayView line);
QString pathToken(QByteArrayView bytes);
// C-style unquoting as git writes quoted paths.
QByteArray unquoteC(QByteArrayView bytes);

}  // namespace patch
