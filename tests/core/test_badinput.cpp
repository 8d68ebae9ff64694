// Bad and extreme patches carried through the whole core pipeline: the scan
// job, then the materialize job for every file that needs rows, then the
// visible rows in both layouts. Each ends with its own sentence, within a
// bounded amount of memory, and nothing is lost on the way.

#include "support/fixtures.h"

#include "materialize/displayrows.h"
#include "materialize/materializejob.h"
#include "scan/commitmeta.h"
#include "scan/scanjob.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace patch;
using namespace patch::test;

namespace {

const QString kTooLarge = QStringLiteral("This file is too large to render inline");

// The process's peak resident memory (VmHWM) in MiB, and a reset of it so
// that each case is measured on its own. -1 where the system has neither.
long peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}

// Sanitizer runtimes keep shadow memory for every byte; the memory bound
// below is for ordinary builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// What the viewer ends up with for a patch: the scan, and for every file
// that needs rows the rows its materialize job built.
struct Pipeline {
    ScanOutcome scan;
    QList<FileRows> files;    // in scan order; empty for a file with nothing to build
    QList<int> builds;        // materialize jobs run for each file
    QList<int> unifiedRows;   // visible rows of each file, unified layout
    QList<int> splitRows;     // and side by side
};

Pipeline runPipeline(const QString& path)
{
    Pipeline p;
    p.scan = *runScan(path, nullptr);
    p.files.resize(p.scan.files.size());
    p.builds.fill(0, p.scan.files.size());
    for (int i = 0; i < p.files.size(); ++i) {
        if (p.scan.files[i].needsMaterializing()) {
            const MaterializeJob job = makeMaterializeJob(path, p.scan, i, 1);
            p.files[i] = *runMaterialize(job, nullptr);
            ++p.builds[i];
        }
        ViewOptions options;
        options.trimContext = true;
        p.unifiedRows.append(int(buildDisplayRows(&p.files[i], options, {}).size()));
        options.split = true;
        p.splitRows.append(int(buildDisplayRows(&p.files[i], options, {}).size()));
    }
    return p;
}

bool writeSparse(const QString& path, const QByteArray& head, qint64 size)
{
    return writeFile(path, head) && QFile::resize(path, size);
}

// Runs the rest of the scope with the effective identity of an unprivileged
// user, so that file permissions apply; root ignores them.
class Unprivileged {
public:
    Unprivileged()
    {
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        m_ok = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
        m_switched = m_ok;
    }
    ~Unprivileged()
    {
        if (m_switched) {
            [[maybe_unused]] const int u = ::seteuid(0);
            [[maybe_unused]] const int g = ::setegid(0);
        }
    }
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_switched = false;
};

}  // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    // A fresh folder for every test row: rows leave pipes and locked files.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void utf16FromRealTools_data();
    void utf16FromRealTools();
    void extremeSections_data();
    void extremeSections();
    void unreadablePatch();
    void replacedAfterTheScan_data();
    void replacedAfterTheScan();
    void markupStaysText();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QByteArray gitDiff();
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A small real diff with two files.
QByteArray TestBadInput::gitDiff()
{
    GitRepo repo;
    if (!repo.isValid())
        return {};
    repo.write(QStringLiteral("a.txt"), "one\ntwo\nthree\n");
    repo.write(QStringLiteral("b.txt"), "left\n");
    repo.commitAll(QStringLiteral("base"));
    repo.write(QStringLiteral("a.txt"), "one\n2\nthree\n");
    repo.write(QStringLiteral("b.txt"), "right\n");
    return repo.git({QStringLiteral("diff")});
}

void TestBadInput::utf16FromRealTools_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("message");
    const QString utf16 = QStringLiteral("UTF-16 encoded patches are not supported");
    // iconv's "UTF-16" writes a byte-order mark; the others do not.
    QTest::newRow("UTF-16 with a byte-order mark") << "UTF-16" << utf16;
    QTest::newRow("UTF-16LE without a mark") << "UTF-16LE" << utf16;
    QTest::newRow("UTF-16BE without a mark") << "UTF-16BE" << utf16;
    // Every other byte zero in both halves: not taken for UTF-16, and no
    // line of it reads as a diff.
    QTest::newRow("UTF-32LE") << "UTF-32LE" << "This file does not contain a unified diff";
}

void TestBadInput::utf16FromRealTools()
{
    QFETCH(QString, charset);
    QFETCH(QString, message);
    if (!haveTool(QStringLiteral("iconv")))
        QSKIP("iconv is not installed");
    const QByteArray diff = gitDiff();
    QVERIFY(diff.contains("diff --git a/a.txt"));
    const ProcessResult converted =
        runProcess(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), charset},
                   QString(), QProcessEnvironment::systemEnvironment(), diff);
    QCOMPARE(converted.exitCode, 0);
    QVERIFY(converted.out.size() >= 2 * diff.size());
    const QString p = path(charset + QStringLiteral(".patch"));
    QVERIFY(writeFile(p, converted.out));
    const Pipeline result = runPipeline(p);
    QVERIFY(result.scan.failed);
    QCOMPARE(result.scan.message, message);
    QVERIFY(result.scan.files.isEmpty());
    QVERIFY(result.scan.modifiedMs > 0);  // the scan ran; it was not refused unread
}

void TestBadInput::extremeSections_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("scanMessage");   // empty: the scan succeeds
    QTest::addColumn<QStringList>("notes");     // the note of every file after materializing
    QTest::addColumn<QList<int>>("rowCounts");  // rows of every file after materializing
    const QString countsMismatch = QStringLiteral("A hunk did not match its declared line counts");
    QTest::newRow("a 60 MB line") << "line" << QString() << QStringList{kTooLarge} << QList<int>{0};
    QTest::newRow("a hunk of 2 million lines") << "hunk" << QString() << QStringList{kTooLarge} << QList<int>{0};
    QTest::newRow("counts beyond 32 bits") << "counts" << QString()
                                           << QStringList{QStringLiteral("A hunk header could not be read"), QString()}
                                           << QList<int>{0, 2};
    // The scan finds no complete hunk; the file is still listed, and reading
    // it back says why it shows no rows.
    QTest::newRow("largest counts, three lines") << "declared" << QStringLiteral("No hunk in this patch could be read")
                                                 << QStringList{countsMismatch} << QList<int>{0};
    QTest::newRow("random bytes after a real diff")
        << "random" << QString()
        << QStringList{QString(), QStringLiteral("A hunk body continues past its declared line counts")}
        << QList<int>{4, 0};
    QTest::newRow("exactly 128 MiB") << "limit" << QString() << QStringList{QString()} << QList<int>{2};
}

void TestBadInput::extremeSections()
{
    QFETCH(QString, kind);
    QFETCH(QString, scanMessage);
    QFETCH(QStringList, notes);
    QFETCH(QList<int>, rowCounts);
    const QString p = path(kind + QStringLiteral(".patch"));
    qint64 patchSize = 0;
    {
        QByteArray patch;
        if (kind == QLatin1String("line")) {
            patch = "--- a/x\n+++ b/x\n@@ -1 +1 @@\n-" + QByteArray(60 * 1024 * 1024, 'x') + "\n+y\n";
        } else if (kind == QLatin1String("hunk")) {
            // One million lines on each side, removed and added in turn.
            const int count = 2000000;
            const QByteArray side = QByteArray::number(count / 2);
            patch = "--- a/x\n+++ b/x\n@@ -1," + side + " +1," + side + " @@\n";
            patch.reserve(patch.size() + 3 * count);
            for (int i = 0; i < count; ++i)
                patch += i % 2 ? "-x\n" : "+y\n";
        } else if (kind == QLatin1String("counts")) {
            patch = "--- a/x\n+++ b/x\n@@ -1,4294967297 +1,4294967297 @@\n a\n@@ -4294967296 +1 @@\n-a\n+b\n"
                    "--- a/y\n+++ b/y\n@@ -1 +1 @@\n-a\n+b\n";
        } else if (kind == QLatin1String("declared")) {
            // Counts that parse, with almost nothing behind them: nothing may
            // be sized by what a header claims.
            patch = "--- a/x\n+++ b/x\n@@ -1,2147483647 +1,2147483647 @@\n a\n b\n c\n";
        } else if (kind == QLatin1String("random")) {
            patch = gitDiff();
            QByteArray noise(1024 * 1024, '\0');
            QRandomGenerator random(20240103);
            random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
            patch += noise;
        }
        if (kind == QLatin1String("limit")) {
            QVERIFY(writeSparse(p, "--- a/x\n+++ b/x\n@@ -1 +1 @@\n-a\n+b\n", kMaxPatchSize));
            patchSize = kMaxPatchSize;
        } else {
            QVERIFY(writeFile(p, patch));
            patchSize = patch.size();
        }
    }
    const bool measured = !kSanitized && resetPeak();
    const long before = peakMiB();
    const Pipeline result = runPipeline(p);
    const long peak = peakMiB();
    QCOMPARE(result.scan.failed, !scanMessage.isEmpty());
    QCOMPARE(result.scan.message, scanMessage);
    QCOMPARE(result.scan.patchSize, patchSize);
    QCOMPARE(result.files.size(), notes.size());
    for (int i = 0; i < result.files.size(); ++i) {
        const FileRows& f = result.files[i];
        // The rows' own note, else the scan's.
        QCOMPARE(f.note.isEmpty() ? result.scan.files[i].note() : f.note, notes[i]);
        QCOMPARE(f.rows.size(), rowCounts[i]);
        QCOMPARE(f.parseFailed, !notes[i].isEmpty() && notes[i] != kTooLarge);
        QCOMPARE(result.builds[i], 1);  // every file was materialized once
        // A header and the rows of each hunk, or nothing at all.
        QCOMPARE(result.unifiedRows[i] == 0, f.rows.isEmpty());
        QVERIFY(result.unifiedRows[i] <= f.rows.size() + f.hunks.size());
        QVERIFY(result.splitRows[i] <= result.unifiedRows[i]);
    }
    // Memory follows what is kept, not what the patch claims or holds: a
    // few copies of the longest line at most, never the whole patch.
    if (measured && before >= 0) {
        const long grown = peak - before;
        QVERIFY2(grown < 400, qPrintable(QStringLiteral("peak memory grew by %1 MiB").arg(grown)));
    }
    QFile::remove(p);
}

void TestBadInput::unreadablePatch()
{
    const QByteArray diff = gitDiff();
    QVERIFY(!diff.isEmpty());
    const QString readable = path(QStringLiteral("readable.patch"));
    const QString locked = path(QStringLiteral("locked.patch"));
    QVERIFY(writeFile(readable, diff));
    QVERIFY(writeFile(locked, diff));
    QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadOther | QFileDevice::ExeOther));
    QVERIFY(QFile::setPermissions(readable, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    ScanOutcome fine;
    ScanOutcome refused;
    {
        const Unprivileged guard;
        if (!guard.ok())
            QSKIP("running as root and unable to take an unprivileged identity, so permissions cannot apply");
        fine = *runScan(readable, nullptr);
        refused = *runScan(locked, nullptr);
    }
    QVERIFY2(!fine.failed, qPrintable(fine.message));
    QCOMPARE(fine.files.size(), 2);
    QVERIFY(refused.failed);
    QCOMPARE(refused.message, QStringLiteral("The file could not be opened"));
    QCOMPARE(refused.modifiedMs, 0);
    QVERIFY(refused.files.isEmpty());
}

void TestBadInput::replacedAfterTheScan_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::newRow("by a named pipe") << "pipe";
    QTest::newRow("by an unreadable file") << "locked";
}

void TestBadInput::replacedAfterTheScan()
{
    QFETCH(QString, replacement);
    const QByteArray diff = gitDiff();
    const QString p = path(QStringLiteral("patch.diff"));
    QVERIFY(writeFile(p, diff));
    const ScanOutcome scan = *runScan(p, nullptr);
    QVERIFY(!scan.failed);
    QVERIFY(scan.files.first().needsMaterializing());
    const MaterializeJob job = makeMaterializeJob(p, scan, 0, 1);
    QVERIFY(QFile::remove(p));
    std::shared_ptr<FileRows> file;
    if (replacement == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
        auto pending = std::async(std::launch::async, [job] { return runMaterialize(job, nullptr); });
        if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the blocked reader go so the test can end.
            const int fd = ::open(QFile::encodeName(p).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            pending.wait();
            QFAIL("reopening a named pipe blocked");
        }
        file = pending.get();
    } else {
        QVERIFY(writeFile(p, diff));
        QVERIFY(QFile::setPermissions(p, QFileDevice::WriteOwner));
        QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner | QFileDevice::ExeOther));
        const Unprivileged guard;
        if (!guard.ok())
            QSKIP("running as root and unable to take an unprivileged identity, so permissions cannot apply");
        file = runMaterialize(job, nullptr);
    }
    QCOMPARE(file->note, QStringLiteral("The file could not be reopened"));
    QVERIFY(file->parseFailed);
    QVERIFY(file->rows.isEmpty());
    QVERIFY(!needsRows(scan.files.first(), file.get()));  // shown as a note, not asked for again
    QCOMPARE(scan.files.first().displayPath(), QStringLiteral("a.txt"));
}

void TestBadInput::markupStaysText()
{
    GitRepo repo;
    QVERIFY(repo.isValid());
    const QString name = QStringLiteral("<i>x</i> & <b>y</b>.html");
    QVERIFY(repo.write(name, "<p>old</p>\n"));
    QVERIFY(repo.commitAll(QStringLiteral("base")));
    QVERIFY(repo.write(name, "<script>alert(1)</script>\n"));
    QVERIFY(repo.commitAll(QStringLiteral("Fix <b>bold</b> & <a href=\"x\">links</a>")));
    const QByteArray mail = repo.git({QStringLiteral("format-patch"), QStringLiteral("-1"), QStringLiteral("--stdout")});
    const QString p = path(QStringLiteral("markup.patch"));
    QVERIFY(writeFile(p, mail));
    const Pipeline result = runPipeline(p);
    QVERIFY2(!result.scan.failed, qPrintable(result.scan.message));
    QCOMPARE(result.scan.commits.size(), 1);
    QCOMPARE(cleanSubject(result.scan.commits.first().subject),
             QStringLiteral("Fix <b>bold</b> & <a href=\"x\">links</a>"));
    QCOMPARE(result.files.size(), 1);
    const FileRows& f = result.files.first();
    QCOMPARE(result.scan.files.first().displayPath(), name);
    QCOMPARE(result.scan.files.first().oldPath(), name);
    QCOMPARE(f.rows.size(), 2);
    QCOMPARE(f.rows[0].text, QStringLiteral("<p>old</p>"));
    QCOMPARE(f.rows[1].text, QStringLiteral("<script>alert(1)</script>"));
}

QTEST_GUILESS_MAIN(TestBadInput)
#include "test_badinput.moc"
