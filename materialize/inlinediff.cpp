#include "materialize/inlinediff.h"

#include "materialize/commonends.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace patch {

namespace {

// A span that starts or ends inside a grapheme cluster (a letter and its
// combining marks, a syllable, an emoji sequence, Hangul jamo) is widened
// to the cluster's edges, so that no highlight splits what is drawn as one
// character; spans that come to touch are merged. The row's run must be the
// last of the file's spans. Between two units below U+0300 there is always
// a cluster edge (but inside CR LF, which a row's text never holds), so
// most edges are settled by the units beside them and most rows need no
// finder.
void snapToClusters(FileRows& file, DiffRow& row)
{
    const QString& text = row.text;
    const InlineSpan* first = file.spans.constData() + row.firstSpan;
    auto plainEdge = [&](int at) {
        return (at == 0 || text.at(at - 1).unicode() < 0x300) && (at == text.size() || text.at(at).unicode() < 0x300);
    };
    if (std::all_of(first, first + row.spanCount,
                    [&](const InlineSpan& s) { return plainEdge(s.first) && plainEdge(s.second); }))
        return;
    Q_ASSERT(row.firstSpan + row.spanCount == file.spans.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    auto snapped = [&](int at, bool forward) {
        if (plainEdge(at))
            return at;
        finder.setPosition(at);
        if (finder.isAtBoundary())
            return at;
        const qsizetype edge = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
        return edge < 0 ? at : static_cast<int>(edge);
    };
    InlineSpan* spans = file.spans.data() + row.firstSpan;
    int kept = 0;
    for (int i = 0; i < row.spanCount; ++i) {
        const InlineSpan span(snapped(spans[i].first, false), snapped(spans[i].second, true));
        if (kept > 0 && span.first <= spans[kept - 1].second)
            spans[kept - 1].second = std::max(spans[kept - 1].second, span.second);
        else
            spans[kept++] = span;
    }
    file.spans.resize(row.firstSpan + kept);
    row.spanCount = static_cast<std::uint16_t>(kept);
}

// Changed ranges of one side: runs of tokens outside the common subsequence,
// merged across gaps of at most two unchanged tokens. Only the `count`
// tokens of the middle can be outside it: the shared start and end are
// kept. Tokens are placed in the middle, which starts at `offset` of the
// row's text. A run ends where a kept token follows; `runEnd` is one past
// the last token of the latest run. Appended to the file's spans as the
// row's run of them.
void changedSpans(const Token* tokens, const std::uint8_t* kept, int count, int offset, FileRows& file,
                  DiffRow& row)
{
    QList<InlineSpan>& spans = file.spans;
    const qsizetype first = spans.size();
    int runEnd = 0;
    for (int t = 0; t < count; ++t) {
        if (kept[t])
            continue;
        const int start = offset + tokens[t].start;
        const int end = start + tokens[t].length;
        // A token right after its run extends it, and so does one after at
        // most two kept tokens: that run joins the previous span.
        if (spans.size() == first || t - runEnd > 2)
            spans.emplaceBack(start, end);
        else
            spans.last().second = end;
        runEnd = t + 1;
    }
    row.firstSpan = static_cast<std::int32_t>(first);
    row.spanCount = static_cast<std::uint16_t>(spans.size() - first);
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
    if (a.size() > kInlineMaxLineChars || b.size() > kInlineMaxLineChars)
        return;
    // Every pair needs at least one cell: a spent budget stops here without
    // reading the texts.
    if (budget->remainingCells == 0)
        return;

    // What both share at their ends is kept; the limits are those of what
    // lies between, the middle, whose tokens start at `ends.start`.
    const CommonEnds ends = commonEnds(a, b);
    const QStringView midA = QStringView(a).sliced(ends.start, a.size() - ends.start - ends.end);
    const QStringView midB = QStringView(b).sliced(ends.start, b.size() - ends.start - ends.end);
    if (midA.isEmpty() && midB.isEmpty())
        return;  // the same text
    if (midA.size() > kInlineMaxChars || midB.size() > kInlineMaxChars)
        return;
    Token* ta = budget->tokensA.data();
    Token* tb = budget->tokensB.data();
    const int restA = tokenizeWords(midA, kInlineMaxTokens, ta);
    const int restB = restA < 0 ? -1 : tokenizeWords(midB, kInlineMaxTokens, tb);
    if (restA < 0 || restB < 0)
        return;
    // How alike the lines are is a matter of the whole lines.
    const int shared = ends.startTokens + ends.endTokens;
    const int n = shared + restA;
    const int m = shared + restB;
    if (n <= 0 || m <= 0 || 2 * std::min(n, m) < std::max(n, m))
        return;
    const std::uint64_t cells = static_cast<std::uint64_t>(restA) * static_cast<std::uint64_t>(restB);
    if (budget->remainingCells < cells) {
        budget->remainingCells = 0;
        return;
    }
    budget->remainingCells -= cells;

    int* ia = budget->numbersA.data();
    int* ib = budget->numbersB.data();
    std::uint8_t* keptA = budget->keptA.data();
    std::uint8_t* keptB = budget->keptB.data();
    std::size_t common = static_cast<std::size_t>(shared);
    // A single token on a side needs no table: most edits replace one word.
    // A side with nothing left keeps nothing of the other.
    const bool walk = restA > 1 && restB > 1;
    if (restA == 0 || restB == 0) {
        std::fill(keptA, keptA + restA, std::uint8_t(0));
        std::fill(keptB, keptB + restB, std::uint8_t(0));
    } else if (restA == 1) {
        common += static_cast<std::size_t>(singleTokenLcs(midA, ta[0], midB, tb, restB, keptA, keptB));
    } else if (restB == 1) {
        common += static_cast<std::size_t>(singleTokenLcs(midB, tb[0], midA, ta, restA, keptB, keptA));
    } else {
        const int distinct = budget->numbers.number(midA, ta, restA, midB, tb, restB, 0, ia, ib);
        common += budget->lcs.fill(ia, static_cast<std::size_t>(restA), ib, static_cast<std::size_t>(restB), distinct);
    }
    // Too little in common: the spans would not be shown, so skip the walk.
    if (2 * common < static_cast<std::size_t>(std::max(n, m)))
        return;
    if (walk)
        budget->lcs.walkBack(ia, static_cast<std::size_t>(restA), ib, static_cast<std::size_t>(restB), keptA, keptB);
    changedSpans(ta, keptA, restA, ends.start, file, removedRow);
    snapToClusters(file, removedRow);
    changedSpans(tb, keptB, restB, ends.start, file, addedRow);
    snapToClusters(file, addedRow);
}

}  // namespace patch
