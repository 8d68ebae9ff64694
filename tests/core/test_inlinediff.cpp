// Word-level highlights of a removed line against the added line replacing it.
#include "materialize/inlinediff.h"
#include "rowpair.h"

#include <QTest>

using namespace patch;
using patch::test::comparePair;

using Spans = QList<std::pair<std::int32_t, std::int32_t>>;
// Each pair is a start and an end, the end not included, counted in UTF-16 units. The declaration
// lets the data table carry the type from addColumn to QFETCH, and the alias is needed because a
// comma inside the type would split the macro's argument.
Q_DECLARE_METATYPE(Spans)

class TestInlineDiff : public QObject {
    Q_OBJECT
private slots:
    void spans_data();
    void spans();
    void budgetIsSharedAndSpent();
    void spentBudgetStopsEveryLaterPair();
    void tooManyTokens();
    void longParagraph();
    void minifiedLine();
};

void TestInlineDiff::spans_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("added");
    QTest::addColumn<Spans>("removedSpans");
    QTest::addColumn<Spans>("addedSpans");

    QTest::newRow("identical") << "int x = 1;" << "int x = 1;" << Spans{} << Spans{};
    QTest::newRow("operator") << "return a + b;" << "return a - b;" << Spans{{9, 10}} << Spans{{9, 10}};
    // The tokens "(", "a", "," and the space stay the same between the two changes, which is too
    // many for one span to bridge.
    QTest::newRow("four tokens apart stay apart")
        << "x = foo(a, b)" << "x = bar(a, c)" << Spans{{4, 7}, {11, 12}} << Spans{{4, 7}, {11, 12}};
    // "red" is 4 to 7 and "car" 8 to 11; the lone space at 7 is swallowed, giving 4 to 11.
    QTest::newRow("one space between merges")
        << "the red car is fast" << "the blue bus is fast" << Spans{{4, 11}} << Spans{{4, 12}};
    QTest::newRow("two tokens between merge")
        << "f(a, b) + g" << "f(c, d) + g" << Spans{{2, 6}} << Spans{{2, 6}};
    // The shared end ", b);" is taken first and the start "call(a" after it, so what remains is ",
    // x" at 6 to 9, not "x, " at 8 to 11.
    QTest::newRow("inserted word") << "call(a, b);" << "call(a, x, b);" << Spans{} << Spans{{6, 9}};
    QTest::newRow("one token against three") << "a" << "a b" << Spans{} << Spans{};
    // Each line has seven tokens, and at best the three spaces match.
    QTest::newRow("less than half in common")
        << "alpha beta gamma delta" << "one two three four" << Spans{} << Spans{};
    // The limits on characters and tokens are those of what lies between
    // the shared start and end; how alike the lines are, of whole lines.
    QTest::newRow("a middle of 2,001 characters") << QString(2001, u'a') << (QString(2000, u'a') + u'b') << Spans{}
                                                   << Spans{};
    // Four of the five tokens match, so the lines are alike enough; the length of the middle on
    // one side alone turns the pair away.
    QTest::newRow("partner of a middle of 2,001 characters")
        << (QStringLiteral("x ") + QString(2001, u'a') + QStringLiteral(" y")) << QStringLiteral("x b y") << Spans{}
        << Spans{};
    QTest::newRow("a middle of 2,000 characters is compared")
        << (QStringLiteral("x ") + QString(2000, u'a') + QStringLiteral(" y")) << QStringLiteral("x b y")
        << Spans{{2, 2002}} << Spans{{2, 3}};
    // Each line has 5,001 characters, but the middle is the single letter at 1999.
    QTest::newRow("a long line with one changed word")
        << (QString(1998, u'a') + QStringLiteral(" b ") + QString(3000, u'c'))
        << (QString(1998, u'a') + QStringLiteral(" d ") + QString(3000, u'c')) << Spans{{1999, 2000}}
        << Spans{{1999, 2000}};
    // "foo" and "bar" share nothing, yet five of the six tokens of the whole lines match. Judging
    // likeness by the middle would lose this highlight.
    QTest::newRow("whole lines stay alike when the middle is not")
        << "x = foo;" << "x = bar;" << Spans{{4, 7}} << Spans{{4, 7}};
    // The middle is a single sign here, so it is the length of the whole line that rules the pair
    // out.
    QTest::newRow("10,001 characters are not compared")
        << (QString(10000, u'a') + u'+') << (QString(10000, u'a') + u'-') << Spans{} << Spans{};
    QTest::newRow("10,000 characters are")
        << (QString(9998, u'a') + QStringLiteral(" +")) << (QString(9998, u'a') + QStringLiteral(" -"))
        << Spans{{9999, 10000}} << Spans{{9999, 10000}};
    // As the walk back from the end of the whole table would.
    QTest::newRow("the end is set aside before the start")
        << "a a" << "a a a" << Spans{} << Spans{{0, 2}};
    QTest::newRow("empty side") << "" << "x" << Spans{} << Spans{};
    // Taken as one word, the whole line would count as changed; with a token per character only
    // units 2 and 3 differ.
    QTest::newRow("ideographs are tokens of their own")
        << QString::fromUtf8("我爱北京天安门") << QString::fromUtf8("我爱上海天安门") << Spans{{2, 4}}
        << Spans{{2, 4}};
    QTest::newRow("kana are tokens of their own")
        << QString::fromUtf8("すしをたべる") << QString::fromUtf8("すしをのむる") << Spans{{3, 5}} << Spans{{3, 5}};
    // The mark at unit 4 is what was removed, and "cafe" still matches, so the added side has no
    // span. The removed span is widened back to 3 so that it does not begin between a letter and
    // its mark.
    QTest::newRow("combining mark is highlighted with its letter")
        << QString::fromUtf8("cafe\u0301 ok") << "cafe ok" << Spans{{3, 5}} << Spans{};
    QTest::newRow("accented letter is part of the word")
        << QString::fromUtf8("caf\u00e9 ok") << "cafe ok" << Spans{{0, 4}} << Spans{{0, 4}};
    // Both emoji start with the same high surrogate. Comparing unit by unit would mark only 3 to 4
    // and cut the character in half.
    QTest::newRow("surrogate pair is one token")
        << QString::fromUtf8("x \U0001F600 y") << QString::fromUtf8("x \U0001F601 y") << Spans{{2, 4}}
        << Spans{{2, 4}};
    QTest::newRow("supplementary letter belongs to its word")
        << QString::fromUtf8("a\U0001D400b c") << QString::fromUtf8("a\U0001D401b c") << Spans{{0, 4}}
        << Spans{{0, 4}};
    // Runs of different length are different tokens, so the whole run is marked on both sides, not
    // just the two extra spaces.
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

void TestInlineDiff::budgetIsSharedAndSpent()
{
    InlineBudget budget;
    // 8 tokens against 8; 3 of each lie between the shared start and end:
    // 9 cells.
    const QString r = QStringLiteral("return a + b;");
    const QString a = QStringLiteral("return a * c;");
    // The middles are "+ b" and "* c"; the unchanged space between sign and letter is bridged, so
    // one span covers 9 to 12.
    QCOMPARE(comparePair(r, a, &budget).removed, (Spans{{9, 12}}));
    QCOMPARE(budget.remainingCells, kInlineFileCells - 9);

    // Pairs turned away by a gate draw nothing.
    const QString shortRow = QStringLiteral("a");
    comparePair(QString(2001, u'x'), shortRow, &budget);
    // Thirteen tokens against one can never be alike enough, and this is settled before the budget
    // is touched.
    const auto unequal = comparePair(QStringLiteral("a b c d e f g"), shortRow, &budget);
    QCOMPARE(budget.remainingCells, kInlineFileCells - 9);
    QVERIFY(unequal.removed.isEmpty());
}

void TestInlineDiff::spentBudgetStopsEveryLaterPair()
{
    InlineBudget budget;
    // One cell short of the nine this pair needs.
    budget.remainingCells = 8;
    const QString r = QStringLiteral("return a + b;");
    const QString a = QStringLiteral("return a * c;");
    const auto spent = comparePair(r, a, &budget);
    QVERIFY(spent.removed.isEmpty());
    QVERIFY(spent.added.isEmpty());
    // A pair that does not fit empties the budget instead of leaving the 8 cells, which is what
    // shuts out later, smaller pairs.
    QCOMPARE(budget.remainingCells, std::uint64_t(0));
    // Even a pair of one token each now gets nothing.
    const auto xy = comparePair(QStringLiteral("x"), QStringLiteral("y"), &budget);
    QVERIFY(xy.removed.isEmpty());
    QVERIFY(xy.added.isEmpty());

    // An exact fit is still compared.
    InlineBudget exact;
    exact.remainingCells = 9;
    QCOMPARE(comparePair(r, a, &exact).removed, (Spans{{9, 12}}));
    QCOMPARE(exact.remainingCells, std::uint64_t(0));
}

namespace {

// "a a a" of `n` tokens, words and spaces by turns.
QString tokens(int n)
{
    QString s;
    // Letters and spaces must alternate: two equal neighbours would join into one token, and the
    // count would no longer be `n`.
    for (int i = 0; i < n; ++i)
        s += (i % 2 == 0) ? u'a' : u' ';
    return s;
}

}  // namespace

void TestInlineDiff::tooManyTokens()
{
    // Between "<" and ">", a sign and "a a a": 400 tokens a side pass, 401
    // do not.
    InlineBudget budget;
    // The sign stands at opposite ends of the two middles, so the shared start stops after "<" and
    // the shared end before ">". All 400 tokens a side are left for the table, which costs 160,000
    // cells.
    const auto fits = comparePair(QStringLiteral("<+") + tokens(399) + u'>', u'<' + tokens(399) + QStringLiteral("->"),
                                  &budget);
    QCOMPARE(fits.removed, (Spans{{1, 2}}));
    QCOMPARE(fits.added, (Spans{{400, 401}}));
    QCOMPARE(budget.remainingCells, kInlineFileCells - 400 * 400);

    const auto over = comparePair(QStringLiteral("<+") + tokens(400) + u'>', u'<' + tokens(400) + QStringLiteral("->"),
                                  &budget);
    QVERIFY(over.removed.isEmpty());
    QVERIFY(over.added.isEmpty());
    // The refused pair draws nothing, so the total is still that of the first pair.
    QCOMPARE(budget.remainingCells, kInlineFileCells - 400 * 400);

    // Many tokens around a small change are no middle at all.
    const auto around = comparePair(tokens(600) + u'+' + tokens(600), tokens(600) + u'-' + tokens(600), &budget);
    QCOMPARE(around.removed, (Spans{{600, 601}}));
    QCOMPARE(budget.remainingCells, kInlineFileCells - 400 * 400 - 1);
}

void TestInlineDiff::longParagraph()
{
    // A translation paragraph of 5,000 characters, one word changed at
    // several places: exactly that word is marked, for one cell.
    QString words;
    for (int i = 0; words.size() < 5000; ++i)
        words += QStringLiteral("Lorem%1 ipsum dolor sit amet, ").arg(i % 37);
    words.truncate(5000);
    QCOMPARE(words.size(), 5000);
    for (const int at : {0, 1234, 2500, 4990}) {
        // The word that holds unit `at`.
        int start = at;
        // A position just past a word selects that word, because `start` walks back while `end`
        // stays put. Only a position with no letter or digit on either side leaves the two equal.
        while (start > 0 && words[start - 1].isLetterOrNumber())
            --start;
        int end = at;
        while (end < words.size() && words[end].isLetterOrNumber())
            ++end;
        if (end == start)
            ++end;  // a space or a comma: a token of its own
        QString changed = words;
        // "Quux" occurs nowhere else in the paragraph, so it cannot be matched to another word.
        changed.replace(start, end - start, QStringLiteral("Quux"));
        // A fresh budget for each position, so the check below sees the cost of one comparison.
        InlineBudget budget;
        const auto pair = comparePair(words, changed, &budget);
        const QString where = QStringLiteral("at %1").arg(at);
        QVERIFY2(pair.removed == (Spans{{start, end}}), qPrintable(where));
        QVERIFY2(pair.added == (Spans{{start, start + 4}}), qPrintable(where));
        QCOMPARE(budget.remainingCells, kInlineFileCells - 1);
    }
}

void TestInlineDiff::minifiedLine()
{
    // A minified script of over 1,000 tokens (nine a statement: var, the
    // space, the name, =, f, (, the number, ), ;) with one number changed.
    QString line;
    int numberAt = -1;
    const QString number = QString::number(70 * 7);
    for (int i = 0; i < 112; ++i) {
        const QString head = QStringLiteral("var a%1=f(").arg(i);
        // The offset is recorded while the line is built, before the number is appended, so it
        // need not be searched for among similar digits.
        if (i == 70)
            numberAt = static_cast<int>(line.size() + head.size());
        line += head + QString::number(i * 7) + QStringLiteral(");");
    }
    // 112 statements of nine tokens make 1,008, far beyond the 400 allowed in a middle; the pair
    // is compared because its middle is one number.
    QVERIFY(countTokens(line) >= 1000);
    QString changed = line;
    changed.replace(numberAt, number.size(), QStringLiteral("12345"));
    const auto pair = comparePair(line, changed, nullptr);
    QCOMPARE(pair.removed, (Spans{{numberAt, numberAt + int(number.size())}}));
    QCOMPARE(pair.added, (Spans{{numberAt, numberAt + 5}}));
}

// No application object is created, so a test added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestInlineDiff)
#include "test_inlinediff.moc"
