// Bad and extreme input through the scan job: files that are no regular
// files, the size limit, huge lines and hunks, random bytes, and a patch that
// changes size while it is read. Each must end with a clear outcome, quickly.

#include "support/fixtures.h"

#include "platform/patchfile.h"
#include "scan/scanjob.h"
#include "scan/scanner.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace patch;
using namespace patch::test;

namespace {

// One file with one complete hunk that ends in a line feed, so copies, zero bytes or noise can
// follow without becoming part of it.
const QByteArray kSmallPatch = "diff --git a/x b/x\n--- a/x\n+++ b/x\n@@ -1 +1 @@\n-a\n+b\n";

// truncate() lengthens the file with zero bytes that need no disk space on usual file systems, so
// a file at the limit costs little. The size must not be below that of the head, or the patch
// itself is cut.
bool makeSparse(const QString& path, const QByteArray& head, qint64 size)
{
    if (!writeFile(path, head))
        return false;
    return ::truncate(QFile::encodeName(path).constData(), size) == 0;
}

}  // namespace

class TestScanLimits : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function, so a missing temporary directory is reported
    // there and not as a scan error.
    void init() { QVERIFY(m_dir.isValid()); }
    void notRegularFiles();
    void namedPipeDoesNotBlock();
    void sizeLimit();
    void hugeLine();
    void hugeHunk();
    void randomBytes();
    void shrinksWhileRead();
    void growsWhileRead();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestScanLimits::notRegularFiles()
{
    // A directory, a missing file, a device and an empty path must all give the same message.
    for (const QString& p : {m_dir.path(), path("missing.patch"), QStringLiteral("/dev/null"), QString()}) {
        const ScanOutcome o = scanFile(p);
        QVERIFY(o.failed);
        QCOMPARE(o.message, QStringLiteral("The file could not be opened"));
        QCOMPARE(o.modifiedMs, 0);
    }
}

void TestScanLimits::namedPipeDoesNotBlock()
{
    const QString fifo = path("pipe.patch");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a pipe to read normally waits for a writer. The scan runs on its own thread so that
    // this one can give up after ten seconds.
    auto pending = std::async(std::launch::async, [fifo] { return scanFile(fifo); });
    if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Release the blocked reader so the test can end, then fail.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        pending.wait();
        QFAIL("scanning a named pipe blocked");
    }
    const ScanOutcome o = pending.get();
    QVERIFY(o.failed);
    QCOMPARE(o.message, QStringLiteral("The file could not be opened"));
}

void TestScanLimits::sizeLimit()
{
    // Sparse files: the patch text at the start, zero bytes after it.
    const QString exact = path("exact.patch");
    // The limit itself is still accepted. The zero bytes come after a complete hunk, so they add
    // no file and no line.
    QVERIFY(makeSparse(exact, kSmallPatch, kMaxPatchSize));
    const ScanOutcome o = scanFile(exact);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(o.patchSize, kMaxPatchSize);
    QCOMPARE(o.files.size(), 1);
    QCOMPARE(o.files[0].added, 1);
    QVERIFY(o.modifiedMs > 0);

    const QString over = path("over.patch");
    // A single byte more is refused, and neither files nor a modification time come back.
    QVERIFY(makeSparse(over, kSmallPatch, kMaxPatchSize + 1));
    const ScanOutcome refused = scanFile(over);
    QVERIFY(refused.failed);
    QCOMPARE(refused.message, QStringLiteral("This patch is larger than 128 MB"));
    QCOMPARE(refused.modifiedMs, 0);
    QVERIFY(refused.files.isEmpty());

    const QString empty = path("empty.patch");
    QVERIFY(writeFile(empty, QByteArray()));
    const ScanOutcome none = scanFile(empty);
    QCOMPARE(none.message, QStringLiteral("This file is empty"));
    // An empty file gets a message too, but it could be opened, so its modification time is
    // reported, unlike for the refused file above.
    QVERIFY(none.modifiedMs > 0);
}

void TestScanLimits::hugeLine()
{
    // A single 60 MB added line, with no line feed at the end.
    QByteArray patch = "--- a/x\n+++ b/x\n@@ -0,0 +1 @@\n+";
    patch += QByteArray(60 * 1024 * 1024, 'x');
    const QString p = path("line.patch");
    QVERIFY(writeFile(p, patch));
    // Frees the 60 MB held here before the scan needs memory for the same line.
    patch.clear();
    const ScanOutcome o = scanFile(p);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(o.files.size(), 1);
    QCOMPARE(o.files[0].added, 1);
    // The hunk announces one line and gets it; the missing line feed at the end must not make it
    // count as cut off.
    QVERIFY(!o.files[0].truncated);
}

void TestScanLimits::hugeHunk()
{
    const int count = 2000000;
    QByteArray patch = "--- a/x\n+++ b/x\n@@ -0,0 +1," + QByteArray::number(count) + " @@\n";
    // Each "+x\n" is 3 bytes, so about 6 MB are reserved once instead of growing in steps.
    patch.reserve(patch.size() + count * 3);
    for (int i = 0; i < count; ++i)
        patch += "+x\n";
    const QString p = path("hunk.patch");
    QVERIFY(writeFile(p, patch));
    const ScanOutcome o = scanFile(p);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(o.files[0].added, count);
    QCOMPARE(o.files[0].hunkDigests().size(), 1);
    QCOMPARE(o.files[0].hunkDigests()[0].rawNew.lines, static_cast<std::uint64_t>(count));
}

void TestScanLimits::randomBytes()
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(20240102);
    QByteArray bytes(4 * 1024 * 1024, '\0');
    // fillRange() counts 32-bit words, not bytes: 4194304 / 4 = 1048576. The size must stay a
    // multiple of 4 or the last bytes remain zero.
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QString p = path("random.bin");
    QVERIFY(writeFile(p, bytes));
    const ScanOutcome o = scanFile(p);
    QVERIFY(o.failed);
    QCOMPARE(o.message, QStringLiteral("This file does not contain a unified diff"));

    // The same bytes after a real patch: the patch is still found, and the
    // noise changes nothing about it.
    const QString mixed = path("mixed.patch");
    QVERIFY(writeFile(mixed, kSmallPatch + bytes));
    const ScanOutcome m = scanFile(mixed);
    QVERIFY2(!m.failed, qPrintable(m.message));
    QCOMPARE(m.files.size(), 1);
    QCOMPARE(m.files[0].added, 1);
}

void TestScanLimits::shrinksWhileRead()
{
    QByteArray patch;
    for (int i = 0; i < 2000; ++i)
        patch += kSmallPatch;
    const QString p = path("shrink.patch");
    QVERIFY(writeFile(p, patch));
    QFile file;
    const platform::OpenedFile opened = platform::openRegularFile(p, file);
    QVERIFY(opened.ok);
    // The cut comes after the size was taken. Half of 2000 copies is exactly 1000, so no hunk is
    // broken and only the missing bytes can reveal the loss.
    QCOMPARE(::truncate(QFile::encodeName(p).constData(), patch.size() / 2), 0);
    const ScanOutcome o = scanPatch(&file, opened.size, nullptr);
    QVERIFY(o.failed);
    QCOMPARE(o.message, QStringLiteral("The patch could not be read completely"));
    QVERIFY(!o.files.isEmpty());  // what was completed stays
}

void TestScanLimits::growsWhileRead()
{
    const QString p = path("grow.patch");
    QVERIFY(writeFile(p, kSmallPatch));
    QFile file;
    const platform::OpenedFile opened = platform::openRegularFile(p, file);
    QVERIFY(opened.ok);
    {
        // The inner block closes this second handle, which writes out its buffer, before the scan
        // starts.
        QFile more(p);
        QVERIFY(more.open(QIODevice::Append));
        more.write("diff --git a/y b/y\n--- a/y\n+++ b/y\n@@ -1 +1 @@\n-a\n+b\n");
    }
    const ScanOutcome o = scanPatch(&file, opened.size, nullptr);
    QVERIFY(!o.failed);
    QCOMPARE(o.files.size(), 1);
    // The scan stops at the size taken on opening, so the appended file y is not seen and x does
    // not reach into it.
    QCOMPARE(o.files[0].sectionEnd, kSmallPatch.size());
    QCOMPARE(o.patchSize, kSmallPatch.size());
}

QTEST_GUILESS_MAIN(TestScanLimits)
#include "test_scan_limits.moc"
