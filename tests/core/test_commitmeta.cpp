// Mailbox separator lines and the display form of commit subjects.

#include "scan/commitmeta.h"

#include <QTest>

using namespace patch;

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row,
// so the two names must change together. The slots share no members: a row's columns are all that
// pass from one to the other.
class TestCommitMeta : public QObject {
    Q_OBJECT
private slots:
    void separator_data();
    void separator();
    void cleanSubject_data();
    void cleanSubject();
};

// Rows with git's date form and a hash match whatever afterBlank says; the other mbox forms need
// it true. Literals are wrapped in QByteArray because Qt Test stores a bare one as a QString,
// which would not fit the column's type.
void TestCommitMeta::separator_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("afterBlank");
    QTest::addColumn<bool>("matches");
    // Empty both for refused lines and for separators that match without naming a commit.
    QTest::addColumn<QByteArray>("hash");
    const QByteArray sha40 = "8d7c2f3e4b5a69788796a5b4c3d2e1f00f1e2d3c";
    QTest::newRow("git format-patch") << "From " + sha40 + " Mon Sep 17 00:00:00 2001" << false << true << sha40;
    QTest::newRow("git's form after a blank line") << "From " + sha40 + " Mon Sep 17 00:00:00 2001" << true << true
                                                   << sha40;
    QTest::newRow("seven digits") << QByteArray("From abcdef0 Mon Sep 17 00:00:00 2001") << false << true
                                  << QByteArray("abcdef0");
    // The hash comes back in the case it was written in, and a one-digit day is padded with a
    // second blank.
    QTest::newRow("upper-case hex, one-digit day")
        << QByteArray("From ABCDEF01 Tue Jan  2 13:04:05 2024") << false << true << QByteArray("ABCDEF01");
    QTest::newRow("trailing blanks") << QByteArray("From abcdef0 Mon Sep 17 00:00:00 2001  ") << false << true
                                     << QByteArray("abcdef0");
    // afterBlank is true here, so the refusal has to come from the colon and not from the line's
    // position.
    QTest::newRow("from header") << QByteArray("From: A U Thor <a@example.com>") << true << false << QByteArray();
    // Other mbox forms: separators after a blank line only, and no hash.
    QTest::newRow("mail client") << QByteArray("From zoe@example.org Sat Jan  2 00:00:00 2027") << true << true
                                 << QByteArray();
    QTest::newRow("mail client, not after a blank line")
        << QByteArray("From zoe@example.org Sat Jan  2 00:00:00 2027") << false << false << QByteArray();
    QTest::newRow("mboxrd archive") << QByteArray("From mboxrd@z Thu Jan  1 00:00:00 1970") << true << true
                                    << QByteArray();
    QTest::newRow("b4") << QByteArray("From git@z Thu Jan  1 00:00:00 1970") << true << true << QByteArray();
    // One digit short of the shortest hash above: the line still matches, but only as an mbox
    // separator, so no hash is reported.
    QTest::newRow("six hex digits are a sender") << QByteArray("From abcdef Mon Sep 17 00:00:00 2001") << true
                                                 << true << QByteArray();
    QTest::newRow("zone after the year") << QByteArray("From a@b Sat Jan  2 00:00:00 2027 +0100") << true << true
                                         << QByteArray();
    QTest::newRow("named zone before the year") << QByteArray("From a@b Sat Jan  2 00:00:00 PST 2027") << true
                                                << true << QByteArray();
    QTest::newRow("no seconds") << QByteArray("From a@b Sat Jan  2 00:00 2027") << true << true << QByteArray();
    // The trailing zone takes the line out of git's form, so seven hex digits count as a sender
    // here.
    QTest::newRow("git's hash with a zone is an mbox line")
        << QByteArray("From abcdef0 Mon Sep 17 00:00:00 2001 +0000") << true << true << QByteArray();
    // A zone may stand before or after the year, as the rows above show, but not in both places.
    QTest::newRow("two zones") << QByteArray("From a@b Sat Jan  2 00:00:00 +0100 2027 +0100") << true << false
                               << QByteArray();
    QTest::newRow("message text") << QByteArray("From the start, we knew") << true << false << QByteArray();
    // The date alone would pass; two words where one sender belongs make it prose.
    QTest::newRow("message text with a date") << QByteArray("From then on Sat Jan  2 00:00:00 2027") << true
                                              << false << QByteArray();
    QTest::newRow("blank after From") << QByteArray("From  a@b Sat Jan  2 00:00:00 2027") << true << false
                                      << QByteArray();
    QTest::newRow("lower-case day") << QByteArray("From abcdef0 mon Sep 17 00:00:00 2001") << true << false
                                    << QByteArray();
    QTest::newRow("two-digit year") << QByteArray("From abcdef0 Mon Sep 17 00:00:00 01") << true << false
                                    << QByteArray();
    QTest::newRow("three-digit day") << QByteArray("From a@b Sat Jan 002 00:00:00 2027") << true << false
                                     << QByteArray();
    QTest::newRow("no date") << QByteArray("From abcdef0") << true << false << QByteArray();
    QTest::newRow("hash and message text") << QByteArray("From abcdef0 on, we do this") << true << false
                                           << QByteArray();
}

void TestCommitMeta::separator()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, afterBlank);
    QFETCH(bool, matches);
    QFETCH(QByteArray, hash);
    // Fresh for each row, so a hash left from an earlier row cannot satisfy the comparison.
    QByteArray found;
    // A failed QCOMPARE leaves the function, so the hash is compared only once the verdict is
    // right.
    QCOMPARE(isMailSeparator(line, afterBlank, &found), matches);
    QCOMPARE(found, hash);
}

void TestCommitMeta::cleanSubject_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("clean");
    QTest::newRow("series bracket") << "[PATCH 3/7] Fix the frobnicator" << "Fix the frobnicator";
    QTest::newRow("plain bracket") << "[PATCH] Fix it" << "Fix it";
    QTest::newRow("versioned") << "[PATCH v2 01/12] net: tidy" << "net: tidy";
    QTest::newRow("other bracket stays") << "[RFC PATCH] idea" << "[RFC PATCH] idea";
    QTest::newRow("PATCHES stays") << "[PATCHES] many" << "[PATCHES] many";
    QTest::newRow("only the bracket") << "[PATCH]" << "";
    // The closing bracket comes after 47 characters, too far for a prefix, so the subject stays
    // whole.
    QTest::newRow("bracket too far") << "[PATCH " + QString(40, QLatin1Char('x')) + "] tail"
                                     << "[PATCH " + QString(40, QLatin1Char('x')) + "] tail";
    QTest::newRow("white space collapsed") << "  Fix\t  the   thing  " << "Fix the thing";
    QTest::newRow("q word") << "=?UTF-8?q?Caf=C3=A9_au_lait?=" << QStringLiteral("Caf\u00E9 au lait");
    QTest::newRow("b word") << "=?utf-8?B?w6l0w6k=?=" << QStringLiteral("\u00E9t\u00E9");
    // The blank between two encoded words is dropped; the one in the result comes from the
    // underscore that opens the second word.
    QTest::newRow("adjacent words join") << "=?utf-8?q?Caf=C3=A9?= =?utf-8?q?_cr=C3=A8me?="
                                         << QStringLiteral("Caf\u00E9 cr\u00E8me");
    QTest::newRow("folded words join") << "[PATCH] =?utf-8?q?a?=   =?utf-8?q?b?=" << "ab";
    QTest::newRow("word then text keeps space") << "=?utf-8?q?Fix?= the bug" << "Fix the bug";
    QTest::newRow("glued colon kept") << "=?utf-8?q?Fix?=: the bug" << "Fix: the bug";
    // The colon separates the words, so the blank after it is ordinary text and stays.
    QTest::newRow("glued colon, then a word") << "=?utf-8?q?a?=: =?utf-8?q?b?=" << "a: b";
    QTest::newRow("latin-1 charset") << "=?ISO-8859-1?Q?Gr=FC=DFe?=" << QStringLiteral("Gr\u00FC\u00DFe");
    QTest::newRow("unknown charset stays") << "=?x-nonsense?q?abc?= x" << "=?x-nonsense?q?abc?= x";
    QTest::newRow("unknown encoding stays") << "=?utf-8?x?abc?=" << "=?utf-8?x?abc?=";
    // The byte FF never occurs in UTF-8, so the word is kept as written and not shown with
    // replacement characters.
    QTest::newRow("invalid bytes stay") << "=?utf-8?q?=FF?=" << "=?utf-8?q?=FF?=";
    QTest::newRow("unterminated stays") << "=?utf-8?q?abc" << "=?utf-8?q?abc";
    // An escape takes two hex digits; "=4" has one and stays as text, while the word around it is
    // still decoded.
    QTest::newRow("short escape is literal") << "=?utf-8?q?a=4?=" << "a=4";
    // Decoding must come before the prefix is cut: =5B and =5D become brackets, giving "[PATCH
    // 2/3] Add", then "Add".
    QTest::newRow("prefix after decoding") << "=?utf-8?q?=5BPATCH_2/3=5D_Add?=" << "Add";
}

void TestCommitMeta::cleanSubject()
{
    QFETCH(QString, subject);
    QFETCH(QString, clean);
    // The qualifier is needed: inside this slot the plain name finds the slot itself, which takes
    // no arguments and hides the function under test.
    QCOMPARE(patch::cleanSubject(subject), clean);
}

// Runs under a QCoreApplication, so no display is needed. The moc include has to follow because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCommitMeta)
#include "test_commitmeta.moc"
