#pragma once
// The hunk digests by their definition, for comparing with the scan's: a
// walk of a section by the hunk rules that hands every hunk line's text to
// a fold, the fold of each tier's text built in full with the line hash,
// and the same tiers with the byte-serial FNV-1a the digests once used, so
// that the verdicts of both hashes can be compared line by line.

#include "scan/hunkfold.h"
#include "scan/records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace patch::test {

// How many hunk lines of each shape (scan/hunkfold.h) a walk met.
struct ShapeCounts {
    int plain = 0;
    int indented = 0;
    int irregular = 0;
};

// The shape of a text without its carriage return by its definition: what
// squeezing does to it.
LineShape shapeByDefinition(const QByteArray& bare);

// Folds one hunk line's text (after its sign, a carriage return kept) into
// a digest's sides.
using TextFold = std::function<void(HunkDigest&, const QByteArray& text, bool oldSide, bool newSide)>;

// The complete hunks of one file section by the hunk rules, each line folded
// by `fold`: a header opens a hunk, lines are taken while both sides have
// room, a hunk cut short is dropped and its line looked at again.
QList<HunkDigest> walkHunks(QByteArrayView section, const TextFold& fold, ShapeCounts* shapes = nullptr);

// The bytes of a file's section as the scan read them: decoded from its mail
// part, without colours in a coloured patch.
QByteArray sectionAsRead(const QByteArray& patch, const ScanOutcome& outcome, const DiffFile& file);

// Each tier's text built in full and hashed with the line hash.
void foldByDefinition(HunkDigest& d, const QByteArray& text, bool oldSide, bool newSide);

// The same tiers hashed with 64-bit FNV-1a, a byte a step, as the digests
// were made before the line hash.
std::uint64_t fnv1aReference(const char* data, std::size_t size);
void foldByFnv(HunkDigest& d, const QByteArray& text, bool oldSide, bool newSide);

// What the two hashes make of one patch: whether they tell the same texts
// apart, the same hunks and the same files.
struct VerdictComparison {
    qint64 lines = 0;          // hunk lines compared
    qint64 texts = 0;          // distinct texts of every tier
    qint64 hunks = 0;
    qint64 equalSides = 0;     // hunk sides equal under a tier (each tier of each hunk counted)
    qint64 files = 0;          // files with a verdict compared
    qint64 verdictFiles = 0;   // of them, files the verdicts call unchanged, line endings or whitespace only
    qint64 lineMismatches = 0; // texts one hash tells apart and the other not
    qint64 hunkMismatches = 0; // hunk sides equal under one hash and not the other, in a tier
    qint64 fileMismatches = 0; // files whose scanned verdict differs from the FNV-1a digests'
    qint64 unwalked = 0;       // files the plain walk reads otherwise than the scan (other hunks), not compared
    QStringList firstProblems; // up to ten, for the message

    bool same() const { return lineMismatches == 0 && hunkMismatches == 0 && fileMismatches == 0; }
};

// Scans nothing itself: compares the digests `outcome` holds (scanned with
// the digests kept) with the FNV-1a digests of the same sections, and every
// hunk line's texts under both hashes.
VerdictComparison compareVerdicts(const QByteArray& patch, const ScanOutcome& outcome);

// Fails the running test (at `file`, `line`) when the verdicts of `outcome`
// differ from the FNV-1a digests'; every fixture scanned through scanBytes
// and scanFile passes here.
void expectSameVerdicts(const QByteArray& patch, const ScanOutcome& outcome, const char* file, int line);

// A patch made by git of whitespace edits over files full of indentation by
// spaces, tabs and form feeds, carriage returns (one and two) and blanks at
// line ends; empty when git fails.
QByteArray whitespaceHeavyPatch();

}  // namespace patch::test
