#pragma once
// Viewed marks against a scanned patch: which of its files the store's
// marks name, the mark a toggle makes, and the step to the next file not
// viewed. Pure functions of plain values.

#include "marks/viewedstore.h"
#include "scan/records.h"

#include <QList>

#include <vector>

namespace patch {

// One entry per file of `outcome`: non-zero when `marks` hold a viewed mark
// of its display path and its content digest made by the outcome's digest
// rules. A mark of another version, path or digest is not a match, so a
// file whose change is different loses its mark while one moved to other
// line numbers keeps it. All zero without marks.
std::vector<char> viewedFiles(const PatchMarks* marks, const ScanOutcome& outcome);
// One entry per file of `outcome`: non-zero when one of `marks` names it
// (its display path, digest and digest rules), viewed or not.
std::vector<char> filesNamed(const std::vector<ViewedMark>& marks, const ScanOutcome& outcome);

// The mark that viewing (or not) `file` of `outcome` at `time` makes.
ViewedMark markOf(const DiffFile& file, const ScanOutcome& outcome, bool viewed, qint64 time);

// The first file of `kept` (the files the tree shows, in its order) after
// `current` that is not viewed, going round to the start; -1 when every
// other one is viewed. A `current` not in `kept` starts from the first.
int nextUnviewedFile(const QList<int>& kept, int current, const std::vector<char>& viewed);

// How many files of `kept` are viewed.
int viewedAmong(const QList<int>& kept, const std::vector<char>& viewed);

}  // namespace patch
