// The word-at-a-time common subsequence keeps exactly the tokens that the
// full (n + 1) x (m + 1) table and its walk back keep, and the inline spans
// built on it are those of the table. The table here is the plain one.
#include "materialize/inlinediff.h"
#include "materialize/tokenlcs.h"
#include "materialize/wordtokens.h"
#include "lcsreference.h"
#include "rowpair.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <map>
#include <random>

using namespace patch;

using patch::test::sourceLines;
using patch::test::Spans;
using patch::test::tableLcs;
using Kept = patch::test::TableKept;

namespace {

// Gives b's values the numbers 0.. in order of first appearance, and a's
// values that b lacks -1, as the inline diff hands them to TokenLcs.
template <typename T>
int numberTokens(const std::vector<T>& a, const std::vector<T>& b, std::vector<int>& na, std::vector<int>& nb)
{
    std::map<T, int> ids;
    nb.clear();
    for (const T& v : b)
        nb.push_back(ids.emplace(v, static_cast<int>(ids.size())).first->second);
    na.clear();
    for (const T& v : a) {
        const auto it = ids.find(v);
        na.push_back(it == ids.end() ? -1 : it->second);
    }
    return static_cast<int>(ids.size());
}

template <typename T>
Kept bitLcs(TokenLcs& lcs, const std::vector<T>& a, const std::vector<T>& b)
{
    std::vector<int> na, nb;
    const int distinct = numberTokens(a, b, na, nb);
    Kept k;
    k.common = lcs.fill(na, nb, distinct);
    KeptTokens keptA, keptB;
    lcs.walkBack(na, nb, keptA, keptB);
    k.a.assign(keptA.begin(), keptA.end());
    k.b.assign(keptB.begin(), keptB.end());
    return k;
}

std::vector<QString> tokenTexts(const QString& text, std::vector<Token>& tokens)
{
    tokens.clear();
    std::vector<QString> out;
    if (!tokenizeWords(text, kInlineMaxTokens, tokens)) {
        tokens.clear();
        return out;
    }
    for (const Token& t : tokens)
        out.push_back(text.mid(t.start, t.length));
    return out;
}

// The whole comparison of one pair by the table, on the tokens the inline
// diff cuts.
void plainCompare(const QString& removed, const QString& added, Spans& removedSpans, Spans& addedSpans,
                  std::uint64_t& cells)
{
    const auto tokenize = [](const QString& text) {
        // A text has at most one token a unit: room for all of them, so
        // that the comparison's own gate on tokens decides.
        std::vector<Token> tokens;
        tokenizeWords(text, int(text.size()) + 1, tokens);
        std::vector<patch::test::PlainToken> out;
        for (const Token& t : tokens)
            out.push_back({t.start, t.length});
        return out;
    };
    patch::test::plainCompare(removed, added, tokenize, removedSpans, addedSpans, cells);
}

std::vector<int> randomTokens(std::mt19937& rng, std::size_t length, int alphabet)
{
    std::uniform_int_distribution<int> pick(0, alphabet - 1);
    std::vector<int> out(length);
    for (int& v : out)
        v = pick(rng);
    return out;
}

// An edited copy: tokens dropped, inserted and replaced at random.
std::vector<QString> edited(std::mt19937& rng, const std::vector<QString>& tokens, const std::vector<QString>& pool)
{
    std::uniform_int_distribution<int> action(0, 9);
    std::uniform_int_distribution<std::size_t> from(0, pool.size() - 1);
    std::vector<QString> out;
    for (const QString& t : tokens) {
        switch (action(rng)) {
        case 0:
            break;
        case 1:
            out.push_back(pool[from(rng)]);
            out.push_back(t);
            break;
        case 2:
            out.push_back(pool[from(rng)]);
            break;
        default:
            out.push_back(t);
        }
    }
    return out;
}

QString joined(const std::vector<QString>& tokens)
{
    QString s;
    for (const QString& t : tokens)
        s += t;
    return s;
}

}  // namespace

class TestTokenLcs : public QObject {
    Q_OBJECT
private slots:
    void wordBoundaries_data();
    void wordBoundaries();
    void randomSequences();
    void sourceLinePairs();
    void editedLines();
};

void TestTokenLcs::wordBoundaries_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("alphabet");
    for (const int m : {1, 63, 64, 65, 127, 128, 129, 191, 192, 193, 255, 256, 257, 399, 400})
        for (const int alphabet : {1, 2, 5}) {
            const int n = m > 200 ? m - 37 : m + 11;
            QTest::addRow("%d x %d, %d values", n, m, alphabet) << n << m << alphabet;
        }
    QTest::newRow("one against 400") << 1 << 400 << 2;
    QTest::newRow("400 against one") << 400 << 1 << 2;
    QTest::newRow("400 x 400 equal values") << 400 << 400 << 1;
}

void TestTokenLcs::wordBoundaries()
{
    QFETCH(int, n);
    QFETCH(int, m);
    QFETCH(int, alphabet);
    std::mt19937 rng(static_cast<unsigned>(n * 1000 + m * 10 + alphabet));
    TokenLcs lcs;
    for (int round = 0; round < 5; ++round) {
        const std::vector<int> a = randomTokens(rng, static_cast<std::size_t>(n), alphabet);
        const std::vector<int> b = randomTokens(rng, static_cast<std::size_t>(m), alphabet);
        const Kept want = tableLcs(a, b);
        const Kept got = bitLcs(lcs, a, b);
        QCOMPARE(got.common, want.common);
        QCOMPARE(got.a, want.a);
        QCOMPARE(got.b, want.b);
    }
}

void TestTokenLcs::randomSequences()
{
    // Small alphabets make many ties for the walk to settle; values that
    // only one side has never match. One instance serves every size, as the
    // file's budget does.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::size_t> length(1, 400);
    std::uniform_int_distribution<int> alphabets(1, 12);
    TokenLcs lcs;
    for (int round = 0; round < 1500; ++round) {
        const std::size_t n = length(rng);
        std::size_t m = length(rng);
        if (m == n)
            m = n == 400 ? 399 : n + 1;
        const int alphabet = alphabets(rng);
        std::vector<int> a = randomTokens(rng, n, alphabet + 2);
        const std::vector<int> b = randomTokens(rng, m, alphabet);
        if (round % 3 == 0)
            a = randomTokens(rng, n, alphabet);
        const Kept want = tableLcs(a, b);
        const Kept got = bitLcs(lcs, a, b);
        QVERIFY2(got.common == want.common && got.a == want.a && got.b == want.b,
                 qPrintable(QStringLiteral("round %1: %2 x %3 tokens of %4 values").arg(round).arg(n).arg(m).arg(alphabet)));
    }
}

void TestTokenLcs::sourceLinePairs()
{
    // Neighbouring lines of real code, compared as the materializer would
    // compare a removed line with the added line after it.
    const QStringList lines = sourceLines();
    QVERIFY(lines.size() > 1000);
    TokenLcs lcs;
    int highlighted = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        std::vector<Token> ta, tb;
        const std::vector<QString> a = tokenTexts(lines[i], ta);
        const std::vector<QString> b = tokenTexts(lines[i + 1], tb);
        if (a.empty() || b.empty())
            continue;
        const Kept want = tableLcs(a, b);
        const Kept got = bitLcs(lcs, a, b);
        QVERIFY2(got.common == want.common && got.a == want.a && got.b == want.b, qPrintable(lines[i]));

        Spans wantRemoved, wantAdded;
        std::uint64_t cells = 0;
        plainCompare(lines[i], lines[i + 1], wantRemoved, wantAdded, cells);
        InlineBudget budget;
        const auto spans = test::comparePair(lines[i], lines[i + 1], &budget);
        QCOMPARE(spans.removed, wantRemoved);
        QCOMPARE(spans.added, wantAdded);
        QCOMPARE(kInlineFileCells - budget.remainingCells, cells);
        highlighted += spans.removed.isEmpty() ? 0 : 1;
    }
    // Sorted neighbours are alike often enough to exercise the spans.
    QVERIFY(highlighted > 100);
}

void TestTokenLcs::editedLines()
{
    // Real lines, some repeated to reach the 400-token limit, against
    // copies with tokens dropped, inserted and replaced, including
    // ideographs, surrogate pairs and white space of other kinds.
    const QStringList lines = sourceLines();
    std::mt19937 rng(7);
    std::uniform_int_distribution<qsizetype> pickLine(0, lines.size() - 1);
    std::uniform_int_distribution<int> repeat(1, 12);
    const std::vector<QString> pool = {QStringLiteral(" "), QStringLiteral("  "), QStringLiteral("x"),
                                       QStringLiteral("("), QStringLiteral(")"), QStringLiteral(","),
                                       QString::fromUtf8("\u4e2d"), QString::fromUtf8("\U0001F600"),
                                       QString::fromUtf8("\u3000"), QStringLiteral("value_1")};
    TokenLcs lcs;
    InlineBudget budget;  // shared, as by the pairs of one file
    std::uint64_t spent = 0;
    int compared = 0;
    for (int round = 0; round < 600; ++round) {
        QString text;
        for (int r = repeat(rng); r > 0 && text.size() < 1600; --r)
            text += lines[pickLine(rng)];
        std::vector<Token> tokens;
        const std::vector<QString> a = tokenTexts(text, tokens);
        if (a.empty())
            continue;
        const QString other = joined(edited(rng, a, pool));
        std::vector<Token> otherTokens;
        const std::vector<QString> b = tokenTexts(other, otherTokens);
        if (!b.empty()) {
            const Kept want = tableLcs(a, b);
            const Kept got = bitLcs(lcs, a, b);
            QVERIFY2(got.common == want.common && got.a == want.a && got.b == want.b,
                     qPrintable(QStringLiteral("round %1").arg(round)));
        }

        Spans wantRemoved, wantAdded;
        std::uint64_t cells = 0;
        plainCompare(text, other, wantRemoved, wantAdded, cells);
        if (budget.remainingCells < cells)
            budget.remainingCells = kInlineFileCells;  // keep comparing: the budget is tested elsewhere
        const std::uint64_t before = budget.remainingCells;
        const auto spans = test::comparePair(text, other, &budget);
        QVERIFY2(spans.removed == wantRemoved && spans.added == wantAdded,
                 qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(before - budget.remainingCells, cells);
        spent += cells;
        compared += cells > 0 ? 1 : 0;
    }
    QVERIFY(compared > 300);
    QVERIFY(spent > 0);
}

QTEST_APPLESS_MAIN(TestTokenLcs)
#include "test_tokenlcs.moc"
