// Coloured git output (--color=always) against the same output without
// colours, and the forms that show changes without being a patch (word
// diffs, --graph drawings), all written by git at test time.

#include "support/fixtures.h"
#include "support/outcomediff.h"

#include "materialize/materializejob.h"
#include "scan/ansistrip.h"
#include "scan/nonpatch.h"
#include "scan/piececut.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

using namespace patch;
using namespace patch::test;

namespace {

// Cuts at single blanks and drops empty parts, with no quoting. An argument that holds a blank,
// such as a colour value "red bold", can't be given this way and has to be written out in a list.
QStringList words(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Everything the scan says of a file but where its section lies.
QString recordDifference(const DiffFile& a, const DiffFile& b)
{
    // outcomeDifference compares whole outcomes, so each record is put into an otherwise default
    // outcome of one file. What it reports can then come only from the two records.
    ScanOutcome x;
    ScanOutcome y;
    x.files.append(a);
    y.files.append(b);
    // The colour sequences take up bytes, so sections in the coloured file lie further on than in
    // the plain one. The positions are zeroed in the copies, and the caller's records keep theirs.
    x.files[0].sectionStart = y.files[0].sectionStart = 0;
    x.files[0].sectionEnd = y.files[0].sectionEnd = 0;
    return outcomeDifference(x, y);
}

// The path must lead to the bytes that `o` was scanned from, because the record's section
// positions refer to them. Pairing the plain path with the coloured outcome would read the wrong
// lines.
std::shared_ptr<FileRows> rowsOf(const QString& path, const ScanOutcome& o, int index)
{
    return runMaterialize(makeMaterializeJob(path, o, index, 1), nullptr);
}

// The rows of two readings of the same file agree in every field.
void compareRows(const FileRows& plain, const FileRows& coloured)
{
    // A failing QCOMPARE returns from this helper only, not from the test that called it. The
    // sizes are compared before each loop, so a missing hunk or row ends the comparison instead of
    // being indexed out of range.
    QCOMPARE(coloured.parseFailed, plain.parseFailed);
    QCOMPARE(coloured.note, plain.note);
    QCOMPARE(coloured.encoding, plain.encoding);
    QCOMPARE(coloured.noTextChanges, plain.noTextChanges);
    QCOMPARE(coloured.lineEndingOnly, plain.lineEndingOnly);
    QCOMPARE(coloured.whitespaceOnly, plain.whitespaceOnly);
    QCOMPARE(coloured.hunks.size(), plain.hunks.size());
    for (qsizetype h = 0; h < plain.hunks.size(); ++h) {
        QCOMPARE(coloured.hunks[h].headerText, plain.hunks[h].headerText);
        QCOMPARE(coloured.hunks[h].sectionHeading, plain.hunks[h].sectionHeading);
        QCOMPARE(coloured.hunks[h].firstRow, plain.hunks[h].firstRow);
        QCOMPARE(coloured.hunks[h].endRow, plain.hunks[h].endRow);
    }
    QCOMPARE(coloured.rows.size(), plain.rows.size());
    for (qsizetype r = 0; r < plain.rows.size(); ++r) {
        const DiffRow& p = plain.rows[r];
        const DiffRow& c = coloured.rows[r];
        QCOMPARE(c.text, p.text);
        // Equal texts alone would also pass if both readings had kept an escape, so its absence is
        // checked by itself.
        QVERIFY(!c.text.contains(QChar(0x1b)));
        QCOMPARE(c.kind, p.kind);
        QCOMPARE(c.oldLine, p.oldLine);
        QCOMPARE(c.newLine, p.newLine);
        QCOMPARE(c.noNewlineAtEnd, p.noNewlineAtEnd);
        // Each row's spans are asked of the FileRows that holds the row, so the spans themselves
        // are compared and not where either reading stores them.
        QVERIFY(coloured.spansOf(c) == plain.spansOf(p));
    }
    QCOMPARE(coloured.widestLine, plain.widestLine);
}

// Two readings of the same changes, plain and coloured: the same records
// (but where their sections lie), rows and commits.
void compareReadings(const QString& plainPath, const ScanOutcome& plain, const QString& colouredPath,
                     const ScanOutcome& coloured)
{
    // This has to hold before the loop, which uses the plain count to index the coloured files.
    QCOMPARE(coloured.files.size(), plain.files.size());
    for (qsizetype i = 0; i < plain.files.size(); ++i) {
        const QString difference = recordDifference(plain.files[i], coloured.files[i]);
        // An empty string means that the records agree; otherwise the text goes into the failure
        // message behind the file's path.
        QVERIFY2(difference.isEmpty(), qPrintable(plain.files[i].displayPath() + ": " + difference));
        compareRows(*rowsOf(plainPath, plain, int(i)), *rowsOf(colouredPath, coloured, int(i)));
        // A failure inside compareRows doesn't stop this loop, so the file is named here. The
        // failed state lasts for the rest of the test row, so later files are named as well: the
        // first name printed is the one to look at.
        if (QTest::currentTestFailed())
            qWarning("file %s", qPrintable(plain.files[i].displayPath()));
    }
    QCOMPARE(coloured.commits.size(), plain.commits.size());
    for (qsizetype c = 0; c < plain.commits.size(); ++c) {
        QCOMPARE(coloured.commits[c].sha, plain.commits[c].sha);
        QCOMPARE(coloured.commits[c].subject, plain.commits[c].subject);
        // The indices point into each outcome's own file list. They can be compared as numbers
        // because the loop above has matched the two lists position by position.
        QCOMPARE(coloured.commits[c].fileIndices, plain.commits[c].fileIndices);
    }
}

}  // namespace

// Qt Test runs initTestCase first, then the slots in the order declared, calling each one once per
// row of the `_data` slot that bears its name. The repository is built once and its commits stay
// as they are from then on; the tests add scratch files only, so revisions like HEAD~1 mean the
// same in each of them.
class TestScanColour : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void strippedLines_data();
    void strippedLines();
    void colouredHeads_data();
    void colouredHeads();
    void colouredReadsAsPlain_data();
    void colouredReadsAsPlain();
    void gnuDiffColoured();
    void colouredIsCutIntoPieces();
    void formsThatAreNoPatch_data();
    void formsThatAreNoPatch();
    void patchesThatStay_data();
    void patchesThatStay();

private:
    ScanOutcome scanGit(const QString& name, const QStringList& arguments, QByteArray* bytes = nullptr);

    GitRepo m_repo;
    // Full id of the first commit, taken before later commits move HEAD. Once the merge is made,
    // `m_base..HEAD~1` spans two commits on main: the edit and the move of four lines.
    QString m_base;
};

void TestScanColour::initTestCase()
{
    QVERIFY(m_repo.isValid());
    QVERIFY(m_repo.write("src/main.c", numberedLines(40, "line")));
    QVERIFY(m_repo.write("crlf.txt", "alpha\r\nbeta\r\n"));
    QVERIFY(m_repo.write("tail.txt", "no newline"));
    // The length is given because the data holds a NUL: read as a C string it would end after four
    // of its seven bytes. The NUL also makes git treat the file as binary.
    QVERIFY(m_repo.write("image.bin", QByteArray("\x89PNG\0\1\2", 7)));
    QVERIFY(m_repo.write("moved.txt", numberedLines(20, "moved")));
    QVERIFY(m_repo.write("gone.txt", numberedLines(3, "gone")));
    QVERIFY(m_repo.write("run.sh", "#!/bin/sh\n"));
    QVERIFY(m_repo.commitAll("base"));
    m_base = QString::fromLatin1(m_repo.git({"rev-parse", "HEAD"}).trimmed());

    QByteArray main = numberedLines(40, "line");
    main.replace("line 3\n", "line three  \n");  // trailing blanks: a whitespace error git marks
    main.replace("line 30\n", "line thirty\n\tand a tab after a blank \t\n");
    QVERIFY(m_repo.write("src/main.c", main));
    QVERIFY(m_repo.write("crlf.txt", "alpha\r\nbeta\r\ngamma\r\n"));
    QVERIFY(m_repo.write("tail.txt", "no newline, still"));
    QVERIFY(m_repo.write("image.bin", QByteArray("\x89PNG\0\3\4", 7)));
    QByteArray moved = numberedLines(20, "moved");
    // One line of twenty changes, so the two files stay far above the 50% likeness that -M asks
    // for by default. The file shows as a rename that also has a hunk.
    moved.replace("moved 10\n", "moved ten\n");
    QVERIFY(QFile::remove(m_repo.file("moved.txt")));
    QVERIFY(m_repo.write("sub/moved-to.txt", moved));
    QVERIFY(QFile::remove(m_repo.file("gone.txt")));
    // With a blank in the name, the `diff --git` line can't be split into its two paths at the
    // blanks alone.
    QVERIFY(m_repo.write("new file.txt", numberedLines(5, "new")));
    // Only the executable bit changes, which gives a file section with mode lines and no hunk.
    QVERIFY(QFile::setPermissions(m_repo.file("run.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(m_repo.commitAll("Edit, move, add and delete"));

    // Lines moved within a file, for --color-moved; a side branch merged,
    // for the drawing's columns.
    QByteArray again = main;
    again.replace("line 20\nline 21\nline 22\nline 23\n", "");
    again.replace("line 35\n", "line 35\nline 20\nline 21\nline 22\nline 23\n");
    QVERIFY(m_repo.write("src/main.c", again));
    QVERIFY(m_repo.commitAll("Move four lines"));
    bool ok = false;
    // The branch starts at the edit, one commit behind main's tip. Main then has a commit that
    // side lacks, so the merge can't be a fast-forward and makes a commit with two parents.
    m_repo.git({"checkout", "-q", "-b", "side", "HEAD~1"}, &ok);
    QVERIFY(ok);
    QVERIFY(m_repo.write("side.txt", "side\n"));
    QVERIFY(m_repo.commitAll("Side"));
    m_repo.git({"checkout", "-q", "main"}, &ok);
    QVERIFY(ok);
    m_repo.git({"merge", "-q", "--no-edit", "side"}, &ok);
    QVERIFY(ok);
}

// Runs git, writes its output to a scratch file and scans that file. The file is left in place
// because callers read it again, for the rows and for `git apply`; a second call with the same
// name overwrites it.
ScanOutcome TestScanColour::scanGit(const QString& name, const QStringList& arguments, QByteArray* bytes)
{
    bool ok = false;
    const QByteArray out = m_repo.git(arguments, &ok);
    // A QVERIFY can't stand in a function that returns a value, so a failed git run is only warned
    // about and whatever it wrote is still scanned.
    if (!ok)
        qWarning("git failed");
    if (bytes)
        *bytes = out;
    const QString path = m_repo.scratch(name);
    if (!writeFile(path, out))
        return ScanOutcome();
    return scanFile(path);
}

// Only complete sequences that end in "m" are taken out. Any other escape may be part of the
// file's own text and has to come through byte for byte.
void TestScanColour::strippedLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("meta line") << QByteArray("\x1b[1mdiff --git a/x b/x\x1b[m") << QByteArray("diff --git a/x b/x");
    QTest::newRow("sign and text apart") << QByteArray("\x1b[32m+\x1b[m\x1b[32mfoo\x1b[m") << QByteArray("+foo");
    QTest::newRow("context, reset only") << QByteArray(" one\x1b[m") << QByteArray(" one");
    QTest::newRow("whitespace error") << QByteArray("\x1b[32m+x\x1b[m\x1b[41m  \x1b[m") << QByteArray("+x  ");
    QTest::newRow("carriage return kept") << QByteArray("\x1b[32m+a\r\x1b[m") << QByteArray("+a\r");
    QTest::newRow("several parameters") << QByteArray("\x1b[1;31;4mX\x1b[0m") << QByteArray("X");
    QTest::newRow("256 colours") << QByteArray("\x1b[38;5;196m-y\x1b[m") << QByteArray("-y");
    QTest::newRow("true colour, colons") << QByteArray("\x1b[38:2::255:136:0m+z\x1b[m") << QByteArray("+z");
    QTest::newRow("no escape") << QByteArray("+plain") << QByteArray("+plain");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The literal is split because a hex escape takes in as many hex digits as follow: "\x1bb"
    // would be one number, not an escape and the letter b.
    QTest::newRow("lone escape kept") << QByteArray("a\x1b" "b") << QByteArray("a\x1b" "b");
    QTest::newRow("other sequence kept") << QByteArray("\x1b[Kx") << QByteArray("\x1b[Kx");
    QTest::newRow("unfinished kept") << QByteArray("x\x1b[12") << QByteArray("x\x1b[12");
    QTest::newRow("escape at the end") << QByteArray("x\x1b") << QByteArray("x\x1b");
    QTest::newRow("sequences only") << QByteArray("\x1b[m\x1b[m") << QByteArray();
}

void TestScanColour::strippedLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, plain);
    ColourStripper stripper;
    // The result is a view, so it is copied with toByteArray before the next strip call can
    // overwrite what it points to.
    QCOMPARE(stripper.strip(QByteArrayView(line)).toByteArray(), plain);
    // The buffer is reused: a second, shorter line comes out whole too.
    QCOMPARE(stripper.strip(QByteArrayView("\x1b[31m-a\x1b[m")).toByteArray(), QByteArray("-a"));
    PatchLineView view;
    // The offset tells where the raw line lies in the file. Stripping changes the data and the
    // length but must pass the offset on unchanged.
    view.offset = 1234;
    view.data = line.constData();
    view.length = static_cast<std::int32_t>(line.size());
    const PatchLineView stripped = stripper.strip(view);
    QCOMPARE(stripped.offset, 1234);
    QCOMPARE(stripped.bytes().toByteArray(), plain);
}

void TestScanColour::colouredHeads_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("coloured");
    QTest::newRow("git diff") << QByteArray("\x1b[1mdiff --git a/x b/x\x1b[m\n") << true;
    QTest::newRow("git log") << QByteArray("\x1b[33mcommit 0123abc\x1b[m\nAuthor: A\n") << true;
    QTest::newRow("graph, second line") << QByteArray("* \x1b[33mcommit 0123abc\x1b[m\n\x1b[31m|\x1b[m x\n") << true;
    QTest::newRow("plain patch") << QByteArray("diff --git a/x b/x\n--- a/x\n+++ b/x\n") << false;
    // Here the escape comes after the sign, so it belongs to the content of the patched file.
    // Taking this head for coloured would strip that content.
    QTest::newRow("escape in an added line") << QByteArray("@@ -1 +1 @@\n-a\n+\x1b[31mred\x1b[m\n") << false;
    QTest::newRow("escape in a message") << QByteArray("Subject: x\n\nsee \x1b[1mbold\x1b[m\n") << false;
    QTest::newRow("escape but no colour") << QByteArray("\x1b" "diff --git a/x b/x\n") << false;
    QTest::newRow("GNU diff") << QByteArray("diff -ru a b\n\x1b[1m--- a/x\t2027\x1b[0m\n") << true;
    QTest::newRow("hunk line first") << QByteArray("\x1b[32m+\x1b[m\x1b[32mx\x1b[m\n") << true;
    // This line does begin with a colour sequence, yet the answer is no: a colour at the start of
    // a line isn't enough when the text behind it is just a message.
    QTest::newRow("coloured message line")
        << QByteArray("Subject: x\n\n\x1b[1;31mERROR\x1b[m: it failed\n---\ndiff --git a/x b/x\n") << false;
    QTest::newRow("after a byte-order mark") << QByteArray("\xEF\xBB\xBF\x1b[1mdiff --git a/x b/x\n") << true;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestScanColour::colouredHeads()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, coloured);
    QCOMPARE(isColouredHead(head), coloured);
}

// Each row: git's arguments; the coloured run adds --color=always and the
// configuration given, the plain run --no-color.
void TestScanColour::colouredReadsAsPlain_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("colours");
    const QString range = m_base + QStringLiteral("..HEAD~1");
    QTest::newRow("diff") << (words("diff -M") << range) << QStringList();
    QTest::newRow("diff --stat -p") << (words("diff -M --stat -p") << range) << QStringList();
    QTest::newRow("diff -U0") << (words("diff -M -U0") << range) << QStringList();
    // With --first-parent the log follows main and leaves out the commit made on the side branch.
    QTest::newRow("log -p") << words("log -p -M --first-parent") << QStringList();
    QTest::newRow("log -p --stat --decorate") << words("log -p -M --stat --decorate --first-parent") << QStringList();
    QTest::newRow("show") << words("show -M HEAD~1") << QStringList();
    QTest::newRow("moved lines") << words("show --color-moved=zebra HEAD^1") << QStringList();
    QTest::newRow("other colours") << words("log -p -M --first-parent")
                                   << QStringList{"-c", "color.diff.meta=red bold", "-c", "color.diff.frag=magenta ul",
                                                  "-c", "color.diff.old=yellow reverse", "-c",
                                                  "color.diff.new=blue bold", "-c", "color.diff.commit=green",
                                                  "-c", "color.diff.whitespace=cyan reverse"};
    QTest::newRow("256 and true colours") << (words("diff -M") << range)
                                          << QStringList{"-c", "color.diff.old=196", "-c", "color.diff.new=#ff8800",
                                                         "-c", "color.diff.context=244"};
}

void TestScanColour::colouredReadsAsPlain()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, colours);
    QByteArray plainBytes;
    QByteArray colouredBytes;
    const ScanOutcome plain = scanGit("plain.patch", QStringList(arguments) << "--no-color", &plainBytes);
    // The `-c` settings are options of git itself and must stand before the subcommand, so they go
    // in front. `+` binds tighter than `<<`, so --color=always is added to the joined list.
    const ScanOutcome coloured =
        scanGit("coloured.patch", colours + arguments << "--color=always", &colouredBytes);
    // If git had written no colours, both readings would be of plain text and would agree without
    // showing anything.
    QVERIFY(colouredBytes.contains("\x1b["));
    QVERIFY(!plainBytes.contains('\x1b'));
    QVERIFY2(!plain.failed, qPrintable(plain.message));
    QVERIFY2(!coloured.failed, qPrintable(coloured.message));
    QVERIFY(coloured.coloured);
    QVERIFY(!plain.coloured);

    // What git itself reads of the plain patch.
    bool ok = false;
    const QList<NumstatRow> numstat = parseNumstat(
        m_repo.git({"-c", "core.quotePath=false", "apply", "--numstat", m_repo.scratch("plain.patch")}, &ok));
    QVERIFY(ok);
    // Two readings can agree and both be wrong, so the counts are also held against git's. Rows
    // are matched by position, not by path, since a log names src/main.c once for the edit and
    // again for the move.
    QCOMPARE(coloured.files.size(), numstat.size());
    for (qsizetype i = 0; i < numstat.size(); ++i) {
        QCOMPARE(coloured.files[i].displayPath(), numstat[i].path);
        QCOMPARE(coloured.files[i].added, numstat[i].added);
        QCOMPARE(coloured.files[i].removed, numstat[i].removed);
    }

    compareReadings(m_repo.scratch("plain.patch"), plain, m_repo.scratch("coloured.patch"), coloured);
}

// GNU diff colours its headers and hunks too (--color=always).
void TestScanColour::gnuDiffColoured()
{
    QVERIFY(writeFile(m_repo.scratch("left/list.txt"), numberedLines(30, "item")));
    QByteArray right = numberedLines(30, "item");
    right.replace("item 4\n", "item four\n").replace("item 25\n", "");
    QVERIFY(writeFile(m_repo.scratch("right/list.txt"), right));
    QVERIFY(writeFile(m_repo.scratch("right/added.txt"), "new\n"));
    QVERIFY(writeFile(m_repo.scratch("left/blob.bin"), QByteArray("\0\1", 2)));
    QVERIFY(writeFile(m_repo.scratch("right/blob.bin"), QByteArray("\0\2", 2)));
    QVERIFY(writeFile(m_repo.scratch("left/only-left.txt"), "l\n"));
    // With -N a file found on one side is compared with an empty one and gets a full section;
    // without it diff writes just an "Only in" line for it.
    for (const char* flags : {"-ruN", "-ru"}) {
        const ProcessResult plainRun = runProcess("diff", {flags, "left", "right"}, m_repo.scratch(""));
        const ProcessResult colouredRun =
            runProcess("diff", {flags, "--color=always", "left", "right"}, m_repo.scratch(""));
        // diff exits with 1 when it found differences; 0 would mean equal trees and 2 an error.
        QCOMPARE(plainRun.exitCode, 1);
        QCOMPARE(colouredRun.exitCode, 1);
        QVERIFY(colouredRun.out.contains("\x1b["));
        const QString plainPath = m_repo.scratch("gnu-plain.patch");
        const QString colouredPath = m_repo.scratch("gnu-coloured.patch");
        QVERIFY(writeFile(plainPath, plainRun.out));
        QVERIFY(writeFile(colouredPath, colouredRun.out));
        const ScanOutcome plain = scanFile(plainPath);
        const ScanOutcome coloured = scanFile(colouredPath);
        QVERIFY2(!coloured.failed, qPrintable(coloured.message));
        QVERIFY(coloured.coloured);
        // Both flag sets give the same four: list.txt, blob.bin, added.txt and only-left.txt.
        QCOMPARE(coloured.files.size(), 4);
        compareReadings(plainPath, plain, colouredPath, coloured);
    }
}

// The cut probe reads the coloured lines as the scanner does: the patch is
// cut where the plain one is, and the pieces agree with the one-thread scan.
void TestScanColour::colouredIsCutIntoPieces()
{
    QByteArray plainBytes;
    QByteArray colouredBytes;
    const ScanOutcome plain = scanGit("plain-log.patch", words("log -p -M --first-parent --no-color"), &plainBytes);
    const ScanOutcome coloured =
        scanGit("coloured-log.patch", words("log -p -M --first-parent --color=always"), &colouredBytes);
    QVERIFY(!coloured.failed);
    for (const int threads : {3, 8}) {
        PieceReport plainReport;
        PieceReport colouredReport;
        PieceOptions options = finePieces(threads);
        options.scan.keepDigests = true;
        const ScanOutcome plainPieces = scanBytesInPieces(plainBytes, options, &plainReport);
        const ScanOutcome colouredPieces = scanBytesInPieces(colouredBytes, options, &colouredReport);
        // With a single piece the loop below would compare two uncut scans and say nothing about
        // the cutting.
        QVERIFY(plainReport.pieces > 1);
        QVERIFY(colouredReport.pieces > 1);
        QVERIFY(!colouredReport.fellBack);
        QVERIFY(colouredPieces.coloured);
        QCOMPARE(colouredPieces.files.size(), plainPieces.files.size());
        for (qsizetype i = 0; i < plainPieces.files.size(); ++i)
            QCOMPARE(recordDifference(plainPieces.files[i], colouredPieces.files[i]), QString());
    }
    // Behind a byte-order mark the pieces and the one-thread scan still
    // decide alike (scanBytes compares them).
    const ScanOutcome marked = scanBytes("\xEF\xBB\xBF" + colouredBytes);
    QVERIFY(marked.coloured);
    QCOMPARE(marked.files.size(), plain.files.size());
    // Only the first mark is one: the colours after a second are not at the
    // start of a line, and the rest is plain.
    const ScanOutcome twice =
        scanBytes("\xEF\xBB\xBF\xEF\xBB\xBF\x1b[1mdiff --git a/x b/x\x1b[m\n"
                  + lines({"--- a/x", "+++ b/x", "@@ -1 +1 @@", "-a", "+b", "diff --git a/y b/y", "--- a/y",
                           "+++ b/y", "@@ -1 +1 @@", "-c", "+d"}));
    // The mark at the very start is skipped, but the second then stands between the line's start
    // and its colour. File y is still found because its header has no colours.
    QVERIFY(!twice.coloured);
    QVERIFY(fileNamed(twice, "y"));
    // A patch the start checks refuse is read as coloured by neither.
    const ScanOutcome refused = scanBytes("\xFF\xFE" + colouredBytes);
    // FF FE is the byte-order mark of UTF-16. Refusal must leave `coloured` unset even though the
    // bytes behind the mark are full of colours.
    QVERIFY(refused.failed);
    QVERIFY(!refused.coloured);
    // Without stripping the probe finds no cut line in the coloured patch:
    // the check above would not hold by accident.
    QBuffer buffer(&colouredBytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const std::int64_t size = colouredBytes.size();
    QVERIFY(buffer.seek(0));
    QCOMPARE(findCut(&buffer, 1, size, size, false), -1);
    // The first search may have moved the buffer's position, so it is set back and the two calls
    // differ in nothing but the last argument, which turns stripping on.
    QVERIFY(buffer.seek(0));
    QVERIFY(findCut(&buffer, 1, size, size, true) > 0);
}

void TestScanColour::formsThatAreNoPatch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString range = m_base + QStringLiteral("..HEAD~1");
    // The trailing underscore keeps this from hiding the words() helper, which the rows below
    // call.
    const QString words_ = QString::fromLatin1(kWordDiffMessage);
    const QString graph = QString::fromLatin1(kGraphMessage);
    const QString none = QString::fromLatin1(kNoDiffMessage);
    QTest::newRow("--word-diff") << (words("diff -M --word-diff") << range) << words_;
    QTest::newRow("--word-diff=porcelain") << (words("diff -M --word-diff=porcelain") << range) << words_;
    // This form and --word-diff=color mark changed words by colour alone, without [-…-] or {+…+},
    // so they have to be told from an ordinary coloured patch by other means than the marks.
    QTest::newRow("--color-words") << (words("diff -M --color-words") << range) << words_;
    QTest::newRow("--word-diff=color") << (words("diff -M --word-diff=color") << range) << words_;
    QTest::newRow("--word-diff, coloured") << (words("diff -M --word-diff --color=always") << range) << words_;
    QTest::newRow("log -p --word-diff") << words("log -p --word-diff --first-parent") << words_;
    QTest::newRow("log --graph -p") << words("log --graph -p") << graph;
    QTest::newRow("log --graph -p, coloured") << words("log --graph -p --color=always") << graph;
    // This output holds no diff at all, yet the drawing is what gets reported. The same log
    // without --graph, below, gives the message about a missing diff.
    QTest::newRow("log --graph --stat") << words("log --graph --stat") << graph;
    QTest::newRow("log --graph --oneline -p") << words("log --graph --oneline -p") << graph;
    QTest::newRow("log --stat") << words("log --stat") << none;
    QTest::newRow("log --oneline") << words("log --oneline") << none;
    QTest::newRow("log --stat, coloured") << words("log --stat --color=always") << none;
}

void TestScanColour::formsThatAreNoPatch()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const ScanOutcome o = scanGit("form.patch", arguments);
    QVERIFY(o.failed);
    QCOMPARE(o.message, message);
}

// Real patches that hold what the forms are told by: they load as they did.
void TestScanColour::patchesThatStay_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("message");
    const QByteArray markers = lines({"diff --git a/x b/x", "--- a/x", "+++ b/x", "@@ -1,2 +1,2 @@", " [-kept-]",
                                      "-{+old+}", "+[-new-] {+x+}", "~", "diff --git a/y b/y", "--- a/y", "+++ b/y",
                                      "@@ -1 +1 @@", "-~", "+~"});
    // In x the hunk takes one context, one removed and one added line, which fills its 2,2 counts,
    // so the bare "~" falls outside it. File y adds one of each: two files, 2 added, 2 removed.
    QTest::newRow("word marks in hunk lines") << markers << 2 << 2 << 2 << QString();
    const QByteArray drawn = lines({"From 0123456789abcdef0123456789abcdef01234567 Mon Sep 17 00:00:00 2001",
                                    "From: A <a@example.org>", "Subject: [PATCH] Draw", "",
                                    "* commit 0123456789abcdef0123456789abcdef01234567",
                                    "| diff --git a/old b/old", "---", "diff --git a/x b/x", "--- a/x", "+++ b/x",
                                    "@@ -1 +1 @@", "-a", "+| diff --git a/y b/y"});
    // The drawn lines stand in the commit message, above the "---". The only hunk has one removed
    // line and one added line whose text looks like a drawn header, so y must not become a second
    // file.
    QTest::newRow("a drawing in a message and a line") << drawn << 1 << 1 << 1 << QString();
    // The first file's hunk ends early; the word marks are in its lines.
    const QByteArray cut = lines({"diff --git a/x b/x", "--- a/x", "+++ b/x", "@@ -1,3 +1,3 @@", "-a", "+b",
                                  "-[-d-]{+e+}", "diff --git a/y b/y", "--- a/y", "+++ b/y", "@@ -1 +1 @@", "-c",
                                  "+d"});
    // The header promises three lines a side, but x has two old and one new when y begins.
    // Counting both files' lines would give 2 added and 3 removed; the totals expected are 1 and
    // 1, as many as y's complete hunk has.
    QTest::newRow("a hunk cut short, marks in it") << cut << 2 << 1 << 1 << QString();
    QTest::newRow("marks in plain text") << lines({"see [-this-] and {+that+}", "~"}) << 0 << 0 << 0
                                         << QString::fromLatin1(kNoDiffMessage);
}

void TestScanColour::patchesThatStay()
{
    QFETCH(QByteArray, patch);
    QFETCH(int, files);
    QFETCH(int, added);
    QFETCH(int, removed);
    QFETCH(QString, message);
    const ScanOutcome o = scanBytes(patch);
    // An empty message in a row means that the patch must load; any other text is the exact
    // refusal expected.
    QCOMPARE(o.failed, !message.isEmpty());
    QCOMPARE(o.message, message);
    QCOMPARE(int(o.files.size()), files);
    int a = 0;
    int r = 0;
    for (const DiffFile& f : o.files) {
        a += f.added;
        r += f.removed;
    }
    // The counts are summed over the files, so a row states the total and not how it is shared
    // out.
    QCOMPARE(a, added);
    QCOMPARE(r, removed);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestScanColour)
#include "test_scan_colour.moc"
