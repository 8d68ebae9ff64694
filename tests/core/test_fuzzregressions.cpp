// Inputs the fuzz targets found that broke an invariant of the scan or the
// materialization, reduced to the few lines that show each fault.

#include "support/fixtures.h"
#include "support/outcomediff.h"

#include "scan/commitmessage.h"
#include "scan/scanner.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTest>

#include <algorithm>
#include <cstring>

using namespace patch;
using patch::test::GitRepo;
using patch::test::numberedLines;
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

// A random-access device that hands out at most a few bytes a read, as a
// file on some file systems may.
class ShortReadDevice : public QIODevice {
public:
    ShortReadDevice(QByteArray bytes, qint64 most) : m_bytes(std::move(bytes)), m_most(most) {}
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = std::min({max, m_most, m_bytes.size() - pos()});
        if (n <= 0)
            return n < 0 ? -1 : 0;
        std::memcpy(out, m_bytes.constData() + pos(), static_cast<std::size_t>(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_most;
};

}  // namespace

class TestFuzzRegressions : public QObject {
    Q_OBJECT
private slots:
    void earlyStopKeepsCommitOfRecordedFiles_data();
    void earlyStopKeepsCommitOfRecordedFiles();
    void encodedBodyAfterAStrayHeaderLine();
    void mergedForms_data();
    void mergedForms();
    void headReadWholeOnShortReads_data();
    void headReadWholeOnShortReads();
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

// A stray line ended the header block early, so the message began in the
// raw lines; the encoding declared after it then opens the body's encoded
// part. The message lies in the part's decoded bytes, before the file, and
// reads back decoded.
void TestFuzzRegressions::encodedBodyAfterAStrayHeaderLine()
{
    QByteArray patch = "From 0123456789abcdef0123456789abcdef01234567 Mon Sep 17 00:00:00 2001\n"
                       "From: A U Thor <a@example.com>\nSubject: [PATCH] one\nstray line\n"
                       "Content-Transfer-Encoding: quoted-printable\n\n"
                       "The message, caf=C3=A9.\n---\n"
        + kFileX;
    const ScanOutcome o = scanBytes(patch);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(o.files.size(), 1);
    QCOMPARE(o.commits.size(), 1);
    const CommitMessage& m = o.commits.first().message;
    QVERIFY(m.part.isEncoded());
    QVERIFY(m.start >= 0 && m.end <= o.files.first().sectionStart);
    QBuffer buffer(&patch);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(commitMessageText(&buffer, m), QStringLiteral("The message, caf\u00E9."));
}

// Forms that met in one patch once mail, MIME, logs and paths were read
// together. Each is scanned whole and in pieces (scanBytes compares them).
void TestFuzzRegressions::mergedForms_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QStringList>("files");  // path, and the part's raw end when in one
    QTest::addColumn<QStringList>("shas");

    const QByteArray sep = "From 0123456789abcdef0123456789abcdef01234567 Mon Sep 17 00:00:00 2001\n";
    // A decoded first line that reads as a saved mail's header is no start
    // of the patch: the part keeps its files and its end.
    const QByteArray body = QByteArray("From: B <b@example.com>\n\n---\n" + kFileX).toBase64();
    const QByteArray encoded = sep + "From: A <a@example.com>\nSubject: [PATCH] one\n"
                               "Content-Transfer-Encoding: base64\n\n" + body + "\n";
    QTest::newRow("decoded header line at offset 0")
        << encoded << QStringList{"x " + QString::number(encoded.size())} << QStringList{kMail.mid(5, 40)};
    // A side whose first component is empty names no tree: a later piece's
    // trees do not stand in for the first's.
    const QByteArray trees = sep + "Subject: [PATCH] a\n\n---\n--- /t/f\n+++ b/t/f\n@@ -1 +1 @@\n-a\n+b\n\n" + sep
        + "Subject: [PATCH] b\n\n---\nOnly in b: new\n";
    QTest::newRow("a tree with an empty name")
        << trees << QStringList{"t/f", "b/new"} << QStringList{kMail.mid(5, 40), kMail.mid(5, 40)};
    // A cover letter names no commit, whatever Mercurial header it quotes.
    const QByteArray cover = sep + "Subject: [PATCH 0/1] Cover\n\n# HG changeset patch\n# Node ID "
        + QByteArray(40, 'e') + "\n-- \n2.39.5\n\n" + sep + "Subject: [PATCH 1/1] one\n\n---\n" + kFileX;
    QTest::newRow("a cover letter quoting hg's Node ID")
        << cover << QStringList{"x"} << QStringList{QString(), kMail.mid(5, 40)};
    // hg import reads a mail's "# Node ID" only in the export header that
    // "# HG changeset patch" opens, before the first diff: after a file, or
    // after the header has ended, the line is text.
    const QByteArray mbox = "From zoe@example.org Sat Jan  2 00:00:00 2027\nFrom: Zoe <zoe@example.org>\n\n";
    const QByteArray node = "# Node ID " + QByteArray(40, 'e') + "\n";
    // In a coloured patch a line of colour sequences alone is blank: a
    // mailbox separator may follow it, for the scan as for its cut lines.
    const QByteArray colouredX = "\x1b[1mdiff --git a/x b/x\x1b[m\n\x1b[36m@@ -1 +1 @@\x1b[m\n"
                                 "\x1b[31m-a\x1b[m\n\x1b[32m+b\x1b[m\n";
    QTest::newRow("separator after a coloured blank line")
        << colouredX + "\x1b[m\n" + mbox + "---\n" + kFileY << QStringList{"x", "y"} << QStringList{QString()};
    QTest::newRow("Node ID after the mail's files")
        << mbox + kFileX + kFileY + "Only in b: z\n" + node << QStringList{"x", "y", "b/z"} << QStringList{QString()};
    QTest::newRow("Node ID after the export header ended")
        << mbox + "# HG changeset patch\n# User Zoe\n\n" + node + "one\n---\n" + kFileX << QStringList{"x"}
        << QStringList{QString()};
    QTest::newRow("Node ID outside an export header")
        << mbox + "one\n\n" + node + "---\n" + kFileX << QStringList{"x"} << QStringList{QString()};
    QTest::newRow("Node ID in the export header")
        << mbox + "# HG changeset patch\n# User Zoe\n" + node + "\none\n---\n" + kFileX << QStringList{"x"}
        << QStringList{QString(40, 'e')};
    QTest::newRow("Node ID in an export header after the message's first lines")
        << mbox + "one\n\n# HG changeset patch\n" + node + "\n---\n" + kFileX << QStringList{"x"}
        << QStringList{QString(40, 'e')};
}

void TestFuzzRegressions::mergedForms()
{
    QFETCH(QByteArray, patch);
    QFETCH(QStringList, files);
    QFETCH(QStringList, shas);
    const ScanOutcome o = scanBytes(patch);
    QVERIFY2(!o.failed, qPrintable(o.message));
    verifyCommitLinks(o);
    QStringList gotFiles;
    for (const DiffFile& f : o.files)
        gotFiles << (f.mimePart().isEncoded() ? f.displayPath() + ' ' + QString::number(f.mimePart().rawEnd)
                                              : f.displayPath());
    QCOMPARE(gotFiles, files);
    QStringList gotShas;
    for (const CommitInfo& c : o.commits)
        gotShas << c.sha;
    QCOMPARE(gotShas, shas);
}

void TestFuzzRegressions::headReadWholeOnShortReads_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<QString>("message");

    GitRepo repo;
    QVERIFY(repo.isValid());
    QVERIFY(repo.write("a.txt", numberedLines(4, "a")));
    QVERIFY(repo.commitAll("base"));
    QVERIFY(repo.write("a.txt", numberedLines(5, "a")));
    bool ok = false;
    const QByteArray coloured = repo.git({"diff", "--color=always"}, &ok);
    QVERIFY(ok && coloured.startsWith("\x1b["));
    const QByteArray plain = repo.git({"diff"}, &ok);
    QVERIFY(ok);
    // Its first coloured line lies past the first read.
    QTest::newRow("coloured diff after a plain line") << "Notes.\n" + coloured << true << QString();
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    const QByteArray wide = utf16(QString::fromUtf8(plain));
    QTest::newRow("UTF-16 without a byte-order mark")
        << wide << false << QStringLiteral("UTF-16 encoded patches are not supported");
}

// What the start checks decide on the patch's head does not hang on how
// many bytes one read of the device hands out.
void TestFuzzRegressions::headReadWholeOnShortReads()
{
    QFETCH(QByteArray, patch);
    QFETCH(bool, coloured);
    QFETCH(QString, message);
    const ScanOutcome whole = scanBytes(patch);
    QCOMPARE(whole.coloured, coloured);
    QCOMPARE(whole.message, message);
    const QIODevice::OpenMode modes[] = {QIODevice::ReadOnly, QIODevice::ReadOnly | QIODevice::Unbuffered};
    for (const QIODevice::OpenMode mode : modes) {
        ShortReadDevice device(patch, 5);
        QVERIFY(device.open(mode));
        const ScanOutcome shortReads = scanPatch(&device, patch.size(), nullptr, ScanOptions{true});
        QCOMPARE(patch::test::outcomeDifference(whole, shortReads), QString());
    }
}

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "test_fuzzregressions.moc"
