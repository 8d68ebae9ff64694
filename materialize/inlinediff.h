#pragma once
// Word-level highlights inside a removed line and the added line that
// replaced it: the tokens outside their longest common subsequence.

#include "materialize/limits.h"
#include "materialize/tokenlcs.h"
#include "materialize/filerows.h"

#include <cstdint>

namespace patch {

// The comparison work one file may spend, counted in cells of the n x m
// table, and the comparison storage it reuses from pair to pair.
struct InlineBudget {
    std::uint64_t remainingCells = kInlineFileCells;
    TokenLcs lcs;
};

// Fills the inlineSpans of both rows, or leaves both empty. A null budget
// stands for a fresh one used for this pair alone.
void compareRowPair(DiffRow& removedRow, DiffRow& addedRow, InlineBudget* budget);

}  // namespace patch
