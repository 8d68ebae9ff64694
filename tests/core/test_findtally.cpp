// The steps of FindTally, which adds its counts up in a binary indexed
// tree, against the plain findStep that adds them up each time: the cases
// of the order's own table, then orders of many lengths (powers of two and
// their neighbours, where the tree's ranges end) with matches in one stop,
// at either end, everywhere and nowhere, each walked on and back through
// every match and round the ends, with counts given at the start and added
// afterwards.

#include "document/findorder.h"
#include "document/findtally.h"

#include <QTest>

#include <vector>

using namespace patch;

// Checks a tally's steps in two ways: against places written out by hand for a small order, and
// against findStep on generated orders, where each side walks from its own last answer. The
// generated stops carry their index, so the counts a row supplies can be looked up again from a
// stop alone. A last case covers a tally with no order and one with an empty order. The metatype
// declarations stand at global scope, as Qt requires, and let places and count vectors travel as
// test data columns.
Q_DECLARE_METATYPE(patch::FindPlace)
Q_DECLARE_METATYPE(std::vector<std::int64_t>)

namespace {

// Stop i of an order: a file, every fourth a commit's message.
FindStop stopAt(int i)
{
    // The index goes into one field and the other is -1, so stop 3 is {-1, 3} and stop 4 is {4,
    // -1}. No two stops of an order are equal, and the index can be read back from either kind.
    return i % 4 == 3 ? FindStop{-1, std::int32_t(i)} : FindStop{std::int32_t(i), -1};
}

QList<FindStop> orderOf(int n)
{
    QList<FindStop> stops;
    for (int i = 0; i < n; ++i)
        stops.append(stopAt(i));
    return stops;
}

bool samePlace(const FindPlace& a, const FindPlace& b)
{
    return a.stop == b.stop && a.inStop == b.inStop && a.place == b.place;
}

// Spells out the same fields samePlace compares, so a failed check shows which of them differs.
QByteArray describe(const FindPlace& p)
{
    return QByteArray("file ") + QByteArray::number(p.stop.file) + " commit " + QByteArray::number(p.stop.commit)
        + " in " + QByteArray::number(p.inStop) + " place " + QByteArray::number(p.place);
}

}  // namespace

class TestFindTally : public QObject {
    Q_OBJECT
private slots:
    void theOrdersTable_data()
    {
        QTest::addColumn<FindPlace>("current");
        QTest::addColumn<int>("dir");
        QTest::addColumn<FindPlace>("expected");
        // A place counts from 1 over the whole order, inStop from 0 within its stop. The first
        // match in f2 follows 1 + 2 + 0 others, hence inStop 0 and place 4.
        const FindStop f0{0, -1}, m0{-1, 0}, f2{2, -1};
        // f0 (1 match), m0 (2), f1 (none), f2 (3): six in all.
        QTest::newRow("from none, on") << FindPlace() << +1 << FindPlace{f0, 0, 1};
        QTest::newRow("from none, back") << FindPlace() << -1 << FindPlace{f2, 2, 6};
        QTest::newRow("file to message") << FindPlace{f0, 0, 1} << +1 << FindPlace{m0, 0, 2};
        QTest::newRow("within the message") << FindPlace{m0, 0, 2} << +1 << FindPlace{m0, 1, 3};
        QTest::newRow("over a stop without matches") << FindPlace{m0, 1, 3} << +1 << FindPlace{f2, 0, 4};
        QTest::newRow("back over it") << FindPlace{f2, 0, 4} << -1 << FindPlace{m0, 1, 3};
        QTest::newRow("message back to the file") << FindPlace{m0, 0, 2} << -1 << FindPlace{f0, 0, 1};
        QTest::newRow("round the end") << FindPlace{f2, 2, 6} << +1 << FindPlace{f0, 0, 1};
        QTest::newRow("round the start") << FindPlace{f0, 0, 1} << -1 << FindPlace{f2, 2, 6};
        // An unlisted stop counts as no current place: its place 9 is ignored, and the step goes
        // to the first or last match by direction.
        QTest::newRow("from a stop not listed, on") << FindPlace{{7, -1}, 0, 9} << +1 << FindPlace{f0, 0, 1};
        QTest::newRow("from a stop not listed, back") << FindPlace{{7, -1}, 0, 9} << -1 << FindPlace{f2, 2, 6};
        QTest::newRow("from a message not listed") << FindPlace{{-1, 5}, 0, 2} << +1 << FindPlace{f0, 0, 1};
    }
    void theOrdersTable()
    {
        QFETCH(FindPlace, current);
        QFETCH(int, dir);
        QFETCH(FindPlace, expected);
        const QList<FindStop> stops{{0, -1}, {-1, 0}, {1, -1}, {2, -1}};
        const auto countIn = [](const FindStop& s) -> std::int64_t {
            return s.commit == 0 ? 2 : s.file == 0 ? 1 : s.file == 2 ? 3 : 0;
        };
        FindTally tally;
        tally.setOrder(stops, countIn);
        const FindPlace got = tally.step(current, dir);
        QVERIFY2(samePlace(got, expected), describe(got).constData());
        // The plain search must give the expected place too, since the walks below take it as
        // their reference.
        QVERIFY(samePlace(got, findStep(stops, countIn, current, dir)));
    }

    void walksAsFindStepDoes_data()
    {
        QTest::addColumn<std::vector<std::int64_t>>("counts");
        // Starts from n zeros and writes the given counts over them, so each index must lie below
        // n.
        const auto with = [](int n, std::initializer_list<std::pair<int, std::int64_t>> at) {
            std::vector<std::int64_t> c(std::size_t(n), 0);
            for (const auto& [i, k] : at)
                c[std::size_t(i)] = k;
            return c;
        };
        const auto everywhere = [](int n) {
            std::vector<std::int64_t> c;
            for (int i = 0; i < n; ++i)
                c.push_back(i % 3);  // 0, 1, 2, 0, ...
            return c;
        };
        QTest::newRow("one stop, one match") << with(1, {{0, 1}});
        QTest::newRow("one stop, none") << with(1, {});
        QTest::newRow("two, the second") << with(2, {{1, 3}});
        for (const int n : {7, 8, 9, 15, 16, 17, 64, 1000}) {
            const QByteArray len = QByteArray::number(n);
            QTest::newRow(("first of " + len).constData()) << with(n, {{0, 2}});
            QTest::newRow(("last of " + len).constData()) << with(n, {{n - 1, 2}});
            QTest::newRow(("middle of " + len).constData()) << with(n, {{n / 2, 1}});
            QTest::newRow(("both ends of " + len).constData()) << with(n, {{0, 1}, {n - 1, 4}});
            QTest::newRow(("everywhere in " + len).constData()) << everywhere(n);
            QTest::newRow(("none in " + len).constData()) << with(n, {});
        }
    }
    void walksAsFindStepDoes()
    {
        QFETCH(std::vector<std::int64_t>, counts);
        const int n = int(counts.size());
        const QList<FindStop> stops = orderOf(n);
        // Reads the index back from whichever field holds it. An index outside the counts, or -1
        // when both fields are unset, gives 0 instead of reading past the vector.
        const auto countOf = [&counts](const FindStop& s) {
            const int i = s.file >= 0 ? s.file : s.commit;
            return i >= 0 && std::size_t(i) < counts.size() ? counts[std::size_t(i)] : 0;
        };
        std::int64_t total = 0;
        for (const std::int64_t c : counts)
            total += c;
        // Given whole at the start, and given half then added: the same.
        FindTally whole;
        whole.setOrder(stops, countOf);
        FindTally added;
        // Integer division rounds down, so a count of 1 starts as 0 and the stop gets its first
        // match only through add.
        added.setOrder(stops, [&](const FindStop& s) { return countOf(s) / 2; });
        // Adds the count less its half, not the half again: 3 starts as 1 and gains 2, where a
        // second half would lose one.
        for (int i = 0; i < n; ++i)
            added.add(stopAt(i), counts[std::size_t(i)] - counts[std::size_t(i)] / 2);
        added.add({std::int32_t(n + 5), -1}, 9);  // a stop not in the order: nothing
        QCOMPARE(whole.total(), total);
        QCOMPARE(added.total(), total);
        for (const int dir : {+1, -1}) {
            // Each walk feeds on its own previous result, so all three start from no place in each
            // direction.
            FindPlace plain, fromWhole, fromAdded;
            // Every match and once round the end.
            for (std::int64_t k = 0; k <= total + 1; ++k) {
                plain = findStep(stops, countOf, plain, dir);
                fromWhole = whole.step(fromWhole, dir);
                fromAdded = added.step(fromAdded, dir);
                QVERIFY2(samePlace(fromWhole, plain), (describe(fromWhole) + " / " + describe(plain)).constData());
                QVERIFY2(samePlace(fromAdded, plain), (describe(fromAdded) + " / " + describe(plain)).constData());
                // Both tallies were just found equal to plain, so checking its place covers them
                // as well.
                if (total == 0)
                    QCOMPARE(plain.place, std::int64_t(0));
            }
        }
    }

    void noOrderFindsNothing()
    {
        FindTally tally;
        QVERIFY(!tally.hasOrder());
        QCOMPARE(tally.step({}, +1).place, std::int64_t(0));
        // Without an order there is no stop to hold the count, so the total stays 0.
        tally.add({0, -1}, 3);
        QCOMPARE(tally.total(), std::int64_t(0));
        // An empty order still counts as set, but has no stop for the count of 1 to apply to, so a
        // step finds place 0.
        tally.setOrder({}, [](const FindStop&) { return std::int64_t(1); });
        QVERIFY(tally.hasOrder());
        QCOMPARE(tally.step({}, -1).place, std::int64_t(0));
    }
};

// Runs the slots without creating an application object. The moc include below is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestFindTally)
#include "test_findtally.moc"
