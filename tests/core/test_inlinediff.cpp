// Word-level highlights of a removed line against the added line replacing it.
#include "materialize/inlinediff.h"
#include "rowpair.h"

#include <QTest>

using namespace patch;
using patch::test::comparePair;

using Spans = QList<std::pair<std::int32_t, std::int32_t>>;
// Passes pairs of lines to comparePair and checks which character ranges it marks on each side. A
// table covers how lines are cut into tokens, when nearby ranges merge and when a pair gets no
// ranges; the other tests check the limits on cells and tokens, reading what is left in an
// InlineBudget. Spans are half-open UTF-16 offsets, so {9, 10} marks one code unit.
Q_DECLARE_METATYPE(Spans)

class TestInlineDiff : public QObject {
    Q_OBJECT
private slots:
    void spans_data();
    void spans();
    void budgetIsSharedAndSpent();
    void spentBudgetStopsEveryLaterPair();
    void tooManyTokens();
};

// Two empty lists mean either that nothing differs or that the pair was turned away; these rows
// cannot tell the two apart.
void TestInlineDiff::spans_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("added");
    QTest::addColumn<Spans>("removedSpans");
    QTest::addColumn<Spans>("addedSpans");

    QTest::newRow("identical") << "int x = 1;" << "int x = 1;" << Spans{} << Spans{};
    QTest::newRow("operator") << "return a + b;" << "return a - b;" << Spans{{9, 10}} << Spans{{9, 10}};
    // Between "foo" and "b" lie four equal tokens: the bracket, "a", the comma and the space. That
    // is enough to keep two ranges.
    QTest::newRow("four tokens apart stay apart")
        << "x = foo(a, b)" << "x = bar(a, c)" << Spans{{4, 7}, {11, 12}} << Spans{{4, 7}, {11, 12}};
    QTest::newRow("one space between merges")
        << "the red car is fast" << "the blue bus is fast" << Spans{{4, 11}} << Spans{{4, 12}};
    // Only the comma and the space separate the changed letters, so {2, 3} and {5, 6} become {2,
    // 6}.
    QTest::newRow("two tokens between merge")
        << "f(a, b) + g" << "f(c, d) + g" << Spans{{2, 6}} << Spans{{2, 6}};
    // Marking ", x" or "x, " would describe the insertion equally well. The row pins the first
    // choice, offsets 6 to 9.
    QTest::newRow("inserted word") << "call(a, b);" << "call(a, x, b);" << Spans{} << Spans{{6, 9}};
    QTest::newRow("one token against three") << "a" << "a b" << Spans{} << Spans{};
    // Each side has seven tokens, four words and three spaces, and only the spaces match.
    QTest::newRow("less than half in common")
        << "alpha beta gamma delta" << "one two three four" << Spans{} << Spans{};
    QTest::newRow("2,001 characters") << QString(2001, u'a') << (QString(2000, u'a') + u'b') << Spans{} << Spans{};
    QTest::newRow("partner of 2,001 characters")
        << (QString(1999, u'a') + u' ' + u'b') << (QString(1999, u'a') + u' ' + u'c' + u'c') << Spans{} << Spans{};
    // 1998 letters, a space and one letter make exactly 2,000, the longest length still compared.
    QTest::newRow("2,000 characters are compared")
        << (QString(1998, u'a') + QStringLiteral(" b")) << (QString(1998, u'a') + QStringLiteral(" c")) << Spans{{1999, 2000}}
        << Spans{{1999, 2000}};
    QTest::newRow("empty side") << "" << "x" << Spans{} << Spans{};
    // Without spaces the sentence would otherwise be a single word and be marked whole.
    // Per-character tokens narrow the change to two characters.
    QTest::newRow("ideographs are tokens of their own")
        << QString::fromUtf8("我爱北京天安门") << QString::fromUtf8("我爱上海天安门") << Spans{{2, 4}}
        << Spans{{2, 4}};
    QTest::newRow("kana are tokens of their own")
        << QString::fromUtf8("すしをたべる") << QString::fromUtf8("すしをのむる") << Spans{{3, 5}} << Spans{{3, 5}};
    // The mark is a token by itself, so "cafe" matches on both sides and only offset 4 is left
    // over. The precomposed letter in the next row changes the whole word instead.
    QTest::newRow("combining mark splits a word")
        << QString::fromUtf8("cafe\u0301 ok") << "cafe ok" << Spans{{4, 5}} << Spans{};
    QTest::newRow("accented letter is part of the word")
        << QString::fromUtf8("caf\u00e9 ok") << "cafe ok" << Spans{{0, 4}} << Spans{{0, 4}};
    // Both characters share their first surrogate. Comparing code units would mark {3, 4} and cut
    // the pair in half.
    QTest::newRow("surrogate pair is one token")
        << QString::fromUtf8("x \U0001F600 y") << QString::fromUtf8("x \U0001F601 y") << Spans{{2, 4}}
        << Spans{{2, 4}};
    QTest::newRow("supplementary letter belongs to its word")
        << QString::fromUtf8("a\U0001D400b c") << QString::fromUtf8("a\U0001D401b c") << Spans{{0, 4}}
        << Spans{{0, 4}};
    QTest::newRow("run of spaces is one token")
        << "a   b c" << "a b c" << Spans{{1, 4}} << Spans{{1, 2}};
    QTest::newRow("unicode space is white space")
        << QString::fromUtf8("a\u3000b c d") << QString::fromUtf8("a\u3000\u3000b c d") << Spans{{1, 2}}
        << Spans{{1, 3}};
    QTest::newRow("underscore joins a word") << "foo_bar(x)" << "foo_baz(x)" << Spans{{0, 7}} << Spans{{0, 7}};
    QTest::newRow("case matters") << "Value = 1" << "value = 1" << Spans{{0, 5}} << Spans{{0, 5}};
}

void TestInlineDiff::spans()
{
    QFETCH(QString, removed);
    QFETCH(QString, added);
    QFETCH(Spans, removedSpans);
    QFETCH(Spans, addedSpans);
    const auto pair = comparePair(removed, added, nullptr);
    QCOMPARE(pair.removed, removedSpans);
    QCOMPARE(pair.added, addedSpans);
}

// A comparison costs the product of the two token counts, and the same budget object carries the
// remainder from call to call.
void TestInlineDiff::budgetIsSharedAndSpent()
{
    InlineBudget budget;
    // 8 tokens against 8: 64 cells.
    const QString r = QStringLiteral("return a + b;");
    const QString a = QStringLiteral("return a - b;");
    QCOMPARE(comparePair(r, a, &budget).removed, (Spans{{9, 10}}));
    QCOMPARE(budget.remainingCells, kInlineFileCells - 64);

    // Pairs turned away by a gate draw nothing.
    const QString shortRow = QStringLiteral("a");
    comparePair(QString(2001, u'x'), shortRow, &budget);
    // Thirteen tokens against one: the counts are too far apart, so the pair is refused before any
    // cells are drawn.
    const auto unequal = comparePair(QStringLiteral("a b c d e f g"), shortRow, &budget);
    QCOMPARE(budget.remainingCells, kInlineFileCells - 64);
    QVERIFY(unequal.removed.isEmpty());
}

void TestInlineDiff::spentBudgetStopsEveryLaterPair()
{
    InlineBudget budget;
    // One cell less than the 64 this pair needs.
    budget.remainingCells = 63;
    const QString r = QStringLiteral("return a + b;");
    const QString a = QStringLiteral("return a - b;");
    const auto spent = comparePair(r, a, &budget);
    QVERIFY(spent.removed.isEmpty());
    QVERIFY(spent.added.isEmpty());
    // The 63 cells left over are dropped rather than kept for a smaller pair, which is what stops
    // the pairs that follow.
    QCOMPARE(budget.remainingCells, std::uint64_t(0));
    // Even a pair of one token each now gets nothing.
    const auto xy = comparePair(QStringLiteral("x"), QStringLiteral("y"), &budget);
    QVERIFY(xy.removed.isEmpty());
    QVERIFY(xy.added.isEmpty());

    // An exact fit is still compared.
    InlineBudget exact;
    exact.remainingCells = 64;
    QCOMPARE(comparePair(r, a, &exact).removed, (Spans{{9, 10}}));
    QCOMPARE(exact.remainingCells, std::uint64_t(0));
}

void TestInlineDiff::tooManyTokens()
{
    // "a a a" and one sign: 400 tokens pass, 401 do not.
    auto tokens = [](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += (i % 2 == 0) ? u'a' : u' ';
        return s;
    };
    InlineBudget budget;
    // tokens(399) ends in a letter, so the sign is token 400, at offset 399.
    QCOMPARE(comparePair(tokens(399) + u'+', tokens(399) + u'-', &budget).removed, (Spans{{399, 400}}));
    QCOMPARE(budget.remainingCells, kInlineFileCells - 400 * 400);

    const auto over = comparePair(tokens(400) + u'+', tokens(400) + u'-', &budget);
    QVERIFY(over.removed.isEmpty());
    QVERIFY(over.added.isEmpty());
    // Unlike running out of cells, exceeding the token limit leaves the budget as it was.
    QCOMPARE(budget.remainingCells, kInlineFileCells - 400 * 400);
}

QTEST_APPLESS_MAIN(TestInlineDiff)
#include "test_inlinediff.moc"
