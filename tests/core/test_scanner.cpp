// The scanner on hand-made patches: the malformed and refused cases that no
// tool writes, the failure sentences, byte ranges and per-file verdicts.

#include "support/fixtures.h"

#include "scan/scanner.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QTest>

using namespace patch;
using patch::test::lines;
using patch::test::scanBytes;

namespace {

// One hunk with three lines on each side, one added and one removed. It serves below as the
// ordinary file beside the odd ones, and the totals expected in sectionsAndOffsets() follow from
// it.
const QByteArray kGitFile = lines({"diff --git a/x.c b/x.c", "index 1111111..2222222 100644", "--- a/x.c",
                                   "+++ b/x.c", "@@ -1,3 +1,3 @@", " one", "-two", "+TWO", " three"});

// Pairs each byte with a zero high byte, which is right for ASCII input alone. No byte-order mark
// is added, so the row that uses it needs the encoding recognised from the zero bytes themselves.
QByteArray utf16le(const QByteArray& ascii)
{
    QByteArray out;
    for (char c : ascii) {
        // The character goes before the zero; the other way round would be big-endian.
        out += c;
        out += '\0';
    }
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test case, and a slot whose name ends in _data fills the
// table for the slot it is named after. The cases share no members, so they do not depend on their
// order.
class TestScanner : public QObject {
    Q_OBJECT
private slots:
    void failures_data();
    void failures();
    void shortDeviceIsIncomplete();
    void sectionsAndOffsets();
    void unifiedWithoutDiffLine();
    void truncatedHunks_data();
    void truncatedHunks();
    void noNewlineMarkers();
    void verdicts_data();
    void verdicts();
    void refusalNextToNormalFile();
    void refusalAfterHunksStops();
    void subversionPropertiesAreNotStray();
    void modeChangeToSymlink();
    void submoduleFromHunkLines();
    void onlyInEntries();
    void mails();
    void cancelled();
};

void TestScanner::failures_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QString>("message");
    // A failed scan may still have recorded files, so each row also says how many stay in the
    // outcome.
    QTest::addColumn<int>("files");
    QTest::newRow("empty") << QByteArray() << "This file is empty" << 0;
    // The bytes after the mark are plain ASCII, so this row passes on the strength of the mark
    // alone.
    QTest::newRow("utf-16 le bom") << QByteArray("\xFF\xFE") + kGitFile << "UTF-16 encoded patches are not supported"
                                   << 0;
    QTest::newRow("utf-16 be bom") << QByteArray("\xFE\xFF") + kGitFile << "UTF-16 encoded patches are not supported"
                                   << 0;
    QTest::newRow("utf-16 without bom") << utf16le(kGitFile) << "UTF-16 encoded patches are not supported" << 0;
    // Zero bytes with no text between them do not count as UTF-16; the row expects the general
    // sentence instead.
    QTest::newRow("15 zero bytes") << QByteArray(15, '\0') << "This file does not contain a unified diff" << 0;
    QTest::newRow("prose") << lines({"Hello,", "this is no patch."}) << "This file does not contain a unified diff"
                           << 0;
    // The length is given because the zero bytes would otherwise end the string early: 13 written
    // bytes and the closing NUL make 14. The ff fe pair sits in the middle and must not be taken
    // for a byte-order mark. The literal is split after \x7F because the E that follows is a hex
    // digit too.
    QTest::newRow("random binary") << QByteArray("\x7F" "ELF\x02\x01\x01\x00\x00\x00\xff\xfe\x13", 14)
                                   << "This file does not contain a unified diff" << 0;
    // Both diff lines open a file, so two are counted. The first header lacks its closing @@ and
    // the second has no numbers, which gives a different sentence from a text with no diff in it.
    QTest::newRow("only malformed hunk headers")
        << lines({"diff --git a/x b/x", "@@ -1,2 +1,2", " a", "diff --git a/y b/y", "@@ -x +y @@"})
        << "No hunk in this patch could be read" << 2;
    // When the refused file is the only one, its reason becomes the message of the whole scan.
    // Next to a normal file the reason stays on that file, as refusalNextToNormalFile() shows.
    QTest::newRow("only combined") << lines({"diff --cc x.c", "index 1,2..3", "@@@ -1,1 -1,1 +1,1 @@@", "- a", " +b"})
                                   << "Combined diffs (@@@) are not supported" << 1;
    QTest::newRow("context diff") << lines({"diff -c a/x b/x", "*** a/x\t2024-01-01", "--- b/x\t2024-01-01",
                                            "***************", "*** 1,2 ****", "  a", "! b", "--- 1,2 ----", "  a",
                                            "! c"})
                                  << "Context diffs (diff -c) are not supported" << 1;
    // A range of one line is written as a single number, so the recognition must not depend on a
    // comma.
    QTest::newRow("context diff, single-line ranges")
        << lines({"diff -c a/x b/x", "*** a/x", "--- b/x", "***************", "*** 1 ****", "! b", "--- 1 ----",
                  "! c"})
        << "Context diffs (diff -c) are not supported" << 1;
    // Without a diff line no file is opened, so there is nothing to hang the refusal on: zero
    // files and the general sentence.
    QTest::newRow("context diff without a diff line")
        << lines({"*** a/x", "--- b/x", "***************", "*** 1,2 ****", "  a", "! b"})
        << "This file does not contain a unified diff" << 0;
}

// A failure must not also be reported as a cancellation, hence the last check.
void TestScanner::failures()
{
    QFETCH(QByteArray, patch);
    QFETCH(QString, message);
    QFETCH(int, files);
    const ScanOutcome o = scanBytes(patch);
    QVERIFY(o.failed);
    QCOMPARE(o.message, message);
    QCOMPARE(o.files.size(), files);
    QVERIFY(!o.cancelled);
}

void TestScanner::shortDeviceIsIncomplete()
{
    // The device ends before the size the scan was told.
    QByteArray data = kGitFile;
    // QBuffer works on the array it is pointed at and takes a non-const pointer, so the constant
    // is copied first and the copy has to outlive the buffer.
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // Promises 100 bytes more than the buffer holds. The hunk in it is complete, so the failure
    // comes from the missing bytes and not from the text.
    const ScanOutcome o = scanPatch(&buffer, data.size() + 100, nullptr);
    QVERIFY(o.failed);
    QCOMPARE(o.message, QStringLiteral("The patch could not be read completely"));
}

void TestScanner::sectionsAndOffsets()
{
    // A range without a count means one line: "-1 +1,2" is one old line and two new ones.
    const QByteArray second = lines({"diff --git a/y.c b/y.c", "--- a/y.c", "+++ b/y.c", "@@ -1 +1,2 @@", " y",
                                     "+z"});
    const QByteArray patch = "\xEF\xBB\xBF" "preamble\n" + kGitFile + second;
    const ScanOutcome o = scanBytes(patch);
    QVERIFY(!o.failed);
    QCOMPARE(o.patchSize, patch.size());
    QCOMPARE(o.files.size(), 2);
    const DiffFile& x = o.files[0];
    const DiffFile& y = o.files[1];
    // Offsets count raw bytes from the start of the patch: 3 for the byte-order mark and 9 for
    // "preamble" with its line feed, so the section starts at 12.
    QCOMPARE(x.sectionStart, 3 + 9);
    // Sections that follow each other leave no gap, and the last one runs to the end of the patch.
    QCOMPARE(x.sectionEnd, y.sectionStart);
    QCOMPARE(y.sectionStart, patch.indexOf("diff --git a/y.c"));
    QCOMPARE(y.sectionEnd, patch.size());
    QCOMPARE(x.status, FileStatus::Modified);
    QCOMPARE(x.hunkDigests().size(), 1);
    QCOMPARE(x.added, 1);
    QCOMPARE(x.removed, 1);
    QCOMPARE(y.added, 1);
    QCOMPARE(y.removed, 0);
    // The index -1 stands for a file that belongs to no mail.
    QCOMPARE(x.commitIndex, -1);
    const HunkDigest& d = x.hunkDigests()[0];
    // The last two values are what the header promised less what was read: 3 - 3 on both sides.
    // The extra parentheses keep the macro from splitting its arguments at the commas in the
    // braces.
    QCOMPARE((QList<int>{d.oldStart, d.oldCount, d.newStart, d.newCount, d.oldLeft, d.newLeft}),
             (QList<int>{1, 3, 1, 3, 0, 0}));
    // Context lines belong to both sides, so the old side is one, two, three. The new side has TWO
    // in the middle, and the two digests must differ for it.
    QCOMPARE(d.rawOld.lines, 3u);
    QVERIFY(d.rawOld != d.rawNew);
}

void TestScanner::unifiedWithoutDiffLine()
{
    // The first hunk promises one line a side and has both when "--- /dev/null" comes. That line
    // therefore starts the next file and is not read as a removed line.
    const QByteArray patch = lines({"Some text first", "--- old/a.txt\t2024-01-01 00:00:00", "+++ new/a.txt\t2024-01-02",
                                    "@@ -1 +1 @@", "-a", "+b", "--- /dev/null", "+++ new/b.txt", "@@ -0,0 +1 @@",
                                    "+b"});
    const ScanOutcome o = scanBytes(patch);
    QVERIFY(!o.failed);
    QCOMPARE(o.files.size(), 2);
    // The text in front of the first file is not part of its section.
    QCOMPARE(o.files[0].sectionStart, patch.indexOf("--- old/a.txt"));
    // The two trees' names are dropped, as patch -p1 does.
    QCOMPARE(o.files[0].oldPath(), QStringLiteral("a.txt"));
    QCOMPARE(o.files[0].newPath(), QStringLiteral("a.txt"));
    QCOMPARE(o.files[0].status, FileStatus::Modified);
    // /dev/null as the old name makes the file an added one.
    QCOMPARE(o.files[1].status, FileStatus::Added);
    // The depth the first file's two trees tell applies to the added one.
    QCOMPARE(o.files[1].newPath(), QStringLiteral("b.txt"));
    QCOMPARE(o.files[1].sectionStart, o.files[0].sectionEnd);
}

// The hunks and added columns count complete hunks only. A hunk that breaks its header's promise
// is dropped as a whole, while the complete hunks around it stay.
void TestScanner::truncatedHunks_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<bool>("truncated");
    QTest::addColumn<int>("hunks");
    QTest::addColumn<int>("added");
    const QByteArray head = lines({"diff --git a/x b/x", "--- a/x", "+++ b/x"});
    // The header promises three lines a side. After " a" and "-b" one old and two new lines are
    // still due when the next file begins, so the hunk goes, and the second file must come out
    // whole.
    QTest::newRow("cut short before next file")
        << head + lines({"@@ -1,3 +1,3 @@", " a", "-b", "diff --git a/y b/y", "--- a/y", "+++ b/y", "@@ -1 +1 @@",
                         "-y", "+Y"})
        << true << 0 << 0;
    // One added line was read before the text ended, yet added stays 0, because lines of an
    // unfinished hunk do not count.
    QTest::newRow("cut short at the end") << head + lines({"@@ -1,3 +1,3 @@", " a", "+b"}) << true << 0 << 0;
    // The hunk is complete after "+b". The extra line marks the file as truncated but is not added
    // to the total, which stays at 1.
    QTest::newRow("stray added line") << head + lines({"@@ -1 +1 @@", "-a", "+b", "+c"}) << true << 1 << 1;
    QTest::newRow("stray line after bad header")
        << head + lines({"@@ -1 +1 @@", "-a", "+b", "@@ broken", "-x"}) << true << 1 << 1;
    // The mail signature starts with a dash like a removed line, but after a complete hunk it is
    // not a stray one. The next row is the same mark without its trailing blank.
    QTest::newRow("signature") << head + lines({"@@ -1 +1 @@", "-a", "+b", "-- ", "2.39.2"}) << false << 1 << 1;
    QTest::newRow("double dash") << head + lines({"@@ -1 +1 @@", "-a", "+b", "--"}) << false << 1 << 1;
    // A hunk with no lines on either side is not accepted. It marks the file, and the good hunk
    // after it is still read.
    QTest::newRow("both counts zero")
        << head + lines({"@@ -0,0 +0,0 @@", "@@ -1 +1 @@", "-a", "+b"}) << true << 1 << 1;
    QTest::newRow("unreadable header") << head + lines({"@@ -1 +1 @", "@@ -1 +1 @@", "-a", "+b"}) << true << 1 << 1;
    // The count is 2^32 + 1, which cut to 32 bits would become a believable 1. The range has to be
    // checked before the number is narrowed.
    QTest::newRow("count beyond 32 bits")
        << head + lines({"@@ -1,4294967297 +1 @@", "@@ -1 +1 @@", "-a", "+b"}) << true << 1 << 1;
    // The line without its leading blank has to count on both sides: a, empty, b make three old
    // lines and a, empty, c three new ones.
    QTest::newRow("empty line is context") << head + lines({"@@ -1,3 +1,3 @@", " a", "", "-b", "+c"}) << false << 1
                                           << 1;
    // The first two removals use up the old count, so "-c" is one too many although two new lines
    // are still due.
    QTest::newRow("too many removals")
        << head + lines({"@@ -1,2 +1,2 @@", "-a", "-b", "-c", "+a", "+b"}) << true << 0 << 0;
}

void TestScanner::truncatedHunks()
{
    QFETCH(QByteArray, patch);
    QFETCH(bool, truncated);
    QFETCH(int, hunks);
    QFETCH(int, added);
    const ScanOutcome o = scanBytes(patch);
    QVERIFY(!o.files.isEmpty());
    const DiffFile& f = o.files[0];
    QCOMPARE(f.truncated, truncated);
    QCOMPARE(f.hunkDigests().size(), hunks);
    QCOMPARE(f.added, added);
    // A truncated file gets no verdict on what kind of change it holds.
    if (truncated)
        QVERIFY(!f.noTextChanges && !f.lineEndingOnly && !f.whitespaceOnly);
    // Just the first row has a second file. Its checks show that the damage in one file does not
    // spill into the next.
    if (o.files.size() > 1) {
        QCOMPARE(o.files[1].sectionStart, patch.indexOf("diff --git a/y"));
        QCOMPARE(o.files[1].added, 1);
        QVERIFY(!o.files[1].truncated);
    }
}

void TestScanner::noNewlineMarkers()
{
    // The marker lines are not counted as hunk lines: " a", "-b" and "+b" alone make up two old
    // and two new lines. Both sides end in the same "b" without a newline, so nothing in the text
    // has changed.
    const QByteArray patch = lines({"--- a/x", "+++ b/x", "@@ -1,2 +1,2 @@", " a", "\\ No newline at end of file", "-b",
                                    "\\ No newline at end of file", "+b", "\\ No newline at end of file"});
    const ScanOutcome o = scanBytes(patch);
    QVERIFY(!o.failed);
    QCOMPARE(o.files.size(), 1);
    QVERIFY(!o.files[0].truncated);
    QCOMPARE(o.files[0].hunkDigests().size(), 1);
    QVERIFY(o.files[0].noTextChanges);
}

// The body is placed under a fixed pair of file names. An empty verdict means that none of the
// three flags may be set.
void TestScanner::verdicts_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("real change") << lines({"@@ -1 +1 @@", "-a", "+b"}) << "";
    // Each side is read as a whole: both come to a, b.
    QTest::newRow("same text") << lines({"@@ -1,2 +1,2 @@", "-a", "+a", " b"}) << "noText";
    // The same lines in another order, a, b against b, a, are a real change.
    QTest::newRow("moved line is a change") << lines({"@@ -1,2 +1,2 @@", "-a", " b", "+a"}) << "";
    QTest::newRow("line endings") << lines({"@@ -1,2 +1,2 @@", "-a", "-b", "+a\r", "+b\r"}) << "lineEnding";
    // Covers blanks that are put in front, doubled, swapped for a tab and left at the end.
    QTest::newRow("white space") << lines({"@@ -1 +1 @@", "-int  x = 1;", "+\tint x\t= 1;  "}) << "whitespace";
    // The sides differ in their number of lines, two against one, and still the change is white
    // space, as the removed line holds only blanks.
    QTest::newRow("blank line removed") << lines({"@@ -1,2 +1 @@", " a", "-  "}) << "whitespace";
    // A carriage return together with changed blanks is more than a line-ending change, so the
    // wider verdict applies.
    QTest::newRow("cr and blanks") << lines({"@@ -1 +1 @@", "-a b", "+a  b\r"}) << "whitespace";
    // The first hunk changes a line ending only, but the verdict is for the whole file and the
    // second hunk takes it away.
    QTest::newRow("one hunk real") << lines({"@@ -1 +1 @@", "-a", "+a\r", "@@ -5 +5 @@", "-x", "+y"}) << "";
}

void TestScanner::verdicts()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, verdict);
    const ScanOutcome o = scanBytes(lines({"--- a/x", "+++ b/x"}) + body);
    QVERIFY(!o.failed);
    const DiffFile& f = o.files[0];
    // Each flag is compared with its own name, so a row also fails when a second flag is set
    // beside the expected one.
    QCOMPARE(f.noTextChanges, verdict == QLatin1String("noText"));
    QCOMPARE(f.lineEndingOnly, verdict == QLatin1String("lineEnding"));
    QCOMPARE(f.whitespaceOnly, verdict == QLatin1String("whitespace"));
}

// A refused file among readable ones does not fail the scan. It is listed with its path and the
// reason as its note, but without hunks.
void TestScanner::refusalNextToNormalFile()
{
    const QByteArray patch = kGitFile + lines({"diff --cc merged.c", "index 1,2..3", "@@@ -1,1 -1,1 +1,1 @@@", "- a",
                                               " +b"});
    const ScanOutcome o = scanBytes(patch);
    QVERIFY(!o.failed);
    QCOMPARE(o.files.size(), 2);
    QCOMPARE(o.files[0].status, FileStatus::Modified);
    QCOMPARE(o.files[1].status, FileStatus::Unsupported);
    QCOMPARE(o.files[1].note(), QStringLiteral("Combined diffs (@@@) are not supported"));
    QCOMPARE(o.files[1].displayPath(), QStringLiteral("merged.c"));
    QVERIFY(o.files[1].hunkDigests().isEmpty());
}

void TestScanner::refusalAfterHunksStops()
{
    // The combined header comes after a hunk of the same section has been read. The third block is
    // a good file that must not turn up in the result, as the scan ends at the refusal.
    const QByteArray patch = kGitFile + lines({"diff --git a/y b/y", "@@ -1 +1 @@", "-a", "+b", "@@@ -1 -1 +1 @@@"})
        + kGitFile;
    const ScanOutcome o = scanBytes(patch);
    QVERIFY(o.failed);
    QCOMPARE(o.message, QStringLiteral("Combined diffs (@@@) are not supported"));
    QCOMPARE(o.files.size(), 1);  // the file before stays; the open one is not recorded
    QCOMPARE(o.files[0].displayPath(), QStringLiteral("x.c"));
}

void TestScanner::subversionPropertiesAreNotStray()
{
    // The property block has a "+" line of its own after the file's hunk is complete. It must
    // neither mark the file as truncated nor raise added from 1 to 2.
    const QByteArray patch = lines({"Index: a.txt", "===================================================================",
                                    "--- a.txt\t(revision 1)", "+++ a.txt\t(working copy)", "@@ -1 +1 @@", "-a", "+b",
                                    "", "Property changes on: a.txt",
                                    "___________________________________________________________________",
                                    "Added: svn:eol-style", "## -0,0 +1 ##", "+native"});
    const ScanOutcome o = scanBytes(patch);
    QVERIFY(!o.failed);
    QCOMPARE(o.files.size(), 1);
    QCOMPARE(o.files[0].displayPath(), QStringLiteral("a.txt"));
    QVERIFY(!o.files[0].truncated);
    QCOMPARE(o.files[0].added, 1);
}

void TestScanner::modeChangeToSymlink()
{
    // Git writes 100644 for a regular file and 120000 for a symbolic link. The section has no hunk
    // and no ---/+++ lines, yet it counts as a file.
    const ScanOutcome o = scanBytes(lines({"diff --git a/l b/l", "old mode 100644", "new mode 120000"}));
    QVERIFY(!o.failed);
    QCOMPARE(o.files.size(), 1);
    QVERIFY(o.files[0].symlink);
    QCOMPARE(o.files[0].status, FileStatus::Unsupported);
    QVERIFY(o.files[0].hunkDigests().isEmpty());
}

void TestScanner::submoduleFromHunkLines()
{
    // 160000 is git's mode for a submodule. The commits are taken from the two hunk lines, and the
    // blank at the end of the new one is not part of the id.
    const ScanOutcome o = scanBytes(lines({"diff --git a/lib b/lib", "index 1111111..2222222 160000", "--- a/lib",
                                           "+++ b/lib", "@@ -1 +1 @@", "-Subproject commit 1111111111111111111111",
                                           "+Subproject commit 2222222222222222222222 "}));
    QCOMPARE(o.files[0].oldSubmoduleCommit(), QStringLiteral("1111111111111111111111"));
    QCOMPARE(o.files[0].newSubmoduleCommit(), QStringLiteral("2222222222222222222222"));
}

void TestScanner::onlyInEntries()
{
    // The first entry ends in CR LF and the last in a bare LF, and neither name may keep its line
    // end.
    const QByteArray patch = "Only in left: gone.txt\r\n" + kGitFile + "Only in right/sub: new.txt\n";
    const ScanOutcome o = scanBytes(patch);
    QVERIFY(!o.failed);
    QCOMPARE(o.files.size(), 3);
    const DiffFile& first = o.files[0];
    QCOMPARE(first.status, FileStatus::Unknown);
    // No section names the two trees: the entry keeps its folder and says
    // which one it is in.
    QCOMPARE(first.note(), QStringLiteral("Only in left"));
    QCOMPARE(first.displayPath(), QStringLiteral("left/gone.txt"));
    QCOMPARE(first.oldPath(), first.displayPath());
    QCOMPARE(first.sectionStart, 0);
    // "Only in left: gone.txt" is 22 bytes and the carriage return is the 23rd.
    QCOMPARE(first.sectionEnd, 23);  // the carriage return counts, the line feed does not
    QCOMPARE(o.files[1].sectionEnd, patch.indexOf("Only in right"));
    QCOMPARE(o.files[2].note(), QStringLiteral("Only in right/sub"));
    QCOMPARE(o.files[2].displayPath(), QStringLiteral("right/sub/new.txt"));
}

void TestScanner::mails()
{
    // One file stands before any mail, then come a mail with one file, a mail with none and a mail
    // with two. The From lines carry ids of 40, 7 and 64 hex digits. The "---" and the file
    // summary in the first mail's text must not open a file, which the count of four files checks.
    const QByteArray patch =
        lines({"diff --git a/before b/before", "@@ -1 +1 @@", "-a", "+b",
               "From 0123456789abcdef0123456789abcdef01234567 Mon Sep 17 00:00:00 2001",
               "From: A U Thor <a@example.com>", "Date: Tue, 2 Jan 2024 03:04:05 +0000",
               "Subject: [PATCH 1/3] A long subject that", " was folded", "\ttwice", "", "Body text.", "---",
               " x | 2 +-", "", "diff --git a/one b/one", "@@ -1 +1,2 @@", " a", "+b", "-- ", "2.39.2", "",
               "From abcdef0 Mon Sep 17 00:00:00 2001", "Subject: [PATCH 2/3] empty", "", "no files here",
               "From fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210 Mon Sep 17 00:00:00 2001",
               "Subject: [PATCH 3/3] two files", "", "diff --git a/two b/two", "@@ -1,2 +1 @@", "-a", " b",
               "diff --git a/three b/three", "@@ -1 +1 @@", "-a", "+c"});
    const ScanOutcome o = scanBytes(patch);
    QVERIFY(!o.failed);
    QCOMPARE(o.commits.size(), 3);
    QCOMPARE(o.files.size(), 4);
    QCOMPARE(o.files[0].commitIndex, -1);
    // A From line ends the section of the file before it.
    QCOMPARE(o.files[0].sectionEnd, patch.indexOf("From 0123"));
    const CommitInfo& c0 = o.commits[0];
    QCOMPARE(c0.sha, QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
    // Each folded line is joined with one blank, whether it was indented with a blank or a tab.
    QCOMPARE(c0.subject, QStringLiteral("[PATCH 1/3] A long subject that was folded twice"));
    QCOMPARE(c0.author, QStringLiteral("A U Thor <a@example.com>"));
    QCOMPARE(c0.date, QStringLiteral("Tue, 2 Jan 2024 03:04:05 +0000"));
    // Index 0 is the file in front of the mails, so the first mail starts at 1.
    QCOMPARE(c0.fileIndices, QList<int>{1});
    QCOMPARE(c0.added, 1);
    QCOMPARE(o.files[1].commitIndex, 0);
    QCOMPARE(o.files[1].sectionStart, patch.indexOf("diff --git a/one"));
    // The signature and the empty line after it still belong to the section, but they do not make
    // the file truncated.
    QCOMPARE(o.files[1].sectionEnd, patch.indexOf("From abcdef0"));
    QVERIFY(!o.files[1].truncated);
    const CommitInfo& c1 = o.commits[1];
    QCOMPARE(c1.sha, QStringLiteral("abcdef0"));
    // A mail without files still gets its place in the list, so the mail after it has index 2.
    QVERIFY(c1.fileIndices.isEmpty());
    QVERIFY(c1.author.isEmpty());
    const CommitInfo& c2 = o.commits[2];
    // The From line has 64 digits here and the stored id has 40.
    QCOMPARE(c2.sha.size(), 40);
    QCOMPARE(c2.fileIndices, (QList<int>{2, 3}));
    // The totals are summed over the mail's files: "two" removes one line, and "three" removes one
    // and adds one.
    QCOMPARE(c2.added, 1);
    QCOMPARE(c2.removed, 2);
    QCOMPARE(o.files[3].commitIndex, 2);
}

void TestScanner::cancelled()
{
    QByteArray patch;
    for (int i = 0; i < 5000; ++i)
        patch += kGitFile;
    // The flag is up before the scan starts, so the outcome does not depend on timing.
    std::atomic<bool> cancel{true};
    const ScanOutcome o = scanBytes(patch, &cancel);
    QVERIFY(o.cancelled);
    // Cancelling is not a failure: no message comes with it.
    QVERIFY(!o.failed);
    QVERIFY(o.message.isEmpty());
    cancel = false;
    // The same flag, now lowered, lets the scan run to its end. What counts is its value, not that
    // one was passed.
    const ScanOutcome full = scanBytes(patch, &cancel);
    QVERIFY(!full.cancelled);
    QCOMPARE(full.files.size(), 5000);
}

// Runs the cases under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestScanner)
#include "test_scanner.moc"
