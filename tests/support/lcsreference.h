#pragma once
// The inline comparison written from its rules alone, for the tests that hold
// the fast forms to it: the whole (n + 1) x (m + 1) table and its walk back,
// spans from the tokens it did not keep, and lines of this project's own
// sources as text shaped like real code.

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace patch::test {

using Spans = QList<std::pair<std::int32_t, std::int32_t>>;

struct TableKept {
    std::size_t common = 0;
    std::vector<bool> a, b;
};

// The table rule: fill by the recurrence, walk back from (n, m); on equal
// tokens go diagonally, else left when the cell above is smaller than the
// cell to the left, else up.
template <typename T>
TableKept tableLcs(const std::vector<T>& a, const std::vector<T>& b)
{
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> t(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j)
            t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    TableKept k;
    k.common = static_cast<std::size_t>(t[n][m]);
    k.a.assign(n, false);
    k.b.assign(m, false);
    std::size_t i = n, j = m;
    while (i > 0 && j > 0) {
        if (a[i - 1] == b[j - 1]) {
            k.a[i - 1] = k.b[j - 1] = true;
            --i;
            --j;
        } else if (t[i - 1][j] < t[i][j - 1]) {
            --j;
        } else {
            --i;
        }
    }
    return k;
}

// Runs of tokens that were not kept, merged across at most two kept tokens.
// A token has `start` and `length`.
template <typename Token>
Spans plainSpans(const std::vector<Token>& tokens, const std::vector<bool>& kept)
{
    struct Raw {
        int start, end, first, last;
    };
    std::vector<Raw> raw;
    for (int t = 0; t < static_cast<int>(tokens.size()); ++t) {
        if (kept[t])
            continue;
        const int start = tokens[t].start, end = start + tokens[t].length;
        if (!raw.empty() && raw.back().end == start) {
            raw.back().end = end;
            raw.back().last = t + 1;
        } else {
            raw.push_back({start, end, t, t + 1});
        }
    }
    Spans spans;
    for (std::size_t r = 0; r < raw.size(); ++r) {
        if (r > 0 && raw[r].first - raw[r - 1].last <= 2)
            spans.last().second = raw[r].end;
        else
            spans.append({raw[r].start, raw[r].end});
    }
    return spans;
}

// A token as a range of its text, in UTF-16 units.
struct PlainToken {
    int start, length;
};
// Cuts a text into tokens that together give it back.
using PlainTokenizer = std::function<std::vector<PlainToken>(const QString&)>;

// The whole comparison of one pair by the table, with the inline diff's
// gates, on the tokens `tokenize` cuts: the equal tokens that end both
// lines, then those that open what is left, are kept; the limits on
// characters and tokens are those of the tokens between, how alike the
// sides are is a matter of the whole lines. Equal tokens are numbered
// through a map, with no hashes. `cells` is the size of the table of the
// tokens between, 0 when a gate stopped it. Spans are widened to the
// grapheme clusters they touch.
void plainCompare(const QString& removed, const QString& added, const PlainTokenizer& tokenize, Spans& removedSpans,
                  Spans& addedSpans, std::uint64_t& cells);

// The non-blank lines of this project's sources, sorted (so neighbours are
// alike, and the order does not depend on the file system).
QStringList sourceLines();

}  // namespace patch::test
