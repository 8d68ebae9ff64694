// Commit logs without mail headers on hand-made lines: the line tests, what
// the scanner makes of malformed and borderline logs (a log's lines inside
// hunks, in messages, beside a mail), and where the scan in pieces may cut a
// log and where its merge must refuse. The logs the tools write are in
// test_scan_logs.cpp.

#include "support/committext.h"
#include "support/fixtures.h"
#include "support/outcomediff.h"
#include "support/pieceedges.h"

#include "scan/commitlog.h"
#include "scan/parallelscan.h"
#include "scan/piececut.h"
#include "scan/scanner.h"

#include <QBuffer>
#include <QTest>

using namespace patch;
using namespace patch::test;

namespace {

// 40 hexadecimal digits, the length of a SHA-1 name; the length tests below add digits to it to
// reach 64 and 65.
const QByteArray kHash = "0123456789abcdef0123456789abcdef01234567";
// Exactly as long as isBrzSeparator asks: one dash fewer or more is refused in otherOpeningLines.
const QByteArray kDashes(60, '-');

// A commit of `git log -p` (medium) with one message line and `body` after
// the blank line that ends the message.
QByteArray gitCommit(const QByteArray& hash, const QByteArray& subject, const QByteArray& body)
{
    // The author and date must stay the same text as kGitAuthor and kGitDate, which the expected
    // rows compare against. No blank line follows the body; a test that wants the one git writes
    // between commits adds it to the body.
    return "commit " + hash + "\nAuthor: A U Thor <a@example.com>\nDate:   Thu Apr 25 18:57:00 2024 +0800\n\n    "
        + subject + "\n\n" + body;
}

// The hunk is appended as it is, so it must end with its own line feed, or the next section would
// run into its last line.
QByteArray gitFile(const QByteArray& name, const QByteArray& hunk)
{
    return "diff --git a/" + name + " b/" + name + "\nindex 1111111..2222222 100644\n--- a/" + name + "\n+++ b/" + name
        + "\n" + hunk;
}

// Three lines on both sides: "one" and "three" count for both, "two" for the old side and "TWO"
// for the new, so a file with it sums up as +1 -1.
const QByteArray kHunk = "@@ -1,3 +1,3 @@\n one\n-two\n+TWO\n three\n";

// The message must come with its two-blank indent and a final line feed, since "diff:" has to
// begin a line. The next commit's dashes follow the diff directly, with no blank line between.
QByteArray brzCommit(int revno, const QByteArray& message, const QByteArray& diff)
{
    return kDashes + "\nrevno: " + QByteArray::number(revno)
        + "\ncommitter: Brz User <brz@example.com>\nbranch nick: b\ntimestamp: Sat 2027-01-02 04:05:23 +0000\n"
          "message:\n"
        + message + "diff:\n" + diff;
}

// The line feed added after the message makes a blank line when the message already ends with one.
// The offset -28800 is in seconds west of UTC, so it says the same as +0800 in the readable date;
// the expected rows use the raw form.
QByteArray hgCommit(const QByteArray& node, const QByteArray& message, const QByteArray& diff)
{
    return "# HG changeset patch\n# User Hg User <hg@example.com>\n# Date 1714042620 -28800\n"
           "#      Thu Apr 25 18:57:00 2024 +0800\n# Node ID "
        + node + "\n# Parent  0000000000000000000000000000000000000000\n" + message + "\n" + diff;
}

// The last three bytes are the hunk's one added line, "+b" and its line feed; a test takes them
// off to leave the hunk a line short of its counts.
const QByteArray kHgFile = "diff -r 000000000000 -r 111111111111 a.txt\n--- a/a.txt\tThu Jan 01 00:00:00 1970 +0000\n"
                           "+++ b/a.txt\tThu Apr 25 18:57:00 2024 +0800\n@@ -1,1 +1,2 @@\n a\n+b\n";

const char kGitAuthor[] = "A U Thor <a@example.com>";
const char kGitDate[] = "Thu Apr 25 18:57:00 2024 +0800";

// Builds the expected text in the layout of commitSummary: hash, subject, author, date, files,
// message, with '|' between. The files field holds positions in the scan's file list, so "1" is
// the second file and "" a commit without one. A line feed inside the message is spelled as a
// backslash and an n.
QString commitRow(const QByteArray& sha, const char* subject, const char* author, const char* date,
                  const char* files, const char* message)
{
    return QStringList{QString::fromLatin1(sha), QString::fromUtf8(subject), QString::fromUtf8(author),
                       QString::fromUtf8(date), QString::fromLatin1(files), QString::fromUtf8(message)}
        .join(QLatin1Char('|'));
}

}  // namespace

// The tests go from single lines (gitCommitLines, otherOpeningLines, rawIdents) over whole scans
// on one thread to scans in pieces. Qt Test finds a table by the slot's name with _data after it,
// so the two must be renamed together.
class TestCommitLog : public QObject {
    Q_OBJECT
private slots:
    void gitCommitLines_data();
    void gitCommitLines();
    void otherOpeningLines();
    void rawIdents_data();
    void rawIdents();
    void scan_data();
    void scan();
    void longMessageIsCut();
    void cutLines_data();
    void cutLines();
    void edgesMeet_data();
    void edgesMeet();
    void largeLogInPieces();
    void hgHeadersInAMailInPieces();
};

void TestCommitLog::gitCommitLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("hash");  // empty: not a commit line
    QTest::newRow("40 digits") << "commit " + kHash << kHash;
    QTest::newRow("decorated") << "commit " + kHash + " (HEAD -> main, tag: v1)" << kHash;
    // With parents listed, the first hash is the commit's own and the second is left out.
    QTest::newRow("with parents") << QByteArray("commit abc1234 def5678") << QByteArray("abc1234");
    QTest::newRow("7 digits") << QByteArray("commit abc1234") << QByteArray("abc1234");
    // 40 and 24 digits make the 64 of a SHA-256 name, the longest accepted; the row with 65 is one
    // past it, as the row with 6 is one short of the least, 7.
    QTest::newRow("SHA-256") << "commit " + kHash + kHash.left(24) << kHash + kHash.left(24);
    QTest::newRow("6 digits") << QByteArray("commit abc123") << QByteArray();
    QTest::newRow("65 digits") << "commit " + kHash + kHash.left(25) << QByteArray();
    QTest::newRow("a letter after the hash") << "commit " + kHash + "x" << QByteArray();
    QTest::newRow("two blanks") << "commit  " + kHash << QByteArray();
    QTest::newRow("not hexadecimal") << QByteArray("commit the changes") << QByteArray();
    QTest::newRow("capital") << "Commit " + kHash << QByteArray();
    // A commit line quoted in a message keeps the message's indent, and that indent is what tells
    // it from a real one.
    QTest::newRow("indented, as in a message") << "    commit " + kHash << QByteArray();
}

void TestCommitLog::gitCommitLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, hash);
    // A view into the tested line, not a copy, so it is good just as long as that line. It is
    // looked at for accepted lines alone.
    QByteArrayView found;
    QCOMPARE(isGitCommitLine(line, &found), !hash.isEmpty());
    if (!hash.isEmpty())
        QCOMPARE(found.toByteArray(), hash);
}

void TestCommitLog::otherOpeningLines()
{
    QVERIFY(isHgPatchStart("# HG changeset patch"));
    // The whole line has to match: a blank at the end or a missing one after '#' is enough to
    // refuse it.
    QVERIFY(!isHgPatchStart("# HG changeset patch "));
    QVERIFY(!isHgPatchStart("#HG changeset patch"));
    QVERIFY(isBrzSeparator(kDashes));
    QVERIFY(!isBrzSeparator(kDashes.left(59)));
    QVERIFY(!isBrzSeparator(kDashes + "-"));
    QVERIFY(!isBrzSeparator("    " + kDashes));
    // These are lines that may follow git's commit line and confirm it. The two adjacent literals
    // "tree " and "0123" are joined by the compiler into one entry.
    for (const char* next : {"Author: A <a@b>", "Merge: 1234567 89abcde", "tree " "0123", "Reflog: HEAD@{0}",
                             "gpg: Signature made"})
        QVERIFY2(opensGitLogHeader(next), next);
    // The match is on case, colon and column: "author A" fails on its small letter, "Author" on
    // the missing colon, and the indented one on its blanks.
    for (const char* next : {"", "author A", "Author", "    Author: A", "diff --git a/x b/x"})
        QVERIFY2(!opensGitLogHeader(next), next);
    QVERIFY(opensBrzLogHeader("revno: 12"));
    QVERIFY(!opensBrzLogHeader("revno 12"));
}

void TestCommitLog::rawIdents_data()
{
    QTest::addColumn<QByteArray>("ident");
    QTest::addColumn<QByteArray>("who");
    QTest::addColumn<QByteArray>("when");
    QTest::newRow("git's") << QByteArray("A U Thor <a@example.com> 1714042620 +0800")
                           << QByteArray("A U Thor <a@example.com>") << QByteArray("1714042620 +0800");
    // Splitting at the first '>' would leave "A >" as the author; the mail address ends at the
    // last one.
    QTest::newRow("'>' in the name") << QByteArray("A >B <a@b> 1 -0100") << QByteArray("A >B <a@b>")
                                     << QByteArray("1 -0100");
    // Without a mail address the last two words are the time and its zone, and what stands before
    // them is the name.
    QTest::newRow("no mail") << QByteArray("nobody 1 +0000") << QByteArray("nobody") << QByteArray("1 +0000");
    QTest::newRow("no time") << QByteArray("A <a@b>") << QByteArray("A <a@b>") << QByteArray();
    // A lone word without a mail address is taken for the time, which leaves the author empty.
    QTest::newRow("one word") << QByteArray("x") << QByteArray() << QByteArray("x");
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
}

void TestCommitLog::rawIdents()
{
    QFETCH(QByteArray, ident);
    QFETCH(QByteArray, who);
    QFETCH(QByteArray, when);
    QByteArrayView gotWho;
    QByteArrayView gotWhen;
    splitRawIdent(ident, gotWho, gotWhen);
    QCOMPARE(gotWho.toByteArray(), who);
    QCOMPARE(gotWhen.toByteArray(), when);
}

// Each patch with its commits (commitSummary) and files (fileSummary).
void TestCommitLog::scan_data()
{
    // A file reads as path, kind, added and removed lines, then "truncated" where a hunk did not
    // end as its header declared. The lines of an unfinished hunk are left out of the counts.
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QStringList>("commits");
    QTest::addColumn<QStringList>("files");
    const QByteArray other = "fedcba9876543210fedcba9876543210fedcba98";

    // The header asks for 3 and 3 lines. After "one" and "-two", 1 old and 2 new are still due
    // when the commit line comes, so the hunk ends there and its removed line is not counted.
    QTest::newRow("a commit line cuts a hunk short")
        << gitCommit(kHash, "first", gitFile("a", "@@ -1,3 +1,3 @@\n one\n-two\n"))
               + gitCommit(other, "second", gitFile("b", kHunk))
        << QStringList{commitRow(kHash, "first", kGitAuthor, kGitDate, "0", "first"),
                       commitRow(other, "second", kGitAuthor, kGitDate, "1", "second")}
        << QStringList{"a M +0 -0 truncated", "b M +1 -1"};
    // Old side: one, two, the empty line, commit, Author, which makes 5; the new side has TWO for
    // two. The empty line without its leading blank must count as context, or the hunk would end
    // up one line short.
    QTest::newRow("a log's lines as context lines of a hunk")
        << gitCommit(kHash, "only",
                     gitFile("a", "@@ -1,5 +1,5 @@\n one\n-two\n+TWO\n\n commit " + other
                                      + "\n Author: Somebody <s@example.com>\n"))
        << QStringList{commitRow(kHash, "only", kGitAuthor, kGitDate, "0", "only")} << QStringList{"a M +1 -1"};
    QTest::newRow("a log's lines as added lines of a hunk")
        << gitCommit(kHash, "only",
                     gitFile("log", "@@ -0,0 +1,4 @@\n+commit " + other + "\n+Author: S <s@example.com>\n+\n+    x\n"))
        << QStringList{commitRow(kHash, "only", kGitAuthor, kGitDate, "0", "only")} << QStringList{"log M +4 -0"};
    // "is what broke it" opens no log header, so the commit line above it is prose between
    // sections and starts no second commit.
    QTest::newRow("a commit line without a log's header after it")
        << gitCommit(kHash, "only", gitFile("a", kHunk) + "\ncommit " + other + "\nis what broke it\n")
        << QStringList{commitRow(kHash, "only", kGitAuthor, kGitDate, "0", "only")} << QStringList{"a M +1 -1"};
    // The quoted lines lose four blanks and stay message text: they open neither a commit nor a
    // file. The line of four blanks becomes an empty one, and the message ends at the "diff --git"
    // that stands without an indent.
    QTest::newRow("a log and a diff quoted in the message")
        << "commit " + kHash + "\nAuthor: " + kGitAuthor + "\nDate:   " + kGitDate
               + "\n\n    Subject line\n    \n    commit " + other + "\n    Author: Q <q@example.com>\n"
               + "    diff --git a/x b/x\n    --- a/x\n    +++ b/x\n    @@ -1 +1 @@\n\n" + gitFile("a", kHunk)
        << QStringList{commitRow(kHash, "Subject line", kGitAuthor, kGitDate, "0",
                                 "Subject line\\n\\ncommit " + other + "\\nAuthor: Q <q@example.com>\\n"
                                     "diff --git a/x b/x\\n--- a/x\\n+++ b/x\\n@@ -1 +1 @@")}
        << QStringList{"a M +1 -1"};
    // The line between "Subject" and "body" is wholly empty here, without the four blanks. It must
    // not end the message, because an indented line follows. There is no Date line, so that field
    // is empty.
    QTest::newRow("message lines whose indent an editor took off")
        << "commit " + kHash + "\nAuthor: " + kGitAuthor + "\n\n    Subject\n\n    body\n\n" + gitFile("a", kHunk)
        << QStringList{commitRow(kHash, "Subject", kGitAuthor, "", "0", "Subject\\n\\nbody")}
        << QStringList{"a M +1 -1"};
    // The merge has an empty files field, and the third commit's file is still number 1: a commit
    // without a diff takes no place in the file list.
    QTest::newRow("a merge without a diff between two commits")
        << gitCommit(kHash, "one", gitFile("a", kHunk) + "\n")
               + "commit " + other + "\nMerge: 0123456 fedcba9\nAuthor: " + kGitAuthor + "\nDate:   " + kGitDate
               + "\n\n    Merge branch 'side'\n\n" + gitCommit("abcdef1234567", "three", gitFile("b", kHunk))
        << QStringList{commitRow(kHash, "one", kGitAuthor, kGitDate, "0", "one"),
                       commitRow(other, "Merge branch 'side'", kGitAuthor, kGitDate, "", "Merge branch 'side'"),
                       commitRow("abcdef1234567", "three", kGitAuthor, kGitDate, "1", "three")}
        << QStringList{"a M +1 -1", "b M +1 -1"};
    // The signature's lines go on with a leading blank, so the line holding a single blank is part
    // of it and does not end the header. The author is shown, not the committer, with the time as
    // written, and no carriage return may reach any field.
    QTest::newRow("raw, signed, CRLF")
        << QByteArray("commit " + kHash + "\r\ntree " + other + "\r\nauthor A U Thor <a@example.com> 1714042620 +0800\r\n"
                      "committer C <c@example.com> 1714093200 +0000\r\ngpgsig -----BEGIN PGP SIGNATURE-----\r\n \r\n"
                      " abc\r\n -----END PGP SIGNATURE-----\r\n\r\n    Signed\r\n\r\n"
                      + gitFile("a", kHunk).replace("\n", "\r\n"))
        << QStringList{commitRow(kHash, "Signed", kGitAuthor, "1714042620 +0800", "0", "Signed")}
        << QStringList{"a M +1 -1"};
    // No blank line ends this header; the file's first line does, and subject, date and message
    // stay empty.
    QTest::newRow("a log's header ended by a file")
        << "commit " + kHash + "\nAuthor: " + kGitAuthor + "\n" + gitFile("a", kHunk)
        << QStringList{commitRow(kHash, "", kGitAuthor, "", "0", "")} << QStringList{"a M +1 -1"};

    const QByteArray brzFile = "=== modified file 'a.txt'\n--- a.txt\t2027-01-02 04:05:23 +0000\n"
                               "+++ a.txt\t2027-01-02 04:05:23 +0000\n@@ -1,1 +1,2 @@\n a\n+b\n";
    const char brzAuthor[] = "Brz User <brz@example.com>";
    const char brzDate[] = "Sat 2027-01-02 04:05:23 +0000";
    // Sixty dashes also look like a removed line. The hunk's counts of 1 and 2 are already met by
    // " a" and "+b", so the line is free to open the next commit. Breezy's log gives no hash,
    // hence the empty first field.
    QTest::newRow("Breezy's dashes right after a hunk")
        << brzCommit(2, "  second\n  \n  body\n", brzFile) + brzCommit(1, "  first\n", brzFile)
        << QStringList{commitRow("", "second", brzAuthor, brzDate, "0", "second\\n\\nbody"),
                       commitRow("", "first", brzAuthor, brzDate, "1", "first")}
        << QStringList{"a.txt M +1 -0", "a.txt M +1 -0"};
    // The '-' and 59 dashes make exactly a separator line, but the header still asks for two old
    // lines. Both this and "-revno: 5" are therefore removed lines: +1 -2.
    QTest::newRow("dashes as a removed line the counts ask for")
        << brzCommit(1, "  only\n",
                     "--- a.txt\n+++ a.txt\n@@ -1,2 +1,1 @@\n-" + kDashes.left(59) + "\n-revno: 5\n+x\n")
        << QStringList{commitRow("", "only", brzAuthor, brzDate, "0", "only")} << QStringList{"a.txt M +1 -2"};
    // After "+x" one new line is due but no old one, so the dashes cannot be a removed line. They
    // cut the hunk short and open the next commit.
    QTest::newRow("dashes where the counts ask for no removed line")
        << brzCommit(2, "  second\n", "--- a.txt\n+++ a.txt\n@@ -0,0 +1,2 @@\n+x\n") + brzCommit(1, "  first\n", brzFile)
        << QStringList{commitRow("", "second", brzAuthor, brzDate, "0", "second"),
                       commitRow("", "first", brzAuthor, brzDate, "1", "first")}
        << QStringList{"a.txt M +0 -0 truncated", "a.txt M +1 -0"};
    // Breezy names an author when it is not the committer, and the author is the one shown.
    QTest::newRow("Breezy's author before the committer")
        << kDashes + "\nrevno: 1\nauthor: Other <o@example.com>\ncommitter: Brz User <brz@example.com>\n"
               "timestamp: Sat 2027-01-02 04:05:23 +0000\nmessage:\n  m\ndiff:\n" + brzFile
        << QStringList{commitRow("", "m", "Other <o@example.com>", brzDate, "0", "m")}
        << QStringList{"a.txt M +1 -0"};
    // The line after these dashes is no "revno:", so they open no commit. They also do not mark
    // the finished file before them as truncated.
    QTest::newRow("dashes that close the log")
        << brzCommit(1, "  only\n", brzFile) + kDashes + "\nUse --include-merged or -n0 to see merged revisions.\n"
        << QStringList{commitRow("", "only", brzAuthor, brzDate, "0", "only")} << QStringList{"a.txt M +1 -0"};
    // One dash short of a separator, the line reads as a removal beyond the declared counts. The
    // complete hunk keeps its +1, and the file is marked for the line left over.
    QTest::newRow("a change line after the hunks")
        << QByteArray("--- a.txt\n+++ a.txt\n@@ -1 +1,2 @@\n a\n+b\n" + kDashes.left(59) + "\n")
        << QStringList{} << QStringList{"a.txt M +1 -0 truncated"};

    const QByteArray node1(40, '1');
    const QByteArray node2(40, '2');
    const char hgAuthor[] = "Hg User <hg@example.com>";
    // Without "+b" the first hunk has one of its two new lines when the next changeset's first
    // line arrives.
    QTest::newRow("two changesets, the first cut short")
        << hgCommit(node1, "first\n\nbody of first\n", kHgFile.left(kHgFile.size() - 3))
               + hgCommit(node2, "second\n", kHgFile)
        << QStringList{commitRow(node1, "first", hgAuthor, "1714042620 -28800", "0", "first\\n\\nbody of first"),
                       commitRow(node2, "second", hgAuthor, "1714042620 -28800", "1", "second")}
        << QStringList{"a.txt M +0 -0 truncated", "a.txt M +1 -0"};
    // A message line may begin with "diff" or '#': once the message has begun, neither ends it
    // unless it really opens a file.
    QTest::newRow("a changeset's message that speaks of a diff")
        << hgCommit(node1, "first\ndiff of the work\n# not a header\n", kHgFile)
        << QStringList{commitRow(node1, "first", hgAuthor, "1714042620 -28800", "0",
                                 "first\\ndiff of the work\\n# not a header")}
        << QStringList{"a.txt M +1 -0"};
    QTest::newRow("a changeset without a message") << hgCommit(node1, "", kHgFile)
                                                   << QStringList{commitRow(node1, "", hgAuthor, "1714042620 -28800", "0", "")}
                                                   << QStringList{"a.txt M +1 -0"};
    // The mail's hash, subject and sender win over the changeset's own, and the header opens no
    // second commit. The message still comes from the text under Mercurial's header. The mail has
    // no Date line, so that field is empty.
    QTest::newRow("Mercurial's header inside a mail names the mail's changeset")
        << "From " + kHash + " Mon Sep 17 00:00:00 2001\nFrom: M <m@example.com>\nSubject: [PATCH] mailed\n\n"
               + hgCommit(node1, "first\n", kHgFile)
        << QStringList{kHash + "|[PATCH] mailed|M <m@example.com>||0|first"}
        << QStringList{"a.txt M +1 -0"};
    // The mail's first line carries an address where a hash could be, so the changeset's Node ID
    // fills the gap.
    QTest::newRow("Mercurial's header in a mail without a hash")
        << "From m@example.com Sat Jan  2 00:00:00 2027\nFrom: M <m@example.com>\nSubject: [PATCH] mailed\n\n"
               + hgCommit(node1, "first\n", kHgFile)
        << QStringList{QString::fromLatin1(node1) + "|[PATCH] mailed|M <m@example.com>||0|first"}
        << QStringList{"a.txt M +1 -0"};
    // The file numbers run on through the three formats, 0 to 2: they count within the whole
    // patch, not within one log.
    QTest::newRow("git, Mercurial and Breezy in one file")
        << gitCommit(kHash, "git", gitFile("a", kHunk)) + hgCommit(node1, "hg\n", kHgFile)
               + brzCommit(1, "  brz\n", brzFile)
        << QStringList{commitRow(kHash, "git", kGitAuthor, kGitDate, "0", "git"),
                       commitRow(node1, "hg", hgAuthor, "1714042620 -28800", "1", "hg"),
                       commitRow("", "brz", brzAuthor, brzDate, "2", "brz")}
        << QStringList{"a M +1 -1", "a.txt M +1 -0", "a.txt M +1 -0"};
}

void TestCommitLog::scan()
{
    QFETCH(QByteArray, patch);
    QFETCH(QStringList, commits);
    QFETCH(QStringList, files);
    const ScanOutcome o = scanBytes(patch);
    // A truncated file does not make the scan fail; several rows have one and must still pass
    // here.
    QVERIFY2(!o.failed, qPrintable(o.message));
    QStringList gotCommits;
    // The summary needs the patch's bytes as well, because a commit keeps its message as a range
    // of offsets into the patch.
    for (int c = 0; c < o.commits.size(); ++c)
        gotCommits.append(commitSummary(patch, o, c));
    QStringList gotFiles;
    for (const DiffFile& f : o.files)
        gotFiles.append(fileSummary(f));
    QCOMPARE(gotCommits, commits);
    QCOMPARE(gotFiles, files);
}

void TestCommitLog::longMessageIsCut()
{
    // Goes at least 100 bytes past the bound, so the message is too long even without the subject
    // line before it.
    QByteArray message;
    while (message.size() <= kMaxCommitMessage + 100)
        message += "    a line of a long message\n";
    const QByteArray patch = "commit " + kHash + "\nAuthor: " + kGitAuthor + "\n\n    Subject\n" + message + "\n"
        + gitFile("a", kHunk);
    const ScanOutcome o = scanBytes(patch);
    QCOMPARE(o.commits.size(), 1);
    const CommitMessage& m = o.commits[0].message;
    QCOMPARE(m.start, patch.indexOf("    Subject"));
    QVERIFY(m.cut);
    // The cut falls exactly at the bound, counted in bytes of the patch with the indents included.
    QCOMPARE(m.end - m.start, kMaxCommitMessage);
    QCOMPARE(m.indent, std::uint8_t(kGitMessageIndent));
    // The scanner must read on past what it keeps of the message, or this file would be lost.
    QCOMPARE(o.files.size(), 1);
    QCOMPARE(fileSummary(o.files[0]), QStringLiteral("a M +1 -1"));

    // Just below the bound nothing is cut, and the message ends with its
    // last line's line feed.
    const QByteArray shortPatch = gitCommit(kHash, "Subject", gitFile("a", kHunk));
    // value() returns a copy of the commit, and binding a reference to its member keeps that copy
    // alive. A reference taken through operator[] would dangle once the scan's outcome is gone at
    // the end of this statement.
    const CommitMessage& s = scanBytes(shortPatch).commits.value(0).message;
    QVERIFY(!s.cut);
    // Four blanks, the seven letters of "Subject" and the line feed make 12; the blank line after
    // it is not part of the message.
    QCOMPARE(s.end, shortPatch.indexOf("    Subject\n") + 12);
}

void TestCommitLog::cutLines_data()
{
    QTest::addColumn<QByteArrayList>("input");
    // Positions in the input, counted from 0. The file line is 0 and the hunk 1 to 3, so a commit
    // line after one blank line is 5.
    QTest::addColumn<QList<int>>("cuts");
    const QByteArrayList hunk{"@@ -1 +1 @@", "-a", "+b"};
    const QByteArray commit = "commit " + kHash;
    QTest::newRow("commit line after a hunk and a blank line")
        << QByteArrayList{"diff --git a/x b/x"} + hunk + QByteArrayList{"", commit, "Author: A"} << QList<int>{5};
    QTest::newRow("commit line right after a hunk")
        << QByteArrayList{"diff --git a/x b/x"} + hunk + QByteArrayList{commit, "Merge: 1234567 89abcde"} << QList<int>{4};
    // Mercurial's first line is enough by itself: nothing follows it here, while git's and
    // Breezy's need the right next line.
    QTest::newRow("Mercurial's first line after a hunk")
        << QByteArrayList{"diff --git a/x b/x"} + hunk + QByteArrayList{"# HG changeset patch"} << QList<int>{4};
    // The marker at 4 still belongs to the hunk, so the cut comes after it, at the dashes.
    QTest::newRow("Breezy's dashes after a hunk and a marker")
        << QByteArrayList{"diff --git a/x b/x"} + hunk + QByteArrayList{"\\ No newline at end of file", kDashes, "revno: 2"}
        << QList<int>{5};
    // Nothing is a cut here, not even the "diff --git" at 6: the two lines before it are neither
    // hunk nor blank.
    QTest::newRow("lookalikes of git's and Breezy's first lines")
        << QByteArrayList{"diff --git a/x b/x"} + hunk + QByteArrayList{commit, "is what broke it"}
            + QByteArrayList{"diff --git a/y b/y"} + hunk + QByteArrayList{kDashes, "revno 2"}
        << QList<int>{};
    QTest::newRow("other lines between") << QByteArrayList{"diff --git a/x b/x"} + hunk
            + QByteArrayList{"", "Notes:", commit}
                                         << QList<int>{};
    QTest::newRow("inside a hunk") << QByteArrayList{"diff --git a/x b/x", "@@ -1,2 +1,2 @@", " a", commit, " b"}
                                   << QList<int>{};
    QTest::newRow("a log's line in a file's header ends the section")
        << QByteArrayList{"diff --git a/x b/x", commit, "@@ -1 +1 @@", "-a", "+b", "diff --git a/y b/y"}
        << QList<int>{};
    // A cut at 5 would part the file from the commit above it, leaving the second piece without
    // the commit its file belongs to.
    QTest::newRow("without a hunk before") << QByteArrayList{commit, "Author: A", "", "    m", "", "diff --git a/x b/x"}
                                           << QList<int>{};
}

void TestCommitLog::cutLines()
{
    QFETCH(QByteArrayList, input);
    QFETCH(QList<int>, cuts);
    CutProbe probe;
    QList<int> found;
    for (int i = 0; i < input.size(); ++i) {
        // The probe carries its state from line to line, so the lines must go in once and in
        // order, each with the one after it. Past the last line, value() gives an empty array as
        // the next.
        if (probe.take(input[i], input.value(i + 1)))
            found.append(i);
    }
    QCOMPARE(found, cuts);
}

// Where the merge lets two pieces meet: at a line that opens a commit, and
// not at a lookalike the scanner reads otherwise.
void TestCommitLog::edgesMeet_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QByteArray>("cutAt");
    QTest::addColumn<bool>("meet");
    const QByteArray two = gitCommit(kHash, "one", gitFile("a", kHunk) + "\n") + gitCommit("abcdef1", "two", gitFile("b", kHunk));
    QTest::newRow("commit line") << two << QByteArray("commit abcdef1") << true;
    QTest::newRow("commit line without a header after it")
        << gitFile("a", kHunk) + "\ncommit abcdef1\nnothing\n" + gitFile("b", kHunk) << QByteArray("commit abcdef1")
        << false;
    // The two changesets have the same header up to the node, so the text to cut at runs on to the
    // node's first digit, 2, which the first one does not have.
    QTest::newRow("Mercurial's first line")
        << hgCommit(QByteArray(40, '1'), "m\n", gitFile("a", kHunk)) + hgCommit(QByteArray(40, '2'), "n\n", gitFile("b", kHunk))
        << QByteArray("# HG changeset patch\n# User Hg User <hg@example.com>\n# Date 1714042620 -28800\n#      Thu Apr 25 "
                      "18:57:00 2024 +0800\n# Node ID 2")
        << true;
    QTest::newRow("dashes without a revision after them")
        << gitFile("a", kHunk) + kDashes + "\nnothing\n" + gitFile("b", kHunk) << kDashes << false;
    // A piece that began here would see the message and what follows without the commit line that
    // owns them.
    QTest::newRow("inside a message") << two << QByteArray("    two") << false;
}

void TestCommitLog::edgesMeet()
{
    QFETCH(QByteArray, patch);
    QFETCH(QByteArray, cutAt);
    QFETCH(bool, meet);
    QCOMPARE(piecesMeetAtLine(patch, cutAt), meet);
}

// A real log of many commits of one file each: its only cut lines are the
// commit lines, and the pieces agree with the one-thread scan.
void TestCommitLog::largeLogInPieces()
{
    GitRepo repo;
    QVERIFY(repo.isValid());
    QByteArray stream;
    const int commits = 120;
    for (int i = 1; i <= commits; ++i) {
        QByteArray content;
        for (int line = 0; line < 20; ++line)
            content += "line " + QByteArray::number(line == i % 20 ? i : line) + "\n";
        // One fast-import process takes the whole history. Commits on the same branch follow one
        // another without naming a parent, and their times are a second apart.
        stream += "commit refs/heads/main\ncommitter C <c@example.com> " + QByteArray::number(1700000000 + i)
            + " +0000\ndata <<END\nCommit " + QByteArray::number(i) + "\nEND\n";
        // fast-import reads exactly as many bytes as the data line says, so the size has to be
        // that of the finished content.
        stream += "M 100644 inline f" + QByteArray::number(i % 3) + ".txt\ndata " + QByteArray::number(content.size())
            + "\n" + content + "\n";
    }
    const ProcessResult imported =
        runProcess("git", {"fast-import", "--quiet"}, repo.path(), repo.environment(), stream);
    QVERIFY2(imported.exitCode == 0, imported.err.constData());
    bool ok = false;
    const QByteArray log = repo.git({"log", "-p", "main"}, &ok);
    QVERIFY(ok);
    // The log's first line has no line feed before it, hence one fewer. The messages' "Commit" is
    // indented and has a capital, so it is not counted.
    QCOMPARE(log.count("\ncommit "), commits - 1);
    const ScanOutcome whole = scanBytes(log);
    QCOMPARE(whole.commits.size(), commits);
    QCOMPARE(whole.commits.first().subject, QStringLiteral("Commit %1").arg(commits));
    PieceReport report;
    PieceOptions options = finePieces(kMaxScanThreads);
    options.scan.keepDigests = true;  // as scanBytes keeps them
    const ScanOutcome cut = scanBytesInPieces(log, options, &report);
    // Without these two checks the comparison could pass for nothing, on a scan that was never cut
    // or one that fell back to a single thread.
    QVERIFY(report.pieces > 8);
    QVERIFY(!report.fellBack);
    QCOMPARE(outcomeDifference(whole, cut), QString());
}

// A mail whose body quotes Mercurial's headers between its files (as a
// hand-joined `hg export` might): a piece that begins inside the mail cannot
// know it is one and takes the header for a commit; the merge must not
// trust it, and the outcome is the one-thread scan's: one commit.
void TestCommitLog::hgHeadersInAMailInPieces()
{
    QByteArray mail = "From " + kHash + " Mon Sep 17 00:00:00 2001\nFrom: M <m@example.com>\nSubject: [PATCH] mailed\n\n";
    for (int i = 0; i < 40; ++i) {
        const QByteArray name = "f" + QByteArray::number(i) + ".txt";
        mail += "diff --git a/" + name + " b/" + name + "\n--- a/" + name + "\n+++ b/" + name + "\n@@ -1,1 +1,2 @@\n a\n+b\n";
        // True for files 5, 15, 25 and 35, so four quoted headers lie spread through the mail.
        // Taking i % 6 keeps the node's letter between 'a' and 'f', a hexadecimal digit.
        if (i % 10 == 5)
            mail += hgCommit(QByteArray(40, 'a' + i % 6), "quoted", QByteArray());
    }
    QBuffer buffer(&mail);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const ScanOutcome whole = scanPatch(&buffer, mail.size(), nullptr, ScanOptions{true});
    QVERIFY2(!whole.failed, qPrintable(whole.message));
    // The four quoted headers open no commit, and the 40 files stay with the mail.
    QCOMPARE(whole.commits.size(), 1);
    QCOMPARE(whole.commits.first().fileIndices.size(), 40);
    PieceReport report;
    PieceOptions options = finePieces(kMaxScanThreads);
    options.scan.keepDigests = true;  // as scanBytes keeps them
    const ScanOutcome cut = scanBytesInPieces(mail, options, &report);
    QVERIFY(report.pieces > 2);
    // Falling back is the wanted result here, and the report must name a log inside a mail as the
    // cause, so a fallback for another reason does not pass.
    QVERIFY(report.fellBack && report.logInMail);
    QCOMPARE(outcomeDifference(whole, cut), QString());
}

QTEST_GUILESS_MAIN(TestCommitLog)
#include "test_commitlog.moc"
