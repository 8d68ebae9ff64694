#include "materialize/tokenlcs.h"

#include <algorithm>

namespace patch {

namespace {

// Without a hardware instruction selected at build time the compiler's
// builtin is a library call; this is a handful of inline operations.
inline int ones(std::uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// The cell in column j of a row: j minus the columns before it that add
// nothing.
inline int cell(const std::uint64_t* row, std::size_t j)
{
    int unchanged = 0;
    for (std::size_t w = 0; w < j / 64; ++w)
        unchanged += ones(row[w]);
    if (j % 64 != 0)
        unchanged += ones(row[j / 64] & ((std::uint64_t(1) << (j % 64)) - 1));
    return static_cast<int>(j) - unchanged;
}

// The cell in column j + 1 of a row minus the cell in column j.
inline int gain(const std::uint64_t* row, std::size_t j)
{
    return static_cast<int>(~row[j / 64] >> (j % 64) & 1);
}

}  // namespace

std::size_t TokenLcs::fill(const std::vector<int>& a, const std::vector<int>& b, int distinct)
{
    return fill(a.data(), a.size(), b.data(), b.size(), distinct);
}

std::size_t TokenLcs::fill(const int* a, std::size_t n, const int* b, std::size_t m, int distinct)
{
    const std::size_t words = (m + 63) / 64;
    m_words = words;
    if (m_rows.size() < (n + 1) * words)
        m_rows.resize((n + 1) * words);
    if (words == 1)
        return fillOneWord(a, n, b, m, distinct);

    m_masks.assign(static_cast<std::size_t>(distinct) * words, 0);
    for (std::size_t j = 0; j < m; ++j)
        m_masks[static_cast<std::size_t>(b[j]) * words + j / 64] |= std::uint64_t(1) << (j % 64);

    // Row 0 is all zero cells: every column adds nothing. The bits beyond
    // column m stay set, so they never count and never carry into a column.
    std::fill(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(words), ~std::uint64_t(0));
    for (std::size_t i = 1; i <= n; ++i) {
        const std::uint64_t* above = m_rows.data() + (i - 1) * words;
        std::uint64_t* row = m_rows.data() + i * words;
        if (a[i - 1] < 0) {
            std::copy(above, above + words, row);
            continue;
        }
        // In each run of columns that add nothing in the row above, the
        // first match takes over the gain of the column that ends the run:
        // adding the match bit carries through the run into that column's
        // clear bit, and the or puts back the run's other set bits.
        const std::uint64_t* match = m_masks.data() + static_cast<std::size_t>(a[i - 1]) * words;
        std::uint64_t carry = 0;
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t v = above[w];
            const std::uint64_t u = v & match[w];
            std::uint64_t sum = v + u;
            const std::uint64_t over = sum < v ? 1 : 0;
            sum += carry;
            carry = over | (sum < carry ? 1 : 0);
            row[w] = sum | (v & ~match[w]);
        }
    }
    return static_cast<std::size_t>(cell(rowAt(n), m));
}

// The same rule for a b of at most 64 tokens, where a row is one word and
// no carry passes between words.
std::size_t TokenLcs::fillOneWord(const int* a, std::size_t n, const int* b, std::size_t m, int distinct)
{
    if (m_masks.size() < static_cast<std::size_t>(distinct))
        m_masks.resize(static_cast<std::size_t>(distinct));
    std::uint64_t* masks = m_masks.data();
    std::fill(masks, masks + distinct, std::uint64_t(0));
    for (std::size_t j = 0; j < m; ++j)
        masks[b[j]] |= std::uint64_t(1) << j;
    std::uint64_t* rows = m_rows.data();
    std::uint64_t v = ~std::uint64_t(0);
    rows[0] = v;
    for (std::size_t i = 1; i <= n; ++i) {
        if (a[i - 1] >= 0) {
            const std::uint64_t match = masks[a[i - 1]];
            v = (v + (v & match)) | (v & ~match);
        }
        rows[i] = v;
    }
    return static_cast<std::size_t>(cell(rows + n, m));
}

void TokenLcs::walkBack(const std::vector<int>& a, const std::vector<int>& b, KeptTokens& keptA,
                        KeptTokens& keptB) const
{
    keptA.resize(a.size());
    keptB.resize(b.size());
    walkBack(a.data(), a.size(), b.data(), b.size(), keptA.data(), keptB.data());
}

void TokenLcs::walkBack(const int* a, std::size_t n, const int* b, std::size_t m, std::uint8_t* keptA,
                        std::uint8_t* keptB) const
{
    std::size_t i = n;
    std::size_t j = m;
    std::fill(keptA, keptA + n, std::uint8_t(0));
    std::fill(keptB, keptB + m, std::uint8_t(0));
    if (i == 0 || j == 0)
        return;
    // `here` is the cell at (i, j); equal tokens make it one more than the
    // cell diagonally above. The cell above is counted only where tokens
    // differ, and survives a step left: that step is taken only when the
    // cell to the left is one more than the cell above, so the cell to the
    // left equals `here` and the cell above-left equals the cell above.
    int here = cell(rowAt(i), j);
    int above = -1;  // not yet counted
    while (i > 0 && j > 0) {
        if (a[i - 1] == b[j - 1]) {
            keptA[i - 1] = 1;
            keptB[j - 1] = 1;
            --here;
            --i;
            --j;
            above = -1;
            continue;
        }
        if (above < 0)
            above = cell(rowAt(i - 1), j);
        if (above < here - gain(rowAt(i), j - 1)) {
            --j;
        } else {
            here = above;
            --i;
            above = -1;
        }
    }
}

}  // namespace patch
