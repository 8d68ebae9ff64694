#pragma once
// Word-level highlights inside a removed line and the added line that
// replaced it: the tokens outside their longest common subsequence.

#include "materialize/limits.h"
#include "scan/records.h"

#include <cstdint>
#include <vector>

namespace patch {

// The comparison work one file may spend, and the table it reuses.
struct InlineBudget {
    std::uint64_t remainingCells = kInlineFileCells;
    std::vector<std::uint16_t> table;
};

// Fills the inlineSpans of both rows, or leaves both empty. A null budget
// stands for a fresh one used for this pair alone.
void compareRowPair(DiffRow& removedRow, DiffRow& addedRow, InlineBudget* budget);

}  // namespace patch
