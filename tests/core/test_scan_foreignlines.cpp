// Hand-made lines next to the forms other producers write: what Subversion,
// CVS and GNU diff would almost write, octopus hunk headers, folded mail
// headers, index lines, quoted names, final line feeds and line numbers at
// the end of 32 bits. Each gives a clear outcome.

#include "support/fixtures.h"

#include "scan/fileheader.h"
#include "scan/labels.h"

#include <QTest>

using namespace patch;
using patch::test::lines;
using patch::test::scanBytes;

namespace {

// "path letter [binary] [truncated] @line" for every file: the whole of what
// a listing shows, and the line of `patch` where each section begins.
QStringList listing(const ScanOutcome& o, const QByteArray& patch)
{
    QStringList out;
    for (const DiffFile& f : o.files) {
        // The offset is tested for 0 first, so the byte before a section at the very start is not
        // read at index -1.
        const bool atLineStart = f.sectionStart == 0 || patch.at(f.sectionStart - 1) == '\n';
        QString row = f.displayPath() + QLatin1Char(' ') + statusLetter(f.status);
        if (f.binary)
            row += QStringLiteral(" binary");
        if (f.truncated)
            row += QStringLiteral(" truncated");
        // Counting the line feeds before the section gives a line number from 0: three line feeds
        // before the second diff line make it "@3".
        const qsizetype line = patch.first(f.sectionStart).count('\n');
        // A section that begins inside a line yields "mid-line", which matches no expected row, so
        // a wrong offset fails instead of rounding to a line.
        out << row + QStringLiteral(" @") + (atLineStart ? QString::number(line) : QStringLiteral("mid-line"));
    }
    return out;
}

// A left-out count means 1, so this header needs exactly one old and one new line after it, the
// "-a", "+b" of the rows below.
const char kModified[] = "@@ -1 +1 @@";

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name and "_data"; only
// octopusAfterHunks has no table and runs once.
class TestScanForeignLines : public QObject {
    Q_OBJECT
private slots:
    void sections_data();
    void sections();
    void epochStamps_data();
    void epochStamps();
    void mailHeaders_data();
    void mailHeaders();
    void indexModeWord_data();
    void indexModeWord();
    void finalNewline_data();
    void finalNewline();
    void octopusAfterHunks();
};

// The expected files are compared for failing scans too, so a row with a message also fixes what
// is listed up to the refusal.
void TestScanForeignLines::sections_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QString>("message");  // empty: the scan succeeds
    QTest::addColumn<QStringList>("files");
    const QString rule = QStringLiteral("===================================================================");
    const QByteArray svnRule = rule.toLatin1();

    QTest::newRow("Index then two diff lines")
        << lines({"Index: x", svnRule, "diff --git a/x b/x", "diff --git a/y b/y", "--- a/y", "+++ b/y", kModified,
                  "-a", "+b"})
        << "" << QStringList{"x M @0", "y M @3"};
    // With nothing but a plain diff line between, the pair renames the open section to y, which
    // still starts at the Index line.
    QTest::newRow("Index, diff line, then a pair of another file")
        << lines({"Index: x", svnRule, "diff -u x", "--- y", "+++ y", kModified, "-a", "+b"}) << ""
        << QStringList{"y M @0"};
    QTest::newRow("Index with a header fact, then diff")
        << lines({"Index: x", svnRule, "Cannot display: file marked as a binary type.", "diff --git a/y b/y",
                  "--- a/y", "+++ b/y", kModified, "-a", "+b"})
        << "" << QStringList{"x M binary @0", "y M @3"};
    QTest::newRow("Index, diff line naming other paths")
        << lines({"Index: x", svnRule, "diff --git a/z b/z", "--- a/z", "+++ b/z", kModified, "-a", "+b"}) << ""
        << QStringList{"z M @0"};
    // Only the final full stop is missing, and that is enough for the line not to mark x as
    // binary.
    QTest::newRow("Cannot display, misspelt")
        << lines({"Index: x", svnRule, "Cannot display: file marked as a binary type"}) << ""
        << QStringList{"x M @0"};
    QTest::newRow("svn added without the tab")
        << lines({"--- x (nonexistent)", "+++ x (working copy)", "@@ -0,0 +1 @@", "+a"}) << ""
        << QStringList{"x A @0"};
    QTest::newRow("svn revision 0 is added")
        << lines({"Index: x", svnRule, "--- x\t(revision 0)", "+++ x\t(working copy)", "@@ -0,0 +1 @@", "+a"})
        << "" << QStringList{"x A @0"};
    // Revision 0 means "did not exist" on the old side only; here the new side has it and x is not
    // deleted.
    QTest::newRow("svn revision 0 on the new side stays")
        << lines({"--- x\t(revision 3)", "+++ x\t(revision 0)", kModified, "-a", "+b"}) << ""
        << QStringList{"x M @0"};
    // If both sides claim not to exist, neither claim is believed and the status stays M.
    QTest::newRow("svn both sides nonexistent")
        << lines({"--- x\t(nonexistent)", "+++ x\t(nonexistent)", kModified, "-a", "+b"}) << ""
        << QStringList{"x M @0"};
    QTest::newRow("binary line alone") << lines({"Binary files a/x.png and b/x.png differ"}) << ""
                                       << QStringList{"x.png M binary @0"};
    QTest::newRow("binary line, added")
        << lines({"Binary files /dev/null and b/x.png differ"}) << "" << QStringList{"x.png A binary @0"};
    QTest::newRow("binary lines in a row")
        << lines({"Binary files old/x and new/x differ", "Binary files old/y and new/y differ"}) << ""
        << QStringList{"x M binary @0", "y M binary @1"};
    QTest::newRow("binary line, then a plain pair")
        << lines({"Binary files old/x and new/x differ", "--- old/y", "+++ new/y", kModified, "-a", "+b"}) << ""
        << QStringList{"x M binary @0", "y M @1"};
    QTest::newRow("binary line after hunks")
        << lines({"--- old/y", "+++ new/y", kModified, "-a", "+b", "Binary files old/x and new/x differ"}) << ""
        << QStringList{"y M @0", "x M binary @5"};
    // " and " occurs three times. Only the split at the middle one gives two names that are equal
    // once old/ and new/ are dropped.
    QTest::newRow("binary names holding ' and '")
        << lines({"Binary files old/Tom and Jerry.png and new/Tom and Jerry.png differ"}) << ""
        << QStringList{"Tom and Jerry.png M binary @0"};
    QTest::newRow("binary line with one name") << lines({"Binary files lonely differ"}) << ""
                                               << QStringList{"lonely M binary @0"};
    // No name can be taken from this line, so the whole line is shown as the path rather than an
    // empty one.
    QTest::newRow("binary line without names") << lines({"Binary files  differ"}) << ""
                                               << QStringList{"Binary files  differ M binary @0"};
    QTest::newRow("binary prose is no file") << lines({"Binary files are compared too.", "--- x", "+++ x", kModified,
                                                       "-a", "+b"})
                                             << "" << QStringList{"x M @1"};
    // The file is still listed, with status U, although the scan as a whole fails.
    QTest::newRow("octopus header refused")
        << lines({"diff --cc x", "@@@@ -1,1 -1,1 -1,1 +1,1 @@@@", "---a", "+++b"})
        << "Combined diffs (@@@) are not supported" << QStringList{"x U @0"};
    QTest::newRow("five at signs refused") << lines({"diff --cc x", "@@@@@ -1 -1 -1 -1 +1 @@@@@"})
                                           << "Combined diffs (@@@) are not supported" << QStringList{"x U @0"};
    // Unlike the two rows above, no space follows the at signs, so the line is passed over and the
    // pair after it still belongs to x.
    QTest::newRow("at signs without a space are no header")
        << lines({"diff --git a/x b/x", "@@@@", "--- a/x", "+++ b/x", kModified, "-a", "+b"}) << ""
        << QStringList{"x M @0"};
    // " b/" occurs twice in "x b/y x b/y"; only cutting the line into two equal halves gives the
    // right name, "x b/y".
    QTest::newRow("no prefixes, ' b/' in the name")
        << lines({"diff --git x b/y x b/y", "new file mode 100644"}) << "" << QStringList{"x b/y A @0"};
    // Octal 351 is the byte E9, which is not valid UTF-8 on its own. It reads as é in
    // windows-1252, the code page that sections() sets.
    QTest::newRow("quoted latin-1 git line")
        << lines({"diff --git \"a/caf\\351\" \"b/caf\\351\"", "deleted file mode 100644"}) << ""
        << QStringList{QStringLiteral("caf\u00E9 D @0")};
    QTest::newRow("quoted latin-1 pair")
        << lines({"--- \"old/caf\\351\"\t2024-01-01 00:00:00.000000000 +0000",
                  "+++ \"new/caf\\351\"\t2024-01-02 00:00:00.000000000 +0000", kModified, "-a", "+b"})
        << "" << QStringList{QStringLiteral("caf\u00E9 M @0")};
    // Octal 303 251 is C3 A9, é in UTF-8. It must come out as one character, not as the two that
    // windows-1252 would give.
    QTest::newRow("quoted utf-8 pair")
        << lines({"--- \"a/caf\\303\\251\"", "+++ \"b/caf\\303\\251\"", kModified, "-a", "+b"}) << ""
        << QStringList{QStringLiteral("caf\u00E9 M @0")};
    // The last line would be 2147483646 + 3 - 1 = 2147483648, one more than a signed 32-bit number
    // holds. No other hunk is left, so the scan fails.
    QTest::newRow("last line past 32 bits")
        << lines({"--- x", "+++ x", "@@ -2147483646,3 +2147483646,3 @@", " a", " b", " c"})
        << "No hunk in this patch could be read" << QStringList{"x M truncated @0"};
    // The new side ends at 2147483647 + 2 - 1 = 2147483648. Only x loses its hunk; y can still be
    // read, so the scan succeeds.
    QTest::newRow("new side past 32 bits")
        << lines({"--- x", "+++ x", "@@ -1 +2147483647,2 @@", " a", "+b", "--- y", "+++ y", kModified, "-a", "+b"})
        << "" << QStringList{"x M truncated @0", "y M @5"};
    // The highest range accepted: 2147483646 + 2 - 1 = 2147483647, which just fits.
    QTest::newRow("last line at 2^31-1")
        << lines({"--- x", "+++ x", "@@ -2147483646,2 +2147483646,2 @@", " a", " b"}) << ""
        << QStringList{"x M @0"};
}

void TestScanForeignLines::sections()
{
    QFETCH(QByteArray, patch);
    QFETCH(QString, message);
    QFETCH(QStringList, files);
    // Set before the scan because the latin-1 rows depend on it; otherwise their result could vary
    // with the environment of the machine.
    qputenv("QUILLMERE_ANSI_CODEPAGE", "windows-1252");
    const ScanOutcome o = scanBytes(patch);
    // A failed scan must have a message and a successful one must have none, so the message column
    // alone decides both checks.
    QCOMPARE(o.failed, !message.isEmpty());
    QCOMPARE(o.message, message);
    QCOMPARE(listing(o, patch), files);
}

// A side counts as missing only if its stamp is exactly the epoch and its range is zero in the
// hunks. The rows break one of these conditions at a time.
void TestScanForeignLines::epochStamps_data()
{
    QTest::addColumn<QByteArray>("minus");
    QTest::addColumn<QByteArray>("plus");
    QTest::addColumn<QByteArray>("hunks");
    QTest::addColumn<QString>("file");
    const QByteArray epoch = "1970-01-01 00:00:00.000000000 +0000";
    const QByteArray now = "2024-05-06 07:08:09.123456789 +0200";
    const QByteArray adds = lines({"@@ -0,0 +1,2 @@", "+a", "+b"});
    const QByteArray removes = lines({"@@ -1,2 +0,0 @@", "-a", "-b"});
    QTest::newRow("added") << "l/x\t" + epoch << "r/x\t" + now << adds << "x A";
    QTest::newRow("deleted") << "l/x\t" + now << "r/x\t" + epoch << removes << "x D";
    // 19:00 at five hours behind UTC is midnight UTC on 1 January 1970, so the local date in 1969
    // must not matter.
    QTest::newRow("epoch west of Greenwich") << QByteArray("l/x\t1969-12-31 19:00:00.000000000 -0500")
                                             << "r/x\t" + now << adds << "x A";
    // 05:30 less the zone's 5:30 is midnight UTC; the stamp also shows that the fraction of a
    // second may be left out.
    QTest::newRow("epoch east of Greenwich") << QByteArray("l/x\t1970-01-01 05:30:00 +0530") << "r/x\t" + now
                                             << adds << "x A";
    // The old range holds one line, so the old file had text and existed whatever its stamp says.
    QTest::newRow("no zero range") << "l/x\t" + epoch << "r/x\t" + now << lines({kModified, "-a", "+b"})
                                   << "x M";
    QTest::newRow("zero range in one hunk only")
        << "l/x\t" + epoch << "r/x\t" + now << adds + lines({"@@ -5 +7 @@", "-a", "+b"}) << "x M";
    QTest::newRow("a second past the epoch") << QByteArray("l/x\t1970-01-01 00:00:01.000000000 +0000")
                                             << "r/x\t" + now << adds << "x M";
    QTest::newRow("a fraction past the epoch") << QByteArray("l/x\t1970-01-01 00:00:00.000000001 +0000")
                                               << "r/x\t" + now << adds << "x M";
    // With the sign of the zone turned round, 19:00 less five hours is 14:00 UTC on 31 December,
    // not the epoch.
    QTest::newRow("wrong zone for the hour") << QByteArray("l/x\t1969-12-31 19:00:00.000000000 +0500")
                                             << "r/x\t" + now << adds << "x M";
    // Both sides would be missing, which describes no change to a file, so neither stamp counts.
    QTest::newRow("both sides at the epoch") << "l/x\t" + epoch << "r/x\t" + epoch << adds << "x M";
    QTest::newRow("cut stamp") << QByteArray("l/x\t1970-01-01 00:00") << "r/x\t" + now << adds << "x M";
    // The new range is zero as for a deletion, but without a stamp it only says that the file is
    // empty now.
    QTest::newRow("git emptied file stays modified")
        << QByteArray("a/x") << QByteArray("b/x") << removes << "x M";
}

void TestScanForeignLines::epochStamps()
{
    QFETCH(QByteArray, minus);
    QFETCH(QByteArray, plus);
    QFETCH(QByteArray, hunks);
    QFETCH(QString, file);
    const ScanOutcome o = scanBytes("--- " + minus + "\n+++ " + plus + "\n" + hunks);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(o.files.size(), 1);
    const DiffFile& f = o.files[0];
    QCOMPARE(f.displayPath() + QLatin1Char(' ') + statusLetter(f.status), file);
    // The path of a side is empty exactly when the status says that this side does not exist.
    QCOMPARE(f.oldPath().isEmpty(), f.status == FileStatus::Added);
    QCOMPARE(f.newPath().isEmpty(), f.status == FileStatus::Deleted);
}

// A line that starts with a blank continues the header above it. The rows check that it is joined
// by a single space and to the right header.
void TestScanForeignLines::mailHeaders_data()
{
    QTest::addColumn<QByteArray>("mail");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("subject");
    const QByteArray separator = "From 1234567890abcdef1234567890abcdef12345678 Mon Sep 17 00:00:00 2001\n";
    const QByteArray body = lines({"", "---", "diff --git a/x b/x", "--- a/x", "+++ b/x", kModified, "-a", "+b"});
    // The encoded word is expected back undecoded; joining the lines is all that happens to the
    // text here.
    QTest::newRow("folded author") << separator + lines({"From: =?UTF-8?q?=C3=86var?=", " <a@example.com>",
                                                         "Subject: s"}) + body
                                   << "=?UTF-8?q?=C3=86var?= <a@example.com>" << "" << "s";
    // The tab and the two leading spaces each shrink to one space, and the blanks at the end are
    // dropped.
    QTest::newRow("author folded twice, with a tab")
        << separator + lines({"From: A", "\tB", "  <a@example.com>  ", "Date: d"}) + body << "A B <a@example.com>"
        << "d" << "";
    QTest::newRow("folded date") << separator + lines({"Date: Mon, 1 Jan", " 2024 10:00:00 +0000", "From: a"}) + body
                                 << "a" << "Mon, 1 Jan 2024 10:00:00 +0000" << "";
    QTest::newRow("each header keeps its own folds")
        << separator + lines({"Subject: one", " two", "From: a", " <b>", "Date: d"}) + body << "a <b>" << "d"
        << "one two";
    // To is not kept, but it still ends From; otherwise its continuation would be added to the
    // author.
    QTest::newRow("other header ends the fold")
        << separator + lines({"From: a", "To: z", " <not the author>"}) + body << "a" << "" << "";
    // No further line comes to close the header, so the end of the input has to store the folded
    // author.
    QTest::newRow("folded header at the end of the file")
        << separator + lines({"From: a", " <b>"}) << "a <b>" << "" << "";
}

void TestScanForeignLines::mailHeaders()
{
    QFETCH(QByteArray, mail);
    QFETCH(QString, author);
    QFETCH(QString, date);
    QFETCH(QString, subject);
    const ScanOutcome o = scanBytes(mail);
    QCOMPARE(o.commits.size(), 1);
    QCOMPARE(o.commits[0].author, author);
    QCOMPARE(o.commits[0].date, date);
    QCOMPARE(o.commits[0].subject, subject);
    // The one row without a diff fails as a scan, yet its commit has passed the checks above:
    // headers that were read survive the failure.
    if (mail.contains("diff --git")) {
        QVERIFY2(!o.failed, qPrintable(o.message));
        QCOMPARE(o.files.size(), 1);
    } else {
        QCOMPARE(o.message, QStringLiteral("This file does not contain a unified diff"));
    }
}

// 120000 is git's mode for a symbolic link. It counts only as a whole word after the hashes, not
// as the start of a hash or of a longer number.
void TestScanForeignLines::indexModeWord_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("symlink");
    QTest::newRow("link") << QByteArray("index 1234567..89abcde 120000") << true;
    QTest::newRow("hash starting 120000") << QByteArray("index 1200007..89abcde 100644") << false;
    QTest::newRow("second hash starting 120000") << QByteArray("index 89abcde..1200007 100644") << false;
    QTest::newRow("no mode word") << QByteArray("index 1234567..1200000") << false;
    QTest::newRow("longer mode word") << QByteArray("index 1234567..89abcde 1200000") << false;
    QTest::newRow("combined, link") << QByteArray("index 1234567,2345678..89abcde 120000") << true;
}

// Feeds the index line straight to the header functions, without a scan, so nothing but that line
// can decide the symlink flag.
void TestScanForeignLines::indexModeWord()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, symlink);
    FileBuilder b;
    openFileHeader(b, "diff --git a/l b/l", 0);
    QVERIFY(applyExtendedHeader(b, line));
    // The flag is checked only after the kind rules have run, as they may still change what the
    // header lines set.
    applyKindRules(b.file);
    QCOMPARE(b.file.symlink, symlink);
    // Holds in one direction only: the text must not mention a symlink for another file, but a
    // symlink need not be mentioned.
    QVERIFY(!fileDetailText(b.file).contains("Symlink") || symlink);
}

// The marker says that the line just above it has no line feed. "noText" is expected where both
// sides hold the same bytes despite their - and + lines.
void TestScanForeignLines::finalNewline_data()
{
    QTest::addColumn<QByteArray>("hunk");
    QTest::addColumn<QString>("verdict");
    const char* marker = "\\ No newline at end of file";
    // The words are equal, but only the new side ends in a line feed, so this is a change of text.
    QTest::newRow("newline added") << lines({"@@ -1 +1 @@", "-last", marker, "+last"}) << "";
    QTest::newRow("newline removed") << lines({"@@ -1 +1 @@", "-last", "+last", marker}) << "";
    QTest::newRow("neither side ends in one") << lines({"@@ -1 +1 @@", "-last", marker, "+last", marker})
                                              << "noText";
    // A context line belongs to both sides, so its marker takes the line feed from both and they
    // stay equal.
    QTest::newRow("context without newline") << lines({"@@ -1,2 +1,2 @@", "-a", "+a", " last", marker})
                                             << "noText";
    // Without the lost line feed this would be a pure change of line endings; with it, that
    // verdict would hide a difference.
    QTest::newRow("newline removed, line endings too")
        << lines({"@@ -1,2 +1,2 @@", "-a", "-last", "+a\r", "+last\r", marker}) << "";
    QTest::newRow("newline removed, blanks too")
        << lines({"@@ -1 +1 @@", "-last  x", "+last x", marker}) << "";
    // No line stands above this marker for it to apply to, so it changes nothing and "-a", "+a"
    // compare equal.
    QTest::newRow("marker first in the body") << lines({"@@ -1 +1 @@", marker, "-a", "+a"}) << "noText";
}

void TestScanForeignLines::finalNewline()
{
    QFETCH(QByteArray, hunk);
    QFETCH(QString, verdict);
    const ScanOutcome o = scanBytes(lines({"--- a/x", "+++ b/x"}) + hunk);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(o.files.size(), 1);
    const DiffFile& f = o.files[0];
    QVERIFY(!f.truncated);
    QCOMPARE(f.noTextChanges, verdict == "noText");
    QVERIFY(!f.lineEndingOnly && !f.whitespaceOnly);
    QCOMPARE(f.hunkDigests().size(), 1);
    // The digests must count as many lines as the hunk header announces, so a marker may not be
    // counted as a line of either side.
    QCOMPARE(f.hunkDigests()[0].rawOld.lines, std::uint64_t(f.hunkDigests()[0].oldCount));
    QCOMPARE(f.hunkDigests()[0].rawNew.lines, std::uint64_t(f.hunkDigests()[0].newCount));
}

// The first hunk is complete before the octopus header comes, so the refusal must also work after
// a file has been read normally.
void TestScanForeignLines::octopusAfterHunks()
{
    const ScanOutcome o = scanBytes(lines({"--- a/x", "+++ b/x", kModified, "-a", "+b", "@@@@ -1 -1 -1 +1 @@@@"}));
    QVERIFY(o.failed);
    QCOMPARE(o.message, QStringLiteral("Combined diffs (@@@) are not supported"));
}

QTEST_GUILESS_MAIN(TestScanForeignLines)
#include "test_scan_foreignlines.moc"
