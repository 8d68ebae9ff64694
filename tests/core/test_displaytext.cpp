// The one rule for hidden, direction and control characters in patch text:
// the marks labels show, the escapes terminals get, and the cut of text no
// real commit holds.

#include "scan/displaytext.h"

#include <QTest>

// Runs strings with invisible or control characters through the label form and the terminal form
// and compares both with fixed text. Each table row gives one input and its two outcomes, and the
// slot then scans the escaped form for anything that would still need a mark. The last slot checks
// the length limit, which counts UTF-16 units and has to respect surrogate pairs.
class TestDisplayText : public QObject {
    Q_OBJECT
private slots:
    void forms_data();
    void forms();
    void cutKeepsPairs();
};

void TestDisplayText::forms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << "a b/c.txt" << "a b/c.txt" << "a b/c.txt";
    // A tab is harmless in a label and stays, but the terminal form spells it out.
    QTest::newRow("tab stays in labels") << "a\tb" << "a\tb" << "a\\tb";
    QTest::newRow("line ends") << "a\nb\rc" << "a[U+000A]b[U+000D]c" << "a\\nb\\rc";
    QTest::newRow("escape and bell") << "\x1b]0;x\x07" << "[U+001B]]0;x[U+0007]" << "\\033]0;x\\a";
    // The length of 4 is given because the text holds a zero byte, at which a plain C string would
    // end.
    QTest::newRow("NUL and DEL") << QString::fromUtf8("a\0b\x7f", 4) << "a[U+0000]b[U+007F]" << "a\\000b\\177";
    QTest::newRow("C1 control") << QStringLiteral("a\u009bb") << "a[U+009B]b" << "a\\u009bb";
    QTest::newRow("override") << QStringLiteral("\u202etxt.exe") << "[U+202E]txt.exe" << "\\u202etxt.exe";
    QTest::newRow("zero width, isolate, BOM") << QStringLiteral("\u200b\u2066\ufeff")
                                              << "[U+200B][U+2066][U+FEFF]" << "\\u200b\\u2066\\ufeff";
    // Backslashes are doubled in the terminal form. Otherwise a typed backslash and n would look
    // the same as an escaped line feed.
    QTest::newRow("backslash") << "a\\n" << "a\\n" << "a\\\\n";
    QTest::newRow("line separator fakes an author line")
        << QStringLiteral("Mon, 1 Jan 2024 00:00:00 +0000\u2028Author: fake")
        << "Mon, 1 Jan 2024 00:00:00 +0000[U+2028]Author: fake" << "Mon, 1 Jan 2024 00:00:00 +0000\\u2028Author: fake";
    QTest::newRow("paragraph separator, soft hyphen") << QStringLiteral("a\u2029b\u00ad") << "a[U+2029]b[U+00AD]"
                                                      << "a\\u2029b\\u00ad";
    // A character above U+FFFF is two units in a QString but gets one mark, and the long escape
    // with eight digits.
    QTest::newRow("tag characters") << QStringLiteral("x\U000E0041") << "x[U+E0041]" << "x\\U000e0041";
    // The joiner is invisible too, but here it binds two emoji into one sign, so both forms leave
    // it alone.
    QTest::newRow("joiners of an emoji sequence") << QStringLiteral("\U0001F468\u200D\U0001F469")
                                                  << QStringLiteral("\U0001F468\u200D\U0001F469")
                                                  << QStringLiteral("\U0001F468\u200D\U0001F469");
    QTest::newRow("no-break space and accents") << QStringLiteral("caf\u00e9\u00a0x") << QStringLiteral("caf\u00e9\u00a0x")
                                                << QStringLiteral("caf\u00e9\u00a0x");
}

void TestDisplayText::forms()
{
    QFETCH(QString, text);
    QFETCH(QString, marked);
    QFETCH(QString, escaped);
    QCOMPARE(patch::markedText(text), marked);
    QCOMPARE(patch::escapedText(text), escaped);
    // Escaping must leave nothing to mark: markLength is 0 at each position, and no raw tab
    // remains.
    const QString e = patch::escapedText(text);
    for (qsizetype i = 0; i < e.size(); ++i)
        QVERIFY(patch::markLength(e, i) == 0 && e.at(i) != QLatin1Char('\t'));
}

void TestDisplayText::cutKeepsPairs()
{
    QCOMPARE(patch::cutText(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    QCOMPARE(patch::cutText(QStringLiteral("abcd"), 3), QStringLiteral("abc\u2026"));
    // U+1F600 is two units; the cut never leaves half of it.
    QCOMPARE(patch::cutText(QStringLiteral("ab\U0001F600c"), 3), QStringLiteral("ab\u2026"));
    // The extra unit is the ellipsis, which is added on top of the limit.
    QCOMPARE(patch::shownText(QString(100000, QLatin1Char('S'))).size(), patch::kMaxLabelChars + 1);
    // A part of a longer text is cut by the same rule, its own length alone.
    const QString whole = QStringLiteral("xxab\U0001F600cyy");
    // The slice is a, b, the two halves of the emoji, and c. A limit of 3 falls between the
    // halves, so the cut moves back to 2.
    QCOMPARE(patch::cutText(QStringView(whole).sliced(2, 5), 3), QStringLiteral("ab\u2026"));
    // Five units fit a limit of 5, so no ellipsis appears although the text around the slice goes
    // on.
    QCOMPARE(patch::cutText(QStringView(whole).sliced(2, 5), 5), QStringLiteral("ab\U0001F600c"));
}

QTEST_GUILESS_MAIN(TestDisplayText)
#include "test_displaytext.moc"
