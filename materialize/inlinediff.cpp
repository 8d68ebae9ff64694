#include "materialize/inlinediff.h"

#include <algorithm>

namespace patch {

namespace {

// Changed ranges of one side: runs of tokens outside the common subsequence,
// merged across gaps of at most two unchanged tokens. Only tokens `from` to
// `to` can be outside it: those before and after are the common opening and
// ending. A run ends where a kept token follows; `runEnd` is one past the
// last token of the latest run. Appended to the file's spans as the row's
// run of them.
void changedSpans(const Token* tokens, const std::uint8_t* kept, int from, int to, FileRows& file, DiffRow& row)
{
    QList<InlineSpan>& spans = file.spans;
    const qsizetype first = spans.size();
    int runEnd = 0;
    for (int t = from; t < to; ++t) {
        if (kept[t])
            continue;
        const int end = tokens[t].start + tokens[t].length;
        // A token right after its run extends it, and so does one after at
        // most two kept tokens: that run joins the previous span.
        if (spans.size() == first || t - runEnd > 2)
            spans.emplaceBack(tokens[t].start, end);
        else
            spans.last().second = end;
        runEnd = t + 1;
    }
    row.firstSpan = static_cast<std::int32_t>(first);
    row.spanCount = static_cast<std::uint16_t>(spans.size() - first);
}

// Tokens that end both sides alike: the walk back starts there and takes
// them diagonally, as it would on the full table, and the table of what is
// left before them holds the same cells. The tokens before them are
// numbered and compared on their own: a token of `a` found only in the
// suffix of `b` matches nothing there either way.
int commonSuffix(QStringView a, const Token* ta, int n, QStringView b, const Token* tb, int m)
{
    // Tokens end to end from the end of both: equal ones start as far from
    // the end on both sides, within the units both end with.
    const qsizetype units = commonEnding(a, b);
    int k = 0;
    const int most = std::min(n, m);
    while (k < most) {
        const qsizetype fromEnd = a.size() - ta[n - 1 - k].start;
        if (fromEnd > units || fromEnd != b.size() - tb[m - 1 - k].start)
            break;
        ++k;
    }
    return k;
}

// Whether `x` of `a` is among the `count` tokens `tokens` of `b`.
bool occursIn(QStringView a, const Token& x, QStringView b, const Token* tokens, int count)
{
    for (int t = 0; t < count; ++t)
        if (sameToken(a, x, b, tokens[t]))
            return true;
    return false;
}

// Tokens that open both sides alike, of the `restA` and `restB` before the
// common suffix; the first `shared` are known to be equal. The table of what
// follows them holds the cells of the full table less their number, so the
// walk back takes the same steps there; it reaches them at the last of them
// or beside it, and from there it moves straight to it and on diagonally as
// long as that token is nowhere in what follows on either side. Those are
// set aside, and kept, as the suffix is; a few shorter runs are tried when
// the last token recurs, and none when they all do.
int commonPrefix(QStringView a, const Token* ta, int restA, QStringView b, const Token* tb, int restB, int shared)
{
    int p = std::min({shared, restA, restB});
    while (p < restA && p < restB && sameToken(a, ta[p], b, tb[p]))
        ++p;
    constexpr int kTries = 4;
    for (int tries = 0; p > 0 && tries < kTries; ++tries, --p) {
        const Token& last = ta[p - 1];
        if (!occursIn(a, last, a, ta + p, restA - p) && !occursIn(a, last, b, tb + p, restB - p))
            return p;
    }
    return 0;
}

// The common subsequence where one side is the single token `x` (of `a`)
// and the other the `count` tokens `tokens` (of `b`): the walk back over the
// full table keeps `x` with the last of them that equals it, as the other
// steps all lead past the tokens that differ. Marks `keptX` and `kept` and
// returns how many tokens are kept on each side.
int singleTokenLcs(QStringView a, const Token& x, QStringView b, const Token* tokens, int count, std::uint8_t* keptX,
                   std::uint8_t* kept)
{
    // Flags are cleared as the search passes them: most sides are a token
    // or two, too few for a call to clear them.
    int t = count - 1;
    while (t >= 0 && !sameToken(a, x, b, tokens[t]))
        kept[t--] = 0;
    const int found = t >= 0 ? 1 : 0;
    *keptX = static_cast<std::uint8_t>(found);
    if (found) {
        kept[t] = 1;
        std::fill(kept, kept + t, std::uint8_t(0));
    }
    return found;
}

}  // namespace

void compareRowPair(FileRows& file, qsizetype removed, qsizetype added, InlineBudget* budget)
{
    // A budget of its own is a few kilobytes: made only when asked for, not
    // cleared on every pair of a file.
    if (!budget) {
        InlineBudget local;
        compareRowPair(file, removed, added, &local);
        return;
    }
    DiffRow& removedRow = file.rows[removed];
    DiffRow& addedRow = file.rows[added];
    removedRow.spanCount = 0;
    addedRow.spanCount = 0;
    const QString& a = removedRow.text;
    const QString& b = addedRow.text;
    if (a.size() > kInlineMaxChars || b.size() > kInlineMaxChars)
        return;
    // Every pair needs at least one cell: a spent budget stops here without
    // cutting the texts into tokens.
    if (budget->remainingCells == 0)
        return;

    Token* ta = budget->tokensA.data();
    Token* tb = budget->tokensB.data();
    const int n = tokenizeWords(a, kInlineMaxTokens, ta);
    int shared = 0;
    const int m = n < 0 ? -1 : tokenizeAgainst(b, a, ta, n, kInlineMaxTokens, tb, &shared);
    if (n <= 0 || m <= 0)
        return;
    if (2 * std::min(n, m) < std::max(n, m))
        return;
    const std::uint64_t cells = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(m);
    if (budget->remainingCells < cells) {
        budget->remainingCells = 0;
        return;
    }
    budget->remainingCells -= cells;

    const int suffix = commonSuffix(a, ta, n, b, tb, m);
    const int prefix = commonPrefix(a, ta, n - suffix, b, tb, m - suffix, shared);
    // What is left between them is numbered and compared.
    const Token* midTa = ta + prefix;
    const Token* midTb = tb + prefix;
    const int restA = n - suffix - prefix;
    const int restB = m - suffix - prefix;
    int* ia = budget->numbersA.data();
    int* ib = budget->numbersB.data();
    std::uint8_t* keptA = budget->keptA.data() + prefix;
    std::uint8_t* keptB = budget->keptB.data() + prefix;
    std::size_t common = static_cast<std::size_t>(suffix + prefix);
    // A single token on a side needs no table: most edits replace one word.
    const bool single = restA == 1 || restB == 1;
    if (restA == 1) {
        common += static_cast<std::size_t>(singleTokenLcs(a, midTa[0], b, midTb, restB, keptA, keptB));
    } else if (restB == 1) {
        common += static_cast<std::size_t>(singleTokenLcs(b, midTb[0], a, midTa, restA, keptB, keptA));
    } else if (restA > 0 && restB > 0) {
        const int distinct =
            budget->numbers.number(a, midTa, restA, b, midTb, restB, std::max(0, shared - prefix), ia, ib);
        common += budget->lcs.fill(ia, static_cast<std::size_t>(restA), ib, static_cast<std::size_t>(restB), distinct);
    }
    // Too little in common: the spans would not be shown, so skip the walk.
    if (2 * common < static_cast<std::size_t>(std::max(n, m)))
        return;
    if (!single)
        budget->lcs.walkBack(ia, static_cast<std::size_t>(restA), ib, static_cast<std::size_t>(restB), keptA, keptB);
    changedSpans(ta, budget->keptA.data(), prefix, prefix + restA, file, removedRow);
    changedSpans(tb, budget->keptB.data(), prefix, prefix + restB, file, addedRow);
}

}  // namespace patch
