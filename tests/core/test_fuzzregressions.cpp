// Inputs the fuzz targets found that broke an invariant of the scan or the
// materialization, reduced to the few lines that show each fault.

#include "support/fixtures.h"

#include "scan/scanner.h"

#include <QBuffer>
#include <QTest>

using namespace patch;
using patch::test::scanBytes;

namespace {

// The test compares the kept commit's sha with this same literal, so the two must change together.
const QByteArray kMail =
    "From 0123456789abcdef0123456789abcdef01234567 Mon Sep 17 00:00:00 2001\n"
    "From: A U Thor <a@example.com>\n"
    "Subject: [PATCH] one\n"
    "\n";
const QByteArray kFileX = "diff --git a/x b/x\n@@ -1 +1 @@\n-a\n+b\n";
// The left-out old count means 1, so one context line and one added line fill this hunk. A line
// appended after it meets a finished hunk.
const QByteArray kFileY = "diff --git a/y b/y\n@@ -1 +1,2 @@\n a\n+b\n";

// Every file's commit exists and lists the file, and every listed file
// names that commit.
void verifyCommitLinks(const ScanOutcome& o)
{
    for (qsizetype i = 0; i < o.files.size(); ++i) {
        const int c = o.files[i].commitIndex;
        // The value -1 marks a file without a commit. The range is checked first because the next
        // step indexes the commits with it.
        QVERIFY2(c >= -1 && c < o.commits.size(), qPrintable(QStringLiteral("file %1 names commit %2").arg(i).arg(c)));
        if (c >= 0)
            QVERIFY(o.commits[c].fileIndices.contains(int(i)));
    }
    // Here value() is used because it returns a default-built file for an index out of range,
    // where operator[] must not be called.
    for (qsizetype c = 0; c < o.commits.size(); ++c)
        for (const int f : o.commits[c].fileIndices)
            QCOMPARE(o.files.value(f).commitIndex, int(c));
}

}  // namespace

// Each row makes scanPatch stop partway and checks what it keeps: files finished before the stop
// and the commits that own them. The file still open is dropped, and so is a commit left without
// any recorded file.
class TestFuzzRegressions : public QObject {
    Q_OBJECT
private slots:
    void earlyStopKeepsCommitOfRecordedFiles_data();
    void earlyStopKeepsCommitOfRecordedFiles();
};

void TestFuzzRegressions::earlyStopKeepsCommitOfRecordedFiles_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<qint64>("extraSize");  // the scan is told of bytes the device does not have
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("commits");
    const QString combined = QStringLiteral("Combined diffs (@@@) are not supported");
    const QString incomplete = QStringLiteral("The patch could not be read completely");
    QTest::newRow("refusal after hunks, commit with a file")
        << kMail + kFileX + kFileY + "@@@ -1 -1 +1 @@@\n" << qint64(0) << combined << 1 << 1;
    // The second mail opens a commit whose only file is y, still open at the refusal. Both go,
    // leaving x and the first commit.
    QTest::newRow("refusal after hunks, earlier commit complete")
        << kMail + kFileX + kMail + kFileY + "@@@ -1 -1 +1 @@@\n" << qint64(0) << combined << 1 << 1;
    QTest::newRow("refusal in the first file of a commit")
        << kMail + kFileY + "@@@ -1 -1 +1 @@@\n" << qint64(0) << combined << 0 << 0;
    QTest::newRow("device ends early, commit with a file")
        << kMail + kFileX + kFileY << qint64(10) << incomplete << 1 << 1;
}

void TestFuzzRegressions::earlyStopKeepsCommitOfRecordedFiles()
{
    QFETCH(QByteArray, patch);
    QFETCH(qint64, extraSize);
    QFETCH(QString, message);
    QFETCH(int, files);
    QFETCH(int, commits);
    // QBuffer reads the array in place without owning it, so patch must stay alive and unchanged
    // during the scan.
    QBuffer buffer(&patch);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const ScanOutcome o = scanPatch(&buffer, patch.size() + extraSize, nullptr);
    QVERIFY(o.failed);
    QCOMPARE(o.message, message);
    // A mismatch leaves the test here, so last() below is not reached with an empty list.
    QCOMPARE(o.files.size(), files);
    QCOMPARE(o.commits.size(), commits);
    verifyCommitLinks(o);
    if (files > 0) {
        // The file open at the stop is not recorded.
        QCOMPARE(o.files.last().displayPath(), QStringLiteral("x"));
        QCOMPARE(o.commits.last().sha, QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
        // Only the added line of x counts; with the one of y it would be 2.
        QCOMPARE(o.commits.last().added, 1);
    }
}

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "test_fuzzregressions.moc"
