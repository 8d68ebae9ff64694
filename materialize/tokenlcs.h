#pragma once
// The longest common subsequence of two token sequences, computed a machine
// word of columns at a time.
//
// Each row of the classic table differs from one column to the next by 0
// or 1, so a row is kept as one bit per column: set where the column adds
// nothing. A cell's value is its column number minus the set bits before it,
// and a whole row follows from the row above with one addition per word.
// The walk back reads cells this way and keeps the tokens a walk over the
// full table would keep: diagonally on equal tokens, left when the cell
// above is smaller than the cell to the left, up otherwise.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace patch {

// One flag per token, set for the tokens of the common subsequence.
using KeptTokens = std::vector<std::uint8_t>;

class TokenLcs {
public:
    // Tokens are numbers: `b` holds numbers below `distinct`, `a` the same
    // numbers or -1 for a token that `b` lacks. Returns the length of the
    // common subsequence; the rows stay for walkBack.
    std::size_t fill(const std::vector<int>& a, const std::vector<int>& b, int distinct);
    std::size_t fill(const int* a, std::size_t n, const int* b, std::size_t m, int distinct);

    // Marks the tokens of the common subsequence; `a` and `b` as given to
    // the last fill.
    void walkBack(const std::vector<int>& a, const std::vector<int>& b, KeptTokens& keptA, KeptTokens& keptB) const;
    // The same into room for n and m flags.
    void walkBack(const int* a, std::size_t n, const int* b, std::size_t m, std::uint8_t* keptA,
                  std::uint8_t* keptB) const;

private:
    const std::uint64_t* rowAt(std::size_t i) const { return m_rows.data() + i * m_words; }
    std::size_t fillOneWord(const int* a, std::size_t n, const int* b, std::size_t m, int distinct);

    std::size_t m_words = 0;             // words per row
    std::vector<std::uint64_t> m_rows;   // rows 0..n of the table, m_words each
    std::vector<std::uint64_t> m_masks;  // per token number: the columns of b holding it
};

}  // namespace patch
