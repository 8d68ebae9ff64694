#include "materialize/inlinediff.h"

#include <QChar>
#include <QStringView>

#include <algorithm>

namespace patch {

namespace {

struct Token {
    int start = 0;
    int length = 0;
};

// A span of changed tokens: character offsets and token indexes, end exclusive.
struct RawSpan {
    int start = 0;
    int end = 0;
    int firstToken = 0;
    int endToken = 0;
};

enum class CharClass { Word, Space, Other };

CharClass classify(char32_t cp)
{
    if (cp < 0x80) {
        if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '_')
            return CharClass::Word;
        if (cp == ' ' || (cp >= 0x09 && cp <= 0x0d))
            return CharClass::Space;
        return CharClass::Other;
    }
    switch (QChar::category(cp)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        switch (QChar::script(cp)) {
        // Ideographs, kana and Hangul syllables are words of their own.
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
            return CharClass::Other;
        default:
            return CharClass::Word;
        }
    default:
        return QChar::isSpace(cp) ? CharClass::Space : CharClass::Other;
    }
}

// The code point at `i` and its width in UTF-16 units; a lone surrogate
// stands for itself.
char32_t codePointAt(const QChar* s, int size, int i, int& width)
{
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < size && s[i + 1].isLowSurrogate()) {
        width = 2;
        return QChar::surrogateToUcs4(c, s[i + 1]);
    }
    width = 1;
    return c.unicode();
}

// Cuts `text` into tokens; false as soon as there are more than `maxTokens`.
bool tokenize(const QString& text, int maxTokens, std::vector<Token>& out)
{
    out.clear();
    const QChar* s = text.constData();
    const int size = static_cast<int>(text.size());
    int i = 0;
    while (i < size) {
        if (static_cast<int>(out.size()) == maxTokens)
            return false;
        int width = 0;
        const CharClass kind = classify(codePointAt(s, size, i, width));
        int end = i + width;
        if (kind != CharClass::Other) {
            while (end < size) {
                int w = 0;
                if (classify(codePointAt(s, size, end, w)) != kind)
                    break;
                end += w;
            }
        }
        out.push_back({i, end - i});
        i = end;
    }
    return true;
}

// Gives equal tokens equal numbers, so the table compares integers. Tokens
// of the removed side that the added side lacks get -1, which matches nothing.
// An open-addressed table with room for twice the most tokens a side may
// have; a stamp per slot spares clearing it between pairs.
class TokenNumbers {
public:
    void number(const QString& a, const std::vector<Token>& ta, const QString& b, const std::vector<Token>& tb,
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
    }

private:
    struct Slot {
        int id = 0;
    };
    static constexpr std::size_t kSlots = 1024;  // a power of two above 2 x 400

    Slot& find(QStringView v)
    {
        std::size_t h = 0xcbf29ce484222325ULL;
        for (const QChar c : v)
            h = (h ^ c.unicode()) * 0x100000001b3ULL;
        for (std::size_t i = h & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            if (m_stamps[i] != m_stamp || m_first[m_slots[i].id] == v)
                return m_slots[i];
        }
    }

    std::vector<Slot> m_slots = std::vector<Slot>(kSlots);
    std::vector<std::uint32_t> m_stamps = std::vector<std::uint32_t>(kSlots, 0u);
    std::uint32_t m_stamp = 0;
    std::vector<QStringView> m_first;  // each id's token
};

// Changed ranges of one side: runs of tokens outside the common subsequence,
// merged across gaps of at most two unchanged tokens.
QList<std::pair<std::int32_t, std::int32_t>> changedSpans(const std::vector<Token>& tokens,
                                                          const std::vector<bool>& kept)
{
    std::vector<RawSpan> raw;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        if (kept[t])
            continue;
        const int start = tokens[t].start;
        const int end = start + tokens[t].length;
        const int index = static_cast<int>(t);
        if (raw.empty() || raw.back().end != start)
            raw.push_back({start, end, index, index + 1});
        else {
            raw.back().end = end;
            raw.back().endToken = index + 1;
        }
    }
    QList<std::pair<std::int32_t, std::int32_t>> spans;
    int mergedEndToken = 0;
    for (const RawSpan& r : raw) {
        if (spans.isEmpty() || r.firstToken - mergedEndToken > 2)
            spans.append({r.start, r.end});
        else
            spans.last().second = r.end;
        mergedEndToken = r.endToken;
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
    if (!tokenize(a, kInlineMaxTokens, ta) || !tokenize(b, kInlineMaxTokens, tb))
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
    numbers.number(a, ta, b, tb, ia, ib);

    const std::size_t width = m + 1;
    std::vector<std::uint16_t>& table = budget->table;
    if (table.size() < (n + 1) * width)
        table.resize((n + 1) * width);
    std::fill(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(width), std::uint16_t(0));
    for (std::size_t i = 1; i <= n; ++i) {
        std::uint16_t* row = table.data() + i * width;
        const std::uint16_t* up = row - width;
        const int ai = ia[i - 1];
        row[0] = 0;
        for (std::size_t j = 1; j <= m; ++j)
            row[j] = ai == ib[j - 1] ? std::uint16_t(up[j - 1] + 1) : std::max(up[j], row[j - 1]);
    }
    const std::size_t common = table[n * width + m];

    std::vector<bool> keptA(n, false), keptB(m, false);
    std::size_t i = n, j = m;
    while (i > 0 && j > 0) {
        if (ia[i - 1] == ib[j - 1]) {
            keptA[i - 1] = true;
            keptB[j - 1] = true;
            --i;
            --j;
        } else if (table[(i - 1) * width + j] < table[i * width + j - 1]) {
            --j;
        } else {
            --i;
        }
    }
    if (2 * common < std::max(n, m))
        return;
    removedRow.inlineSpans = changedSpans(ta, keptA);
    addedRow.inlineSpans = changedSpans(tb, keptB);
}

}  // namespace patch
