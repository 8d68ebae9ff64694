// Inline highlights never split a grapheme cluster: a letter and its
// combining marks, an Indic syllable, an emoji sequence, Hangul jamo.
#include "rowpair.h"

#include <QTest>
#include <QTextBoundaryFinder>

using namespace patch;
using patch::test::comparePair;

namespace {

using Spans = QList<InlineSpan>;

// Asks Qt's grapheme finder about both ends of each span. The end of the text counts as a
// boundary, and an empty list passes, so this check adds to the exact comparison and cannot
// replace it.
bool onClusterEdges(const QString& text, const Spans& spans)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (const auto& [start, end] : spans) {
        finder.setPosition(start);
        const bool startOk = finder.isAtBoundary();
        finder.setPosition(end);
        if (!startOk || !finder.isAtBoundary())
            return false;
    }
    return true;
}

}  // namespace

// Test table columns and QFETCH store values through the meta-type system; the macro specialises a
// global template, so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Spans)

class TestClusterSpans : public QObject {
    Q_OBJECT
private slots:
    void snappedToClusters_data();
    void snappedToClusters();
};

void TestClusterSpans::snappedToClusters_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("added");
    QTest::addColumn<Spans>("removedSpans");
    QTest::addColumn<Spans>("addedSpans");
    // The letters before the changed mark are shared by both lines; the
    // span takes them back with the mark.
    QTest::newRow("a with diaeresis, acute") << QString::fromUtf8("x a\u0308 y") << QString::fromUtf8("x a\u0301 y")
                                             << Spans{{2, 4}} << Spans{{2, 4}};
    // The two sides differ in length: "ab" is units 5 and 6, while the mark makes the added word
    // units 5 to 7.
    QTest::newRow("mark added to a letter") << QString::fromUtf8("name ab done") << QString::fromUtf8("name a\u0308b done")
                                            << Spans{{5, 7}} << Spans{{5, 8}};
    QTest::newRow("devanagari vowel sign") << QString::fromUtf8("क कि ख") << QString::fromUtf8("क का ख")
                                           << Spans{{2, 4}} << Spans{{2, 4}};
    QTest::newRow("devanagari conjunct") << QString::fromUtf8("x क्ष y") << QString::fromUtf8("x क्त y")
                                         << Spans{{2, 5}} << Spans{{2, 5}};
    QTest::newRow("emoji skin tone") << QString::fromUtf8("ok 👍🏽 go") << QString::fromUtf8("ok 👍🏿 go")
                                     << Spans{{3, 7}} << Spans{{3, 7}};
    // Three surrogate pairs and two joiners make 8 units, 2 to 9, though just the last emoji
    // differs.
    QTest::newRow("emoji joined by ZWJ") << QString::fromUtf8("a 👨‍👩‍👧 b") << QString::fromUtf8("a 👨‍👩‍👦 b")
                                         << Spans{{2, 10}} << Spans{{2, 10}};
    QTest::newRow("hangul jamo") << QString::fromUtf8("x \u1100\u1161 y") << QString::fromUtf8("x \u1100\u1162 y")
                                 << Spans{{2, 4}} << Spans{{2, 4}};
    // One letter differs, at 5, yet the span is the whole word.
    QTest::newRow("ascii untouched") << QStringLiteral("one two three") << QStringLiteral("one too three")
                                     << Spans{{4, 7}} << Spans{{4, 7}};
}

void TestClusterSpans::snappedToClusters()
{
    QFETCH(QString, removed);
    QFETCH(QString, added);
    QFETCH(Spans, removedSpans);
    QFETCH(Spans, addedSpans);
    InlineBudget budget;
    const auto pair = comparePair(removed, added, &budget);
    QCOMPARE(pair.removed, removedSpans);
    QCOMPARE(pair.added, addedSpans);
    // Checks the hand-written numbers too: an expected span that splits a cluster fails here.
    QVERIFY(onClusterEdges(removed, pair.removed));
    QVERIFY(onClusterEdges(added, pair.added));
}

QTEST_GUILESS_MAIN(TestClusterSpans)
#include "test_clusterspans.moc"
