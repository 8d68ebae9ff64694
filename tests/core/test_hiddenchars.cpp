// Which characters are shown as marks: those marked wherever they stand,
// and the joiners and variation selectors, marked unless they take part in
// what their neighbours show (emoji sequences, Indic conjuncts, joining
// scripts, variants of a character).

#include "scan/displaytext.h"
#include "scan/hiddenchars.h"

#include <QTest>
#include <QTextBoundaryFinder>

using namespace patch;

namespace {

QString character(char32_t c) { return QStringView(QChar::fromUcs4(c)).toString(); }

QString mark(char32_t c) { return QLatin1Char('[') + markName(c) + QLatin1Char(']'); }

// A grapheme boundary at `i` of `text`, by the toolkit's own rules.
bool graphemeBoundary(const QString& text, qsizetype i)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(i);
    return finder.isAtBoundary();
}

}  // namespace

class TestHiddenChars : public QObject {
    Q_OBJECT
private slots:
    void markedWherever_data();
    void markedWherever();
    void inContext_data();
    void inContext();
    void everyUnitAlone();
    void pairsEscaped();
};

void TestHiddenChars::markedWherever_data()
{
    QTest::addColumn<uint>("code");

    const std::initializer_list<uint> codes = {
        0x00AD, 0x034F, 0x061C, 0x115F, 0x1160, 0x17B4, 0x17B5, 0x180E, 0x2028, 0x2029, 0x2060, 0x2061, 0x2062,
        0x2063, 0x2064, 0x2065, 0x206A, 0x206B, 0x206C, 0x206D, 0x206E, 0x206F, 0x3164, 0xFFA0, 0xFFF0, 0xFFF8,
        0xFFF9, 0xFFFA, 0xFFFB,
        // Tag characters (pairs), the rest of their plane but the selectors,
        // and the other format characters beyond the first plane.
        0xE0000, 0xE0001, 0xE0020, 0xE0041, 0xE007E, 0xE007F, 0xE0080, 0xE00FF, 0xE01F0, 0xE0FFF, 0x1BCA0,
        0x1BCA3, 0x1D173, 0x1D17A,
        // Those marked before: controls, DEL, C1, zero width space, marks
        // of direction, the byte-order mark.
        0x0000, 0x001B, 0x007F, 0x0085, 0x009B, 0x200B, 0x200E, 0x200F, 0x202A, 0x202E, 0x2066, 0x2069, 0xFEFF};
    for (uint c : codes)
        QTest::addRow("U+%04X", c) << c;
}

// Alone, between letters, after an emoji and after a virama: always a mark.
void TestHiddenChars::markedWherever()
{
    QFETCH(uint, code);
    const char32_t c = code;
    QVERIFY(isShownAsMark(c));
    const QString m = mark(c);
    const QString ch = character(c);
    QCOMPARE(markedText(ch), m);
    QCOMPARE(markedText(QStringLiteral("a") + ch + QStringLiteral("b")), QStringLiteral("a") + m + QStringLiteral("b"));
    const QString emoji = QStringLiteral("\U0001F468");
    QCOMPARE(markedText(emoji + ch + emoji), emoji + m + emoji);
    const QString virama = QStringLiteral("\u0915\u094D");
    QCOMPARE(markedText(virama + ch + QStringLiteral("\u0937")), virama + m + QStringLiteral("\u0937"));
    QCOMPARE(markLength(ch, 0), static_cast<int>(ch.size()));
}

void TestHiddenChars::inContext_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marked");

    const QString same;  // no marks: the text as it stands
    // Emoji.
    QTest::newRow("family") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") << same;
    QTest::newRow("heart with its emoji style") << QStringLiteral("\u2764\uFE0F") << same;
    QTest::newRow("heart in text style") << QStringLiteral("\u2764\uFE0E") << same;
    QTest::newRow("rainbow flag") << QStringLiteral("\U0001F3F3\uFE0F\u200D\U0001F308") << same;
    QTest::newRow("skin tone before the joiner") << QStringLiteral("\U0001F469\U0001F3FD\u200D\U0001F4BB") << same;
    QTest::newRow("kiss: a styled heart inside")
        << QStringLiteral("\U0001F468\u200D\u2764\uFE0F\u200D\U0001F48B\u200D\U0001F468") << same;
    QTest::newRow("black cat") << QStringLiteral("\U0001F408\u200D\u2B1B") << same;
    QTest::newRow("keycap") << QStringLiteral("1\uFE0F\u20E3 #\uFE0F\u20E3") << same;
    // Indic conjuncts and half forms.
    QTest::newRow("devanagari half form, ZWJ") << QStringLiteral("\u0915\u094D\u200D\u0937") << same;
    QTest::newRow("devanagari visible virama, ZWNJ") << QStringLiteral("\u0915\u094D\u200C\u0937") << same;
    QTest::newRow("eyelash ra") << QStringLiteral("\u0930\u200D\u094D\u092F") << same;
    QTest::newRow("malayalam chillu") << QStringLiteral("\u0D23\u0D4D\u200D") << same;
    QTest::newRow("bengali") << QStringLiteral("\u0995\u09CD\u200C\u09B7") << same;
    // Joining scripts.
    QTest::newRow("persian word with ZWNJ") << QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645") << same;
    QTest::newRow("ZWNJ past a vowel mark") << QStringLiteral("\u0645\u0650\u200C\u062E") << same;
    QTest::newRow("arabic ZWJ between letters") << QStringLiteral("\u0628\u200D\u0628") << same;
    // Variants of a character.
    QTest::newRow("ideographic variation") << QStringLiteral("\u845B\U000E0100") << same;
    QTest::newRow("mongolian free variation") << QStringLiteral("\u1820\u180B\u1821\u180F") << same;
    QTest::newRow("standardized variant of a symbol") << QStringLiteral("\u2229\uFE00") << same;

    // Standing alone.
    QTest::newRow("ZWJ alone") << QStringLiteral("\u200D") << mark(0x200D);
    QTest::newRow("ZWNJ alone") << QStringLiteral("\u200C") << mark(0x200C);
    QTest::newRow("ZWJ between ASCII letters") << QStringLiteral("a\u200Db") << QStringLiteral("a[U+200D]b");
    QTest::newRow("ZWNJ between ASCII letters") << QStringLiteral("a\u200Cb") << QStringLiteral("a[U+200C]b");
    QTest::newRow("ZWJ between latin letters") << QStringLiteral("\u00E9\u200D\u00E9") << QStringLiteral("\u00E9[U+200D]\u00E9");
    QTest::newRow("ZWJ opens the text") << QStringLiteral("\u200D\U0001F469") << QStringLiteral("[U+200D]\U0001F469");
    QTest::newRow("ZWJ ends the text") << QStringLiteral("\U0001F468\u200D") << QStringLiteral("\U0001F468[U+200D]");
    QTest::newRow("ZWJ from an emoji to a letter") << QStringLiteral("\U0001F468\u200Da") << QStringLiteral("\U0001F468[U+200D]a");
    QTest::newRow("ZWJ from a letter to an emoji") << QStringLiteral("a\u200D\U0001F469") << QStringLiteral("a[U+200D]\U0001F469");
    QTest::newRow("two joiners in a row")
        << QStringLiteral("\U0001F468\u200D\u200D\U0001F469") << QStringLiteral("\U0001F468[U+200D][U+200D]\U0001F469");
    QTest::newRow("ZWJ between consonants without a virama")
        << QStringLiteral("\u0915\u200D\u0937") << QStringLiteral("\u0915[U+200D]\u0937");
    QTest::newRow("ZWJ before a virama, after no letter")
        << QStringLiteral(" \u200D\u094D") << QStringLiteral(" [U+200D]\u094D");
    QTest::newRow("ZWNJ after alef, which joins nothing after it")
        << QStringLiteral("\u0627\u200C\u0628") << QStringLiteral("\u0627[U+200C]\u0628");
    QTest::newRow("selector alone") << QStringLiteral("\uFE0F") << mark(0xFE0F);
    QTest::newRow("selector after an ASCII letter") << QStringLiteral("a\uFE0F") << QStringLiteral("a[U+FE0F]");
    QTest::newRow("selector after a space") << QStringLiteral("\u2764 \uFE0F") << QStringLiteral("\u2764 [U+FE0F]");
    QTest::newRow("second selector") << QStringLiteral("\u2764\uFE0F\uFE0F") << QStringLiteral("\u2764\uFE0F[U+FE0F]");
    QTest::newRow("selector after a combining mark")
        << QStringLiteral("e\u0301\uFE00") << QStringLiteral("e\u0301[U+FE00]");
    QTest::newRow("only the emoji and text styles follow a digit") << QStringLiteral("1\uFE00") << QStringLiteral("1[U+FE00]");
    QTest::newRow("selector beyond the first plane alone")
        << QStringLiteral("x\U000E0100") << QStringLiteral("x[U+E0100]");
    QTest::newRow("mongolian selector after a latin letter") << QStringLiteral("a\u180B") << QStringLiteral("a[U+180B]");
    QTest::newRow("selector after a mark of the rule") << QStringLiteral("\u00AD\uFE0F") << QStringLiteral("[U+00AD][U+FE0F]");
    // Tag characters are marks even in a flag's tag sequence.
    QTest::newRow("tag sequence of a flag")
        << QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E007F")
        << QStringLiteral("\U0001F3F4[U+E0067][U+E0062][U+E007F]");
}

void TestHiddenChars::inContext()
{
    QFETCH(QString, text);
    QFETCH(QString, marked);
    const QString expected = marked.isNull() ? text : marked;
    QCOMPARE(markedText(text), expected);
    // A joiner or a selector left as it is lies inside a cluster by the
    // toolkit's own grapheme rules (never at the start of one).
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = markedCode(text, i);
        if ((isJoiner(c) || isVariationSelector(c)) && markLength(text, i) == 0)
            QVERIFY2(!graphemeBoundary(text, i), qPrintable(QStringLiteral("unit %1").arg(i)));
    }
}

// Every unit of the first plane on its own: a mark exactly when it is
// marked wherever it stands, a joiner or a selector, whatever shortcut the
// rule takes for the ranges that hold none of them.
void TestHiddenChars::everyUnitAlone()
{
    int marks = 0;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString text(QChar(static_cast<char16_t>(c)));
        const bool expected = isShownAsMark(c) || isJoiner(c) || isVariationSelector(c);
        if (markLength(text, 0) != (expected ? 1 : 0))
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
        marks += expected;
    }
    // C0 but the tab, DEL and C1; U+00AD, U+034F, U+061C, U+115F–U+1160,
    // U+17B4–U+17B5, U+180B–U+180F, U+200B–U+200F, U+2028–U+202E,
    // U+2060–U+206F, U+3164, U+FE00–U+FE0F, U+FEFF, U+FFA0, U+FFF0–U+FFFB.
    QCOMPARE(marks, 31 + 33 + 1 + 1 + 1 + 2 + 2 + 5 + 5 + 7 + 16 + 1 + 16 + 1 + 1 + 12);
    // A lone half of a pair is drawn as the font draws it.
    QCOMPARE(markLength(QStringView(u"\xDB40"), 0), 0);
    QCOMPARE(markLength(QStringView(u"\xDC41x"), 0), 0);
}

void TestHiddenChars::pairsEscaped()
{
    const QString tagged = QStringLiteral("a\U000E0041b\u2028c");
    QCOMPARE(markedText(tagged), QStringLiteral("a[U+E0041]b[U+2028]c"));
    QCOMPARE(escapedText(tagged), QStringLiteral("a\\U000e0041b\\u2028c"));
    // The second half of a marked pair is never a mark of its own.
    QCOMPARE(markLength(tagged, 1), 2);
    QCOMPARE(markLength(tagged, 2), 0);
    QCOMPARE(markedCode(tagged, 1), char32_t(0xE0041));
}

QTEST_GUILESS_MAIN(TestHiddenChars)
#include "test_hiddenchars.moc"
