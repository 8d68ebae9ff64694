#pragma once
// Word-level highlights inside a removed line and the added line that
// replaced it: the tokens outside their longest common subsequence.

#include "materialize/limits.h"
#include "materialize/tokenlcs.h"
#include "materialize/filerows.h"
#include "materialize/wordtokens.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace patch {

// The comparison work one file may spend, counted in cells of the n x m
// table, and the comparison storage it reuses from pair to pair.
struct InlineBudget {
    std::uint64_t remainingCells = kInlineFileCells;
    TokenLcs lcs;
    // Storage of one comparison, kept for the next, with room for the most
    // tokens a side may have.
    std::vector<Token> tokensA = std::vector<Token>(kInlineMaxTokens);
    std::vector<Token> tokensB = std::vector<Token>(kInlineMaxTokens);
    std::vector<int> numbersA = std::vector<int>(kInlineMaxTokens);
    std::vector<int> numbersB = std::vector<int>(kInlineMaxTokens);
    std::vector<std::uint8_t> keptA = std::vector<std::uint8_t>(kInlineMaxTokens);
    std::vector<std::uint8_t> keptB = std::vector<std::uint8_t>(kInlineMaxTokens);
    TokenNumbers numbers;
};

// Gives the rows `removed` and `added` of `file` their inline spans, appended
// to the file's spans, or none to both. A null budget stands for a fresh one
// used for this pair alone.
void compareRowPair(FileRows& file, qsizetype removed, qsizetype added, InlineBudget* budget);

}  // namespace patch
