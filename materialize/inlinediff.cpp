#include "materialize/inlinediff.h"

#include "materialize/wordtokens.h"
#include "scan/fnv.h"

#include <QStringView>

#include <algorithm>

namespace patch {

namespace {

// Tokens are short: a plain loop beats a call into the library.
bool sameText(QStringView x, QStringView y)
{
    if (x.size() != y.size())
        return false;
    const char16_t* p = x.utf16();
    const char16_t* q = y.utf16();
    for (qsizetype k = 0; k < x.size(); ++k)
        if (p[k] != q[k])
            return false;
    return true;
}

// Gives equal tokens equal numbers, so the table compares integers. Tokens
// of the removed side that the added side lacks get -1, which matches nothing.
// An open-addressed table with room for twice the most tokens a side may
// have; a stamp per slot spares clearing it between pairs.
class TokenNumbers {
public:
    // Returns how many distinct numbers there are, all of them in ib.
    int number(const QString& a, const std::vector<Token>& ta, const QString& b, const std::vector<Token>& tb,
               std::vector<int>& ia, std::vector<int>& ib)
    {
        if (++m_stamp == 0) {
            std::fill(m_stamps.begin(), m_stamps.end(), 0u);
            m_stamp = 1;
        }
        m_first.clear();
        ib.resize(tb.size());
        for (std::size_t j = 0; j < tb.size(); ++j) {
            const QStringView v(b.constData() + tb[j].start, tb[j].length);
            Slot& slot = find(v);
            if (m_stamps[&slot - m_slots.data()] != m_stamp) {
                m_stamps[&slot - m_slots.data()] = m_stamp;
                slot = {static_cast<int>(m_first.size())};
                m_first.push_back(v);
            }
            ib[j] = slot.id;
        }
        ia.resize(ta.size());
        for (std::size_t i = 0; i < ta.size(); ++i) {
            const QStringView v(a.constData() + ta[i].start, ta[i].length);
            const Slot& slot = find(v);
            ia[i] = m_stamps[&slot - m_slots.data()] == m_stamp ? slot.id : -1;
        }
        return static_cast<int>(m_first.size());
    }

private:
    struct Slot {
        int id = 0;
    };
    static constexpr std::size_t kSlots = 1024;  // a power of two above 2 x 400

    Slot& find(QStringView v)
    {
        std::size_t h = kFnvBasis;
        for (const QChar c : v)
            h = (h ^ c.unicode()) * kFnvPrime;
        for (std::size_t i = h & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            if (m_stamps[i] != m_stamp || sameText(m_first[m_slots[i].id], v))
                return m_slots[i];
        }
    }

    std::vector<Slot> m_slots = std::vector<Slot>(kSlots);
    std::vector<std::uint32_t> m_stamps = std::vector<std::uint32_t>(kSlots, 0u);
    std::uint32_t m_stamp = 0;
    std::vector<QStringView> m_first;  // each id's token
};

// Changed ranges of one side: runs of tokens outside the common subsequence,
// merged across gaps of at most two unchanged tokens. A run ends where a
// kept token follows; `runEnd` is one past the last token of the latest run.
QList<std::pair<std::int32_t, std::int32_t>> changedSpans(const std::vector<Token>& tokens,
                                                          const KeptTokens& kept)
{
    QList<std::pair<std::int32_t, std::int32_t>> spans;
    int runEnd = 0;
    for (int t = 0; t < static_cast<int>(tokens.size()); ++t) {
        if (kept[t])
            continue;
        const int end = tokens[t].start + tokens[t].length;
        // A token right after its run extends it, and so does one after at
        // most two kept tokens: that run joins the previous span.
        if (spans.isEmpty() || t - runEnd > 2)
            spans.append({tokens[t].start, end});
        else
            spans.last().second = end;
        runEnd = t + 1;
    }
    return spans;
}

}  // namespace

void compareRowPair(DiffRow& removedRow, DiffRow& addedRow, InlineBudget* budget)
{
    removedRow.inlineSpans.clear();
    addedRow.inlineSpans.clear();
    const QString& a = removedRow.text;
    const QString& b = addedRow.text;
    if (a.size() > kInlineMaxChars || b.size() > kInlineMaxChars)
        return;
    InlineBudget local;
    if (!budget)
        budget = &local;
    // Every pair needs at least one cell: a spent budget stops here without
    // cutting the texts into tokens.
    if (budget->remainingCells == 0)
        return;

    thread_local std::vector<Token> ta, tb;
    if (!tokenizeWords(a, kInlineMaxTokens, ta) || !tokenizeWords(b, kInlineMaxTokens, tb))
        return;
    const std::size_t n = ta.size();
    const std::size_t m = tb.size();
    if (n == 0 || m == 0)
        return;
    if (2 * std::min(n, m) < std::max(n, m))
        return;
    const std::uint64_t cells = static_cast<std::uint64_t>(n) * m;
    if (budget->remainingCells < cells) {
        budget->remainingCells = 0;
        return;
    }
    budget->remainingCells -= cells;

    thread_local std::vector<int> ia, ib;
    thread_local TokenNumbers numbers;
    const int distinct = numbers.number(a, ta, b, tb, ia, ib);
    const std::size_t common = budget->lcs.fill(ia, ib, distinct);
    // Too little in common: the spans would not be shown, so skip the walk.
    if (2 * common < std::max(n, m))
        return;
    thread_local KeptTokens keptA, keptB;
    budget->lcs.walkBack(ia, ib, keptA, keptB);
    removedRow.inlineSpans = changedSpans(ta, keptA);
    addedRow.inlineSpans = changedSpans(tb, keptB);
}

}  // namespace patch
