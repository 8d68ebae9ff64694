#pragma once
// The header lines of a file section: the line that opens it, the "--- "/"+++ "
// pair and the extended lines git and Subversion write between them. Every
// operation takes the line without its trailing carriage return.

#include "scan/records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

namespace patch {

// The file being built by the scanner, with what only the scanner needs.
struct FileBuilder {
    DiffFile file;
    bool pathsKnown = false;
    bool hunkCompleted = false;     // a hunk of this file ended normally
    bool inPropertySection = false; // after a Subversion "Property changes on: " line
    bool refused = false;           // the file's format was refused
    bool gitSection = false;        // opened by a "diff --git " line
    bool bareIndex = false;         // opened by "Index: " and nothing read since but its rule line
    bool oldEpoch = false;          // the "--- " line carries the Unix epoch as its time stamp
    bool newEpoch = false;          // the "+++ " line does
    bool namedByLine = false;       // a producer's own line named the true paths (Breezy's "=== ", fossil's
                                    // "ADDED"): the "--- "/"+++ " pair does not rename them
    bool announced = false;         // opened by fossil's "ADDED"/"DELETED" line; its "Index: " line follows
    std::uint8_t binaryBlocks = 0;  // after "GIT binary patch": 1 + the "literal"/"delta" lines read; 0 before
    // Where the first components of the two trees of a folder comparison
    // go when a section first names both (the scan's outcome); null for
    // nowhere. A fresh file keeps it.
    ScanOutcome* trees = nullptr;
    std::int32_t addedSum = 0;
    std::int32_t removedSum = 0;
};

struct GitPaths {
    bool found = false;
    QString oldPath;
    QString newPath;
    bool prefixesRemoved = false;  // the split already took "a/" and "b/" off
    bool oldCut = false;           // the old path lost its "a/" to the split
    bool newCut = false;           // the new path lost its "b/"
};

// Replaces the builder with a fresh one starting at `offset`.
void startFile(FileBuilder& b, std::int64_t offset);
// Starts a fresh file at `offset` and takes paths from its opening line
// ("diff --git ", "Index: " or another "diff" command line).
void openFileHeader(FileBuilder& b, QByteArrayView line, std::int64_t offset);
// A "diff " line right after an "Index: " line and its rule belongs to the
// same file (Subversion's and CVS's layout): takes the paths from it, keeps
// the section's start and returns true. False when the line opens a new file.
bool continueIndexSection(FileBuilder& b, QByteArrayView line);
// A "Binary files X and Y differ" line of GNU diff, which no "diff" line
// precedes: starts a binary file of its own at `offset`.
void openBinaryFilesLine(FileBuilder& b, QByteArrayView line, std::int64_t offset);
bool isBinaryFilesLine(QByteArrayView line);
// Mercurial's "Binary file X has changed".
bool isChangedBinaryLine(QByteArrayView line);
// Assigns both paths, the display path and the status.
void setPaths(FileBuilder& b, QString oldPath, QString newPath, bool removePrefixes = true);
// Paths from a "--- " line and the "+++ " line after it.
void pathsFromPair(FileBuilder& b, QByteArrayView minusLine, QByteArrayView plusLine);
// Applies one extended header line; false when the line is none of them.
bool applyExtendedHeader(FileBuilder& b, QByteArrayView line);
// A side whose time stamp is the Unix epoch and whose range is empty in
// every hunk is missing: GNU diff -N's added and deleted files.
void applyMissingSide(FileBuilder& b, const std::vector<HunkDigest>& digests);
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
