// The word tokens and the inline spans against plain references written
// from the rules alone: a tokenizer that classes every character through
// the Unicode tables, and a comparison that numbers tokens through a map
// and fills the table of what lies between the equal tokens at both ends,
// with no hashes.
#include "materialize/commonends.h"
#include "materialize/inlinediff.h"
#include "materialize/wordtokens.h"
#include "lcsreference.h"
#include "rowpair.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <random>

using namespace patch;

using patch::test::PlainToken;
using patch::test::sourceLines;
using patch::test::Spans;

namespace {

enum class Kind { Word, Space, Other };

Kind plainKind(char32_t cp)
{
    const QChar::Category c = QChar::category(cp);
    const bool letterOrNumber = c == QChar::Letter_Uppercase || c == QChar::Letter_Lowercase
        || c == QChar::Letter_Titlecase || c == QChar::Letter_Modifier || c == QChar::Letter_Other
        || c == QChar::Number_DecimalDigit || c == QChar::Number_Letter || c == QChar::Number_Other;
    const QChar::Script s = QChar::script(cp);
    const bool ownWord = s == QChar::Script_Han || s == QChar::Script_Hiragana || s == QChar::Script_Katakana
        || s == QChar::Script_Hangul;
    if ((letterOrNumber && !ownWord) || cp == U'_')
        return Kind::Word;
    if (QChar::isSpace(cp))
        return Kind::Space;
    return Kind::Other;
}

// Left to right: a word or white-space character takes the run of its
// kind after it; any other character, a surrogate pair counted as one, is
// a token alone.
std::vector<PlainToken> plainTokens(const QString& text)
{
    std::vector<PlainToken> out;
    const auto charAt = [&](int i, int& width) {
        const QChar c = text[i];
        width = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            width = 2;
            return QChar::surrogateToUcs4(c, text[i + 1]);
        }
        return char32_t(c.unicode());
    };
    for (int i = 0; i < text.size();) {
        int width = 0;
        const Kind kind = plainKind(charAt(i, width));
        int end = i + width;
        while (kind != Kind::Other && end < text.size()) {
            int w = 0;
            if (plainKind(charAt(end, w)) != kind)
                break;
            end += w;
        }
        out.push_back({i, end - i});
        i = end;
    }
    return out;
}

// The whole comparison of one pair on the plain tokens.
void plainCompare(const QString& removed, const QString& added, Spans& removedSpans, Spans& addedSpans,
                  std::uint64_t& cells)
{
    patch::test::plainCompare(removed, added, plainTokens, removedSpans, addedSpans, cells);
}

// Pieces of text of every class the tokenizer tells apart, ASCII and not,
// with lone surrogates and a pair cut by the end of the text.
const QStringList kPieces = {
    QStringLiteral("value_1"), QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("  "), QStringLiteral("\t"),
    QStringLiteral("("), QStringLiteral(")"), QStringLiteral(","), QStringLiteral(";"), QStringLiteral("42"),
    QString::fromUtf8("caf\u00e9"), QString::fromUtf8("e\u0301"), QString::fromUtf8("\u4e2d\u6587"),
    QString::fromUtf8("\u3059\u3057"), QString::fromUtf8("\ud55c"), QString::fromUtf8("\u3000"),
    QString::fromUtf8("\u00a0"), QString::fromUtf8("\U0001F600"), QString::fromUtf8("a\U0001D400b"),
    QString::fromUtf8("\u0410\u0411"), QString(QChar(0xD800)), QString(QChar(0xDC00)), QString::fromUtf8("\u2028"),
    QStringLiteral("\x01"), QString::fromUtf8("\u00b2"), QString::fromUtf8("\u2160")};

QString randomText(std::mt19937& rng, int pieces)
{
    std::uniform_int_distribution<qsizetype> pick(0, kPieces.size() - 1);
    QString s;
    for (int i = 0; i < pieces; ++i)
        s += kPieces[pick(rng)];
    return s;
}

// A copy with pieces of text dropped, inserted and replaced at random.
QString edited(std::mt19937& rng, const QString& text)
{
    std::uniform_int_distribution<int> action(0, 11);
    std::uniform_int_distribution<qsizetype> pick(0, kPieces.size() - 1);
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype step = std::min<qsizetype>(text.size() - i, 1 + action(rng) % 4);
        switch (action(rng)) {
        case 0:
            break;
        case 1:
            out += kPieces[pick(rng)];
            out += text.mid(i, step);
            break;
        case 2:
            out += kPieces[pick(rng)];
            break;
        default:
            out += text.mid(i, step);
        }
        i += step;
    }
    return out;
}

void checkTokens(const QString& text)
{
    std::vector<Token> got;
    const std::vector<PlainToken> want = plainTokens(text);
    const bool fits = want.size() <= std::size_t(kInlineMaxTokens);
    QCOMPARE(tokenizeWords(text, kInlineMaxTokens, got), fits);
    if (!fits)
        return;
    QCOMPARE(got.size(), want.size());
    for (std::size_t t = 0; t < got.size(); ++t) {
        QCOMPARE(got[t].start, want[t].start);
        QCOMPARE(got[t].length, want[t].length);
        QCOMPARE(got[t].hash, tokenHash(QStringView(text).mid(got[t].start, got[t].length)));
    }
}

// The pair and the pair swapped give the spans of the plain comparison.
void checkBothWays(const QString& removed, const QString& added)
{
    for (const bool swap : {false, true}) {
        const QString& x = swap ? added : removed;
        const QString& y = swap ? removed : added;
        Spans wantRemoved, wantAdded;
        std::uint64_t cells = 0;
        plainCompare(x, y, wantRemoved, wantAdded, cells);
        const auto got = test::comparePair(x, y, nullptr);
        QCOMPARE(got.removed, wantRemoved);
        QCOMPARE(got.added, wantAdded);
    }
}

}  // namespace

class TestWordTokens : public QObject {
    Q_OBJECT
private slots:
    void tokensOfSourceLines();
    void tokensOfMixedText();
    void tokenStartsAndCounts();
    void commonEndsOfEditedPairs();
    void commonStartsAndEnds();
    void spansOfSourceLinePairs();
    void spansOfEditedPairs();
    void spansOfPairsWithCommonStarts_data();
    void spansOfPairsWithCommonStarts();
    void spansOfOneTokenEdits_data();
    void spansOfOneTokenEdits();
};

void TestWordTokens::tokensOfSourceLines()
{
    const QStringList lines = sourceLines();
    QVERIFY(lines.size() > 1000);
    for (const QString& line : lines)
        checkTokens(line);
}

void TestWordTokens::tokensOfMixedText()
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pieces(0, 60);
    for (int round = 0; round < 3000; ++round)
        checkTokens(randomText(rng, round == 0 ? 0 : pieces(rng)));
    // Past the token limit, and a pair cut by the end of the text.
    checkTokens(QString(401, u','));
    checkTokens(QString(400, u','));
    checkTokens(QStringLiteral("ab") + QChar(0xD83D));
}

void TestWordTokens::tokenStartsAndCounts()
{
    // Random texts of every class: a token starts exactly where the plain
    // cut starts one, and there are as many as it cuts, past the limit too.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pieces(0, 300);
    for (int round = 0; round < 300; ++round) {
        const QString text = randomText(rng, pieces(rng));
        const std::vector<PlainToken> want = plainTokens(text);
        QCOMPARE(countTokens(text), int(want.size()));
        std::vector<bool> starts(std::size_t(text.size()) + 1, false);
        for (const PlainToken& t : want)
            starts[std::size_t(t.start)] = true;
        starts.back() = true;
        for (qsizetype i = 0; i <= text.size(); ++i)
            QVERIFY2(startsToken(text, i) == starts[std::size_t(i)],
                     qPrintable(QStringLiteral("round %1 unit %2").arg(round).arg(i)));
    }
}

void TestWordTokens::commonEndsOfEditedPairs()
{
    // A text against an edited copy: the ends set aside are the equal
    // tokens at the end of both, then the equal tokens opening what is left.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pieces(0, 60);
    for (int round = 0; round < 2000; ++round) {
        const QString a = randomText(rng, pieces(rng));
        const QString b = round % 7 == 0 ? a : edited(rng, a);
        const std::vector<PlainToken> ta = plainTokens(a), tb = plainTokens(b);
        auto text = [](const QString& s, const PlainToken& t) { return s.mid(t.start, t.length); };
        std::size_t end = 0;
        const std::size_t most = std::min(ta.size(), tb.size());
        while (end < most && text(a, ta[ta.size() - 1 - end]) == text(b, tb[tb.size() - 1 - end]))
            ++end;
        std::size_t start = 0;
        while (start < most - end && text(a, ta[start]) == text(b, tb[start]))
            ++start;
        const CommonEnds ends = commonEnds(a, b);
        const QString where = QStringLiteral("round %1").arg(round);
        QVERIFY2(ends.startTokens == int(start) && ends.endTokens == int(end), qPrintable(where));
        QVERIFY2(ends.start == (start == 0 ? 0 : ta[start - 1].start + ta[start - 1].length), qPrintable(where));
        QVERIFY2(ends.end == (end == 0 ? 0 : int(a.size()) - ta[ta.size() - end].start), qPrintable(where));
    }
}

void TestWordTokens::commonStartsAndEnds()
{
    // Texts of every length up to a few words of units, alike but for one
    // unit at each place or for their lengths: the units shared from the
    // start and from the end, counted one by one.
    const QString base = QStringLiteral("abcdefghijklmnopqrstu");
    for (qsizetype size = 0; size <= base.size(); ++size) {
        const QString a = base.left(size);
        for (qsizetype other = 0; other <= base.size(); ++other) {
            const QString longer = base.left(other);
            for (qsizetype at = -1; at < other; ++at) {
                QString b = longer;
                if (at >= 0)
                    b[at] = u'#';
                qsizetype opening = 0;
                while (opening < std::min(a.size(), b.size()) && a[opening] == b[opening])
                    ++opening;
                qsizetype ending = 0;
                while (ending < std::min(a.size(), b.size()) && a[a.size() - 1 - ending] == b[b.size() - 1 - ending])
                    ++ending;
                QCOMPARE(commonOpening(a, b), opening);
                QCOMPARE(commonEnding(a, b), ending);
            }
        }
    }
}

void TestWordTokens::spansOfSourceLinePairs()
{
    const QStringList lines = sourceLines();
    InlineBudget budget;  // shared, as by the pairs of one file
    int highlighted = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        Spans wantRemoved, wantAdded;
        std::uint64_t cells = 0;
        plainCompare(lines[i], lines[i + 1], wantRemoved, wantAdded, cells);
        if (budget.remainingCells < cells)
            budget.remainingCells = kInlineFileCells;
        const std::uint64_t before = budget.remainingCells;
        const auto got = test::comparePair(lines[i], lines[i + 1], &budget);
        QCOMPARE(got.removed, wantRemoved);
        QCOMPARE(got.added, wantAdded);
        QCOMPARE(before - budget.remainingCells, cells);
        highlighted += got.removed.isEmpty() ? 0 : 1;
    }
    QVERIFY(highlighted > 100);
}

void TestWordTokens::spansOfEditedPairs()
{
    // Random texts against edited copies, so that the two sides share
    // prefixes, suffixes, repeated tokens and tokens one side lacks; short
    // and long, across the 64-token word of the table; and some equal.
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> pieces(1, 150);
    InlineBudget budget;
    int highlighted = 0;
    for (int round = 0; round < 4000; ++round) {
        const QString text = randomText(rng, pieces(rng));
        const QString other = round % 10 == 0 ? text : edited(rng, text);
        const bool swap = round % 2 == 1;
        const QString& x = swap ? other : text;
        const QString& y = swap ? text : other;
        Spans wantRemoved, wantAdded;
        std::uint64_t cells = 0;
        plainCompare(x, y, wantRemoved, wantAdded, cells);
        if (budget.remainingCells < cells)
            budget.remainingCells = kInlineFileCells;
        const std::uint64_t before = budget.remainingCells;
        const auto got = test::comparePair(x, y, &budget);
        QVERIFY2(got.removed == wantRemoved && got.added == wantAdded,
                 qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(before - budget.remainingCells, cells);
        highlighted += got.removed.isEmpty() && got.added.isEmpty() ? 0 : 1;
    }
    QVERIFY(highlighted > 1000);
}

void TestWordTokens::spansOfPairsWithCommonStarts_data()
{
    // Pairs that open alike, with the last common token missing from what
    // follows, or recurring after it on one side or both, or only a few
    // tokens further back.
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("added");
    QTest::newRow("last opening token unique") << QStringLiteral("value_0 = f(a, b, c);")
                                               << QStringLiteral("value_0 = f(a, c, c);");
    QTest::newRow("recurs on the removed side") << QStringLiteral("x = y + z + w;") << QStringLiteral("x = q;");
    QTest::newRow("recurs on the added side") << QStringLiteral("call(a);") << QStringLiteral("call(b(a), a);");
    QTest::newRow("recurs on both sides") << QStringLiteral("a b a b a") << QStringLiteral("a b b a b");
    QTest::newRow("repeated tokens only") << QStringLiteral("x x x y") << QStringLiteral("x x y x x");
    QTest::newRow("one side ends at the opening") << QStringLiteral("if (ok)") << QStringLiteral("if (ok) { run(ok); }");
    QTest::newRow("long common opening")
        << QStringLiteral("return first + second + third + fourth + fifth;")
        << QStringLiteral("return first + second + third + sixth - fifth + fourth;");
}

void TestWordTokens::spansOfPairsWithCommonStarts()
{
    QFETCH(QString, removed);
    QFETCH(QString, added);
    checkBothWays(removed, added);
}

void TestWordTokens::spansOfOneTokenEdits_data()
{
    // Pairs whose middle, between the common opening and ending, is one
    // token on one side: against one other token, against several that hold
    // it once, twice or not at all, against none.
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("added");
    QTest::newRow("one token for another") << QStringLiteral("int total = count + 1; // sum")
                                           << QStringLiteral("int total = count - 1; // sum");
    QTest::newRow("one token among several") << QStringLiteral("int total = first(x) + second(y);")
                                             << QStringLiteral("int total = first(p x q) + second(y);");
    QTest::newRow("one token twice among several") << QStringLiteral("int total = first(x) + second(y);")
                                                   << QStringLiteral("int total = first(p x q x r) + second(y);");
    QTest::newRow("one token opening several and within them")
        << QStringLiteral("int total = first(x) + second(y);") << QStringLiteral("int total = first(x p x q) + second(y);");
    QTest::newRow("one token missing from several") << QStringLiteral("int total = first(x) + second(y);")
                                                    << QStringLiteral("int total = first(p q r) + second(y);");
    QTest::newRow("one token against none") << QStringLiteral("int total = first(x) + second(y);")
                                            << QStringLiteral("int total = first() + second(y);");
    QTest::newRow("one run of spaces for another") << QStringLiteral("if (a < b) return;")
                                                   << QStringLiteral("if (a <\t b) return;");
    QTest::newRow("one ideograph twice among several")
        << QString::fromUtf8("\u6211\u7231\u4eac\u5b89\u95e8")
        << QString::fromUtf8("\u6211\u7231\u5317\u4eac\u6d77\u4eac\u5c71\u5b89\u95e8");
}

void TestWordTokens::spansOfOneTokenEdits()
{
    QFETCH(QString, removed);
    QFETCH(QString, added);
    checkBothWays(removed, added);
}

QTEST_APPLESS_MAIN(TestWordTokens)
#include "test_wordtokens.moc"
