// The scan in pieces on several threads: which lines are cut lines, and an
// outcome equal to the one-thread scan's in every field on hand-made edges
// of the merge, the fuzz seeds, a large generated series and failures to
// start a thread or open a piece. (Every fixture the other tests scan through
// the shared helpers is compared both ways too.)

#include "support/fixtures.h"
#include "support/outcomediff.h"
#include "support/pieceedges.h"

#include "platform/thread.h"
#include "scan/parallelscan.h"
#include "scan/piececut.h"
#include "scan/scanjob.h"
#include "scan/scanner.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace patch;
using namespace patch::test;

namespace {

// The number goes in as hex above 0x1000000, padded with zeros to 40 digits: n = 2 ends in
// 1000002. Each mail number thus gets a separator of its own, which a test can search for.
QByteArray separator(int n)
{
    return QByteArray("From ") + QByteArray::number(0x1000000 + n, 16).rightJustified(40, '0')
        + " Mon Sep 17 00:00:00 2001\n";
}

QByteArray mail(int n, const QByteArray& body)
{
    return separator(n) + "From: A U Thor <a@example.com>\nDate: Tue, 2 Jan 2024 03:04:05 +0000\nSubject: [PATCH] change "
        + QByteArray::number(n) + "\n\nMessage.\n---\n" + body + "-- \n2.39.2\n\n";
}

QByteArray gitFile(const QByteArray& name, int hunks = 1)
{
    QByteArray out = "diff --git a/" + name + " b/" + name + "\nindex 1111111..2222222 100644\n--- a/" + name
        + "\n+++ b/" + name + "\n";
    for (int h = 0; h < hunks; ++h) {
        const QByteArray at = QByteArray::number(1 + 10 * h);
        out += "@@ -" + at + ",3 +" + at + ",3 @@\n one\n-two\n+TWO\n three\n";
    }
    return out;
}

// Scans `bytes` in 2 to 16 pieces and fails on the first outcome that differs
// from the one-thread scan or had to fall back to it for any reason but a
// MIME mail, which the pieces leave to one thread. Returns the largest
// number of pieces any of the scans was cut into.
int expectSameAllWays(const QByteArray& bytes, const ScanOutcome& whole)
{
    int mostPieces = 1;
    for (int pieces = 2; pieces <= kMaxScanThreads; ++pieces) {
        PieceReport report;
        const ScanOutcome cut = scanBytesInPieces(bytes, finePieces(pieces), &report);
        const QString difference = outcomeDifference(whole, cut);
        if (!difference.isEmpty() || (report.fellBack && !report.metMime)) {
            QTest::qFail(qPrintable(QStringLiteral("%1 pieces: %2").arg(pieces).arg(
                             report.fellBack ? QStringLiteral("fell back") : difference)),
                         __FILE__, __LINE__);
            return mostPieces;
        }
        mostPieces = std::max(mostPieces, report.pieces);
    }
    return mostPieces;
}

ScanOutcome scanWhole(const QByteArray& bytes)
{
    // The buffer gets its bytes before it is opened, since QBuffer does not accept new data while
    // it is open.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return scanPatch(&buffer, bytes.size(), nullptr);
}

// A series written by the benchmark's generator, as large as asked.
QByteArray generatedSeries(const QTemporaryDir& dir, int megabytes)
{
    // The file stays in the directory after the call, and scanJobInPieces opens it there by this
    // name. An empty result means the generator did not start or failed.
    const QString path = dir.filePath(QStringLiteral("series.patch"));
    const ProcessResult r = runProcess(QStringLiteral(QUILLMERE_BIN_DIR "/gen-mail-series"),
                                       {path, QString::number(megabytes)});
    return r.started && r.exitCode == 0 ? readFile(path) : QByteArray();
}

}  // namespace

// The tests cover the parts as well as the whole: the probe that names cut lines, the search for
// the next cut, the check that two pieces meet, the merged scan of bytes, and the scan job on a
// file. The class keeps no state, and each test builds its own input.
class TestParallelScan : public QObject {
    Q_OBJECT
private slots:
    void cutLines_data();
    void cutLines();
    void findCutStartsAtTheNextLine();
    void edgesMeetOnlyAtCutLines_data();
    void edgesMeetOnlyAtCutLines();
    void mergeEdges_data();
    void mergeEdges();
    void fuzzSeeds();
    void largeSeries();
    void scanJobInPieces();
    void threadStartFailure();
    void unopenablePieceFallsBack();
    void smallPatchOnOneThread();
    void cancelled();
};

// Each row: the lines, and the indexes of the lines that are cut lines.
void TestParallelScan::cutLines_data()
{
    QTest::addColumn<QByteArrayList>("input");
    QTest::addColumn<QList<int>>("cuts");
    const QByteArray sep = separator(1).chopped(1);
    const QByteArrayList hunk = {"@@ -1,2 +1,2 @@", " a", "-b", "+c"};
    auto join = [](std::initializer_list<QByteArrayList> parts) {
        QByteArrayList out;
        for (const QByteArrayList& p : parts)
            out += p;
        return out;
    };
    QTest::newRow("git file after a complete hunk")
        << join({{"diff --git a/x b/x", "--- a/x", "+++ b/x"}, hunk, {"diff --git a/y b/y"}}) << QList<int>{7};
    QTest::newRow("the first diff line knows nothing before it")
        << QByteArrayList{"diff --git a/x b/x", "diff --git a/y b/y"} << QList<int>{};
    QTest::newRow("after a header without hunks (mode change)")
        << QByteArrayList{"diff --git a/x b/x", "old mode 100644", "new mode 100755", "diff --git a/y b/y"}
        << QList<int>{};
    QTest::newRow("hunk lines with no diff line before them")
        << join({hunk, {"diff --git a/y b/y"}}) << QList<int>{};
    QTest::newRow("hunk one line short")
        << QByteArrayList{"diff --git a/x b/x", "@@ -1,2 +1,2 @@", " a", "-b", "diff --git a/y b/y"} << QList<int>{};
    QTest::newRow("no-newline marker after the hunk")
        << join({{"diff --git a/x b/x"}, hunk, {"\\ No newline at end of file", "diff --git a/y b/y"}})
        << QList<int>{6};
    QTest::newRow("two markers after the hunk")
        << join({{"diff --git a/x b/x"}, hunk, {"\\ No newline at end of file", "\\ x", "diff --git a/y b/y"}})
        << QList<int>{};
    QTest::newRow("marker inside the hunk, empty context line, CR")
        << QByteArrayList{"diff --git a/x b/x", "@@ -1,3 +1,2 @@", "", "\\ No newline at end of file", "-b\r", " c\r",
                          "diff --git a/y b/y\r"}
        << QList<int>{6};
    QTest::newRow("two hunks")
        << join({{"diff --git a/x b/x"}, hunk, {"@@ -9 +9 @@", "-p", "+q", "diff --git a/y b/y"}}) << QList<int>{8};
    QTest::newRow("extra change line after the hunk")
        << join({{"diff --git a/x b/x"}, hunk, {"+stray", "diff --git a/y b/y"}}) << QList<int>{};
    // Subversion's own diff --git: the diff line goes on with the Index: section.
    QTest::newRow("svn diff --git")
        << join({{"Index: x", "===================================================================", "diff --git a/x b/x",
                  "--- a/x\t(revision 1)", "+++ b/x\t(working copy)"},
                 hunk,
                 {"Index: y", "===================================================================", "diff --git a/y b/y"}})
        << QList<int>{};
    QTest::newRow("Index: line between the header and the hunk")
        << join({{"diff --git a/x b/x", "Index: x"}, hunk, {"diff --git a/y b/y"}}) << QList<int>{};
    QTest::newRow("combined and context refusals")
        << join({{"diff --git a/x b/x", "@@@ -1 -1 +1 @@@"}, hunk, {"diff --git a/y b/y", "***************"}, hunk,
                 {"diff --git a/z b/z"}})
        << QList<int>{};
    QTest::newRow("hunk counts past 32 bits")
        << QByteArrayList{"diff --git a/x b/x", "@@ -2147483647,1 +1 @@", "-a", "+b", "diff --git a/y b/y"}
        << QList<int>{};
    QTest::newRow("zero counts") << QByteArrayList{"diff --git a/x b/x", "@@ -0,0 +0,0 @@", "diff --git a/y b/y"}
                                 << QList<int>{};
    QTest::newRow("mailbox separators anywhere")
        << join({{sep, "Subject: x", "@@ -1 +1 @@", sep}, hunk.mid(0, 2), {sep}}) << QList<int>{0, 3, 6};
    const QByteArray mbox = "From zoe@example.org Sat Jan  2 00:00:00 2027";
    QTest::newRow("other mbox forms after a blank line the probe saw")
        << join({{"x", "", mbox, "Subject: x", "", "From mboxrd@z Thu Jan  1 00:00:00 1970"}, hunk.mid(0, 2),
                 {"", "From git@z Thu Jan  1 00:00:00 1970 +0000"}})
        << QList<int>{2, 5, 9};
    QTest::newRow("other mbox forms first or after a line with text")
        << QByteArrayList{mbox, "Subject: x", mbox, " a", mbox} << QList<int>{};
    QTest::newRow("a blank line before a From line that is no separator")
        << QByteArrayList{"", "From the start, we knew", "", "From then on Sat Jan  2 00:00:00 2027"} << QList<int>{};
    QTest::newRow("a From line that is no separator")
        << QByteArrayList{"From someone", "From 123 Mon Sep 17 00:00:00 2001x"} << QList<int>{};
}

void TestParallelScan::cutLines()
{
    QFETCH(QByteArrayList, input);
    QFETCH(QList<int>, cuts);
    // The probe carries state from line to line, so the lines go in by order and each data row
    // gets a new probe.
    CutProbe probe;
    QList<int> found;
    for (int i = 0; i < input.size(); ++i) {
        if (probe.take(input[i]))
            found.append(i);
    }
    QCOMPARE(found, cuts);
}

void TestParallelScan::findCutStartsAtTheNextLine()
{
    const QByteArray patch = gitFile("x") + gitFile("y") + gitFile("z");
    const std::int64_t y = patch.indexOf("diff --git a/y");
    const std::int64_t z = patch.indexOf("diff --git a/z");
    const PatchOpener open = bytesOpener(patch);
    // The device is opened one byte before `from`, because findCut starts reading there and skips
    // the rest of that line.
    auto cutFrom = [&](std::int64_t from, std::int64_t limit) {
        const std::unique_ptr<QIODevice> device = open(from - 1);
        return findCut(device.get(), from, limit, patch.size());
    };
    // From inside the first file the probe has seen no diff line yet.
    QCOMPARE(cutFrom(1, patch.size()), z);
    // The line holding byte from - 1 is skipped: from a line's first byte the
    // probe sees that line, from its second byte the line after it.
    QCOMPARE(cutFrom(y, patch.size()), z);
    // From its second byte on, y's diff line is passed over, and z's is then the first one the
    // probe meets, which cannot be a cut.
    QCOMPARE(cutFrom(y + 1, patch.size()), -1);
    // The limit is exclusive: a cut line that starts exactly at it is not returned, one that
    // starts a byte before it is.
    QCOMPARE(cutFrom(1, z), -1);
    QCOMPARE(cutFrom(1, z + 1), z);
}

// The merge's own check, on cuts made by hand: at cut lines the two pieces
// meet; at a line the scanner reads differently with what came before, they
// do not, and the merge would scan on one thread instead.
void TestParallelScan::edgesMeetOnlyAtCutLines_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QByteArray>("cutAt");
    QTest::addColumn<bool>("meet");
    const QByteArray two = gitFile("a") + gitFile("b");
    QTest::newRow("diff line after a hunk") << two << QByteArray("diff --git a/b") << true;
    QTest::newRow("mailbox separator") << mail(1, two) + mail(2, two) << separator(2) << true;
    // The first 20 bytes are the same for both separators. The test still lands on the second
    // mail, as it searches for a line feed in front, and the separator at offset 0 has none.
    QTest::newRow("separator ending a commit's file") << mail(1, two) + mail(2, two) << separator(2).left(20) << true;
    QTest::newRow("inside a hunk") << two << QByteArray("-two") << false;
    QTest::newRow("a file's second header line") << two << QByteArray("index ") << false;
    // The counts make "--- x" a removed line and "+++ y" an added one, but a piece that starts
    // there, without the hunk header, sees a file's pair of header lines.
    QTest::newRow("a pair line inside a hunk")
        << QByteArray("diff --git a/a b/a\n@@ -1,2 +1,2 @@\n--- x\n+++ y\n") << QByteArray("--- x") << false;
}

void TestParallelScan::edgesMeetOnlyAtCutLines()
{
    QFETCH(QByteArray, patch);
    QFETCH(QByteArray, cutAt);
    QFETCH(bool, meet);
    QCOMPARE(piecesMeetAtLine(patch, cutAt), meet);
}

// Patches whose cut lines fall where the merge has work to do. Every row is
// scanned in 2 to 16 pieces; `cut` says whether some scan must really be cut.
void TestParallelScan::mergeEdges_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<bool>("cut");
    const QByteArray three = gitFile("a") + gitFile("b", 2) + gitFile("c");
    QTest::newRow("plain git files") << three << true;
    QTest::newRow("one commit across cuts") << mail(1, three + gitFile("d")) << true;
    QTest::newRow("files before the first mail") << three + mail(1, three) + mail(2, gitFile("e")) << true;
    // Mails 2 and 3 hold no diff lines, so commits without files have to come through the merge in
    // their places.
    QTest::newRow("mails without files between")
        << mail(1, three) + mail(2, QByteArray()) + mail(3, QByteArray()) + mail(4, three) << true;
    QTest::newRow("hunk cut short by a separator")
        << mail(1, gitFile("a") + "diff --git a/b b/b\n@@ -1,5 +1,5 @@\n a\n") + mail(2, three) << true;
    QTest::newRow("Only in entries and plain pairs")
        << three + "Only in old: gone\n" + gitFile("d") + "--- a/e\n+++ b/e\n@@ -1 +1 @@\n-x\n+y\n" + gitFile("f")
        << true;
    // The combined hunk header comes after a readable hunk in d. Later pieces may hold e and f,
    // and what is found there must not make the outcome differ from the one-thread scan.
    QTest::newRow("refusal after hunks in a later piece stops the scan")
        << gitFile("a") + gitFile("b") + gitFile("c") + "diff --git a/d b/d\n@@ -1 +1 @@\n-x\n+y\n@@@ -1 -1 +1 @@@\n"
               + gitFile("e") + gitFile("f")
        << true;
    QTest::newRow("refusal after hunks inside a commit open across cuts")
        << mail(1, three + "diff --git a/d b/d\n@@ -1 +1 @@\n-x\n+y\n@@@ -1 -1 +1 @@@\n" + three) + mail(2, three)
        << true;
    QTest::newRow("refusal after hunks in the first piece")
        << "diff --git a/d b/d\n@@ -1 +1 @@\n-x\n+y\n@@@ -1 -1 +1 @@@\n" + three + three << true;
    QTest::newRow("every file refused")
        << mail(1, "diff --cc a\n@@@ -1 -1 +1 @@@\n") + mail(2, "diff --cc b\n@@@ -1 -1 +1 @@@\n")
               + mail(3, "diff --cc c\n@@@ -1 -1 +1 @@@\n")
        << true;
    // Refusals of two kinds in three mails: the merge has to settle on the same one as the
    // one-thread scan, whichever piece finds it.
    QTest::newRow("first refusal of several kinds")
        << mail(1, "diff -c a\n***************\n*** 1,2 ****\n") + mail(2, "diff --cc b\n@@@ -1 -1 +1 @@@\n")
               + mail(3, "diff --cc c\n@@@ -1 -1 +1 @@@\n")
        << true;
    QTest::newRow("only the last piece has no readable hunk")
        << mail(1, three) + mail(2, three) + mail(3, "diff --git a/z b/z\n@@ bad\n") << true;
    QTest::newRow("only the last piece is refused")
        << mail(1, three) + mail(2, three) + mail(3, "diff --cc z\n@@@ -1 -1 +1 @@@\n") << true;
    QTest::newRow("no hunk readable in any piece")
        << mail(1, "diff --git a/a b/a\n@@ bad\n") + mail(2, "diff --git a/b b/b\n@@ bad\n")
               + mail(3, "diff --git a/c b/c\n@@ bad\n")
        << true;
    QTest::newRow("refused and accepted files in pieces")
        << mail(1, "diff --cc a\n@@@ -1 -1 +1 @@@\n") + mail(2, three) << true;
    QTest::newRow("text before the first file and after the last")
        << "Some words first.\n" + three + three + "trailing words\n" << true;
    QByteArray crlf = mail(1, three) + mail(2, three);
    crlf.replace("\n", "\r\n");
    QTest::newRow("CRLF series") << crlf << true;
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + three + three << true;
    QTest::newRow("no line feed at the end") << three + three.chopped(1) << true;
    // Subversion's diff --git never cuts, and the outcome stays the same.
    QTest::newRow("svn diff --git")
        << QByteArray("Index: x\n====\ndiff --git a/x b/x\n--- a/x\n+++ b/x\n@@ -1 +1 @@\n-a\n+b\n"
                      "Index: y\n====\ndiff --git a/y b/y\n--- a/y\n+++ b/y\n@@ -1 +1 @@\n-a\n+b\n")
        << false;
    QTest::newRow("UTF-16 is refused before any piece")
        << QByteArray("\xFF\xFE") + three + three << true;
}

void TestParallelScan::mergeEdges()
{
    QFETCH(QByteArray, patch);
    QFETCH(bool, cut);
    const ScanOutcome whole = scanWhole(patch);
    const int pieces = expectSameAllWays(patch, whole);
    // Without this a row whose cut lines were no longer found would still pass, since uncut scans
    // agree trivially.
    if (cut)
        QVERIFY2(pieces > 1, "no scan was cut");
    else
        QCOMPARE(pieces, 1);
}

void TestParallelScan::fuzzSeeds()
{
    const QDir seeds(QStringLiteral(QUILLMERE_SOURCE_DIR "/fuzz/seeds"));
    const QStringList names = seeds.entryList(QDir::Files);
    // A wrong or empty folder gives no names, and the loop would then pass without a single scan.
    QVERIFY(!names.isEmpty());
    for (const QString& name : names) {
        const QByteArray bytes = readFile(seeds.filePath(name));
        expectSameAllWays(bytes, scanWhole(bytes));
        if (QTest::currentTestFailed())
            qWarning("seed %s", qPrintable(name));
    }
}

// A series above the size at which the scan job cuts, scanned with the
// default piece sizes on a few thread counts. QUILLMERE_SERIES_MB=120 runs
// it on the benchmark's series.
void TestParallelScan::largeSeries()
{
    QTemporaryDir dir;
    // The variable reads as 0 when it is unset or not a number; then, as for negative values, 12
    // is used.
    const int megabytes = qEnvironmentVariableIntValue("QUILLMERE_SERIES_MB") > 0
        ? qEnvironmentVariableIntValue("QUILLMERE_SERIES_MB")
        : 12;
    const QByteArray series = generatedSeries(dir, megabytes);
    // This also catches a generator that failed, as its empty result has size 0.
    QVERIFY(series.size() > megabytes * 1000 * 1000);
    const ScanOutcome whole = scanWhole(series);
    QVERIFY(!whole.failed);
    QVERIFY(whole.files.size() > 1000 && whole.commits.size() > 100);
    for (const int threads : {2, 5, kMaxScanThreads}) {
        PieceOptions options;
        options.threads = threads;
        PieceReport report;
        const ScanOutcome cut = scanBytesInPieces(series, options, &report);
        QCOMPARE(outcomeDifference(whole, cut), QString());
        // The upper bound is the smaller of the thread count and the number of whole minimum
        // pieces in the series: with room for 4, the three rounds would allow 2, 4 and 4.
        const qsizetype planned = std::min<qsizetype>(threads, series.size() / kScanPieceMinBytes);
        QVERIFY(report.pieces > 1 && report.pieces <= planned);
        // The calling thread scans one piece itself, so three pieces need two started threads.
        QCOMPARE(report.threadsStarted, report.pieces - 1);
        QVERIFY(!report.fellBack);
    }
}

// The scan job reads the pieces through handles of its own on the file, and
// every thread it started has ended and been closed when it returns.
void TestParallelScan::scanJobInPieces()
{
    QTemporaryDir dir;
    QVERIFY(!generatedSeries(dir, 6).isEmpty());
    const QString path = dir.filePath(QStringLiteral("series.patch"));
    // The reference comes from runScan with one thread and not from scanWhole, as the modification
    // time belongs to the file and a buffer has none.
    PieceOptions oneThread;
    oneThread.threads = 1;
    const ScanOutcome whole = *runScan(path, nullptr, oneThread);
    QVERIFY(!whole.failed && whole.modifiedMs != 0);
    // Counted before the scan in pieces, so a handle that scan leaves open shows as a difference
    // at the end.
    const int handles = platform::openThreadHandles();
    PieceOptions four;
    four.threads = 4;
    PieceReport report;
    const ScanOutcome cut = *runScan(path, nullptr, four, &report);
    QVERIFY(report.pieces > 1);
    QCOMPARE(outcomeDifference(whole, cut), QString());
    QCOMPARE(platform::openThreadHandles(), handles);
}

void TestParallelScan::threadStartFailure()
{
    QTemporaryDir dir;
    const QByteArray series = generatedSeries(dir, 6);
    const ScanOutcome whole = scanWhole(series);
    const int references = platform::outstandingModuleReferences();
    const int handles = platform::openThreadHandles();
    platform::setThreadCreationFailsForTesting(true);
    PieceReport report;
    PieceOptions options;
    options.threads = 4;
    const ScanOutcome cut = scanBytesInPieces(series, options, &report);
    // Switched back before the first comparison: a failed QCOMPARE returns at once and would leave
    // thread creation failing for the tests after this one.
    platform::setThreadCreationFailsForTesting(false);
    QCOMPARE(report.threadsStarted, 0);
    // With no thread started the report names a single piece. The reference and handle counts
    // below show that the failed starts gave back what they had taken.
    QCOMPARE(report.pieces, 1);
    QCOMPARE(outcomeDifference(whole, cut), QString());
    QCOMPARE(platform::outstandingModuleReferences(), references);
    QCOMPARE(platform::openThreadHandles(), handles);
}

// A piece whose device cannot be opened (the patch changed under the scan)
// is not guessed at: the patch is scanned again on one thread.
void TestParallelScan::unopenablePieceFallsBack()
{
    const QByteArray patch = mail(1, gitFile("a") + gitFile("b") + gitFile("c")) + mail(2, gitFile("d"));
    const PatchOpener bytes = bytesOpener(patch);
    // Every piece after the first begins at a cut line.
    const PatchOpener failing = [&](std::int64_t offset) -> std::unique_ptr<QIODevice> {
        const QByteArray rest = patch.mid(offset);
        // The offset test lets the patch itself open, since it also begins with "From ". Other
        // offsets open as usual, so the search for cuts works and the failure strikes when a piece
        // is to be scanned.
        if (offset > 0 && (rest.startsWith("diff --git ") || rest.startsWith("From ")))
            return nullptr;
        return bytes(offset);
    };
    QBuffer device;
    device.setData(patch);
    device.open(QIODevice::ReadOnly);
    PieceReport report;
    const ScanOutcome cut = scanPatchInPieces(&device, patch.size(), failing, nullptr, finePieces(kMaxScanThreads), &report);
    // Both must hold together: the patch was cut, and then a piece could not be opened. A count of
    // 1 would mean that the fallback was not put to the test.
    QVERIFY(report.pieces > 1);
    QVERIFY(report.fellBack);
    QCOMPARE(outcomeDifference(scanWhole(patch), cut), QString());
}

void TestParallelScan::smallPatchOnOneThread()
{
    const QByteArray patch = mail(1, gitFile("a") + gitFile("b") + gitFile("c"));
    PieceReport report;
    // Default options, unlike finePieces, leave the usual minimum piece size in force, so three
    // small files stay in one piece.
    const ScanOutcome o = scanBytesInPieces(patch, PieceOptions(), &report);
    QCOMPARE(report.pieces, 1);
    QCOMPARE(report.threadsStarted, 0);
    QCOMPARE(o.files.size(), 3);
}

void TestParallelScan::cancelled()
{
    QTemporaryDir dir;
    const QByteArray series = generatedSeries(dir, 6);
    // Set before the scan starts, so the test does not depend on timing.
    const std::atomic<bool> cancel{true};
    PieceOptions options;
    options.threads = 4;
    PieceReport report;
    const ScanOutcome o = scanBytesInPieces(series, options, &report, &cancel);
    QVERIFY(report.pieces > 1);
    QVERIFY(o.cancelled);
    // Cancelling is no failure: neither the failed flag nor a message may come with it.
    QVERIFY(!o.failed && o.message.isEmpty());
}

QTEST_GUILESS_MAIN(TestParallelScan)
#include "test_parallelscan.moc"
