#pragma once
// What a materialized file, its visible rows and the row model must satisfy.

#include "materialize/displayrows.h"
#include "materialize/materializer.h"
#include "scan/records.h"

#include <QSet>

#include <cstdint>

namespace patch::fuzz {

class Rng;

// The result of materializing `scanned`'s section into the fresh record `m`.
// When both the scan and the materialization accepted the file completely,
// their hunks, counts and verdicts must agree.
void checkMaterialized(const DiffFile& scanned, const FileRows& m, const MaterializeResult& result);

// Two materializations of the same section (read in different pieces) agree.
void checkSameMaterialized(const FileRows& a, const MaterializeResult& ra, const FileRows& b,
                           const MaterializeResult& rb);

// The visible rows built for `file`: every row of every hunk appears exactly
// once, shown or inside a fold, in order, with folds only over context.
void checkDisplayRows(const FileRows& file, const ViewOptions& options, const QSet<std::uint64_t>& expanded,
                      const QList<DisplayRow>& rows);

// Fold keys of runs in `file` and some that name nothing.
QSet<std::uint64_t> randomFoldKeys(const FileRows& file, Rng& rng);

// The row model over `file`: anchors of every row lead back to it, and the
// expand and collapse operations keep the rows consistent.
void checkRowModel(const FileRows& file, const ViewOptions& options, const QSet<std::uint64_t>& expanded, Rng& rng);

}  // namespace patch::fuzz
