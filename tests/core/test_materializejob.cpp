// The materialize job: reopening the patch, noticing that it changed since
// the scan, reading the file's range back, and posting the result.
#include "materialize/materializejob.h"
#include "materialize/sectionfile.h"
#include "scan/scanjob.h"
#include "worker/workerhandle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "support/fixtures.h"
#include "support/jobends.h"

#include <atomic>
#include <future>

using namespace patch;
using patch::test::readFile;
using patch::test::writeFile;

namespace {

// The 47 bytes here put the section at a non-zero offset, so a job that ignored sectionStart would
// read the mail header instead.
const QByteArray kPreamble = "From 1234 Mon Sep 17 00:00:00 2001\nSubject: x\n\n";
// 66 bytes holding one hunk of three rows. The changed pair differs in letter case alone, which
// readsTheSectionBack() relies on.
const QByteArray kSection = "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1,2 +1,2 @@\n-one\n+One\n two\n";
const QByteArray kTrailer = "-- \n2.39.2\n";

// A job as the viewer would fill it after scanning `path`, whose file
// section is kSection after kPreamble: the patch as the scan opened it and
// the file's content digest come from a scan of it.
MaterializeJob jobFor(const QString& path)
{
    const std::shared_ptr<ScanOutcome> scanned = runScan(path, nullptr);
    MaterializeJob job;
    job.patchPath = path;
    job.fileIndex = 3;
    job.generation = 7;
    job.sectionStart = kPreamble.size();
    job.sectionEnd = kPreamble.size() + kSection.size();
    job.scanned = scanned->stamp;
    job.contentDigest = scanned->files.value(0).contentDigest;
    return job;
}

std::int64_t modifiedMs(const MaterializeJob& job) { return job.scanned.modifiedNs / 1000000; }

// The section with one byte of an added line's text changed: a patch of the
// same size as the scanned one that says something else.
QByteArray otherPatch()
{
    QByteArray section = kSection;
    section.replace("+One", "+Two");
    return kPreamble + section + kTrailer;
}

bool run(const QString& program, const QStringList& arguments)
{
    return patch::test::runProcess(program, arguments).exitCode == 0;
}

// Writes otherPatch() over the patch at `path`, in place (the inode stays),
// and puts its modification time back (touch -r a copy kept at `reference`).
bool rewriteKeepingTime(const QString& path, const QString& reference)
{
    if (!run(QStringLiteral("cp"), {QStringLiteral("-p"), path, reference}))
        return false;
    QFile f(path);
    const QByteArray other = otherPatch();
    if (!f.open(QIODevice::ReadWrite) || f.write(other) != other.size())
        return false;
    f.close();
    return run(QStringLiteral("touch"), {QStringLiteral("-r"), reference, path});
}

// Opens for reading and writing because the time is set through an open file, and this mode leaves
// the contents alone. A failing QVERIFY returns from this helper only, not from the calling test.
void setModified(const QString& path, std::int64_t ms)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::fromMSecsSinceEpoch(ms), QFileDevice::FileModificationTime));
}

class Receiver : public QObject {
    Q_OBJECT
public:
    // Counts deliveries, so a test can tell "never called" from "called with an empty result". The
    // -1 defaults below cannot be mistaken for the job's 3 and 7.
    int calls = 0;
    int fileIndex = -1;
    int generation = -1;
    std::shared_ptr<FileRows> file;

    void onMaterialized(int index, int gen, std::shared_ptr<FileRows> f)
    {
        ++calls;
        fileIndex = index;
        generation = gen;
        file = std::move(f);
    }
};

// The job run on a worker, its result posted as the viewer posts it.
void runAndPost(const WorkerHandle& worker, const MaterializeJob& job)
{
    std::shared_ptr<FileRows> file = runMaterialize(job, worker.cancelFlag());
    // The closure owns the rows through the shared pointer and holds its own copy of the job, so
    // it stays valid after this function has returned.
    worker.post<Receiver>([file = std::move(file), job](Receiver& r) { r.onMaterialized(job.fileIndex, job.generation, file); });
}

}  // namespace

class TestMaterializeJob : public QObject {
    Q_OBJECT
private slots:
    void init();
    void readsTheSectionBack();
    void patchChanged_data();
    void patchChanged();
    void digestCatchesWhatTheStampMisses();
    void writeAfterOpeningIsNoticed();
    void unreadableSection();
    void parseFailureBecomesTheNote();
    void cancelledJobLeavesNothing();
    void postsToTheReceiver();
    void stoppedJobDeliversNothing();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Qt Test runs this before every test function and every data row, so each case starts from an
// intact patch at the same path.
void TestMaterializeJob::init()
{
    m_path = m_dir.filePath(QStringLiteral("change.patch"));
    QVERIFY(writeFile(m_path, kPreamble + kSection + kTrailer));
    // A minute in the past, so that any rewrite moves the time.
    setModified(m_path, QDateTime::currentMSecsSinceEpoch() - 60000);
}

void TestMaterializeJob::readsTheSectionBack()
{
    MaterializeJob job = jobFor(m_path);
    job.whitespaceOnly = true;
    const std::shared_ptr<FileRows> file = runMaterialize(job, nullptr);
    QVERIFY(file);
    QVERIFY(file->note.isEmpty());
    QVERIFY(!file->parseFailed);
    QCOMPARE(file->rows.size(), 3);
    QCOMPARE(file->rows[1].text, QStringLiteral("One"));
    QCOMPARE(file->hunks.size(), 1);
    // The result carries the byte range of the job, offsets into the whole patch and not into the
    // section.
    QCOMPARE(file->sectionStart, job.sectionStart);
    QCOMPARE(file->sectionEnd, job.sectionEnd);
    QCOMPARE(file->encoding, QStringLiteral("UTF-8"));
    // "one" against "One" is not a white-space change: the scan's verdict is checked.
    QVERIFY(!file->whitespaceOnly);
}

void TestMaterializeJob::patchChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("note");
    const QString changed = QString::fromLatin1(kFileChangedMessage);
    QTest::newRow("rewritten") << "rewrite" << changed;
    QTest::newRow("truncated") << "truncate" << changed;
    QTest::newRow("grown") << "append" << changed;
    QTest::newRow("touched") << "touch" << changed;
    QTest::newRow("replaced by another file") << "replace" << changed;
    // Of the same size and modification time, with other lines: only the
    // inode, the change time and the lines tell.
    QTest::newRow("same size and time, moved in (touch -r, mv)") << "move in" << changed;
    QTest::newRow("same size and time, copied over (touch -r, cp -p)") << "copy over" << changed;
    QTest::newRow("rewritten in place, time put back (touch -r)") << "rewrite in place" << changed;
    QTest::newRow("deleted") << "delete" << "The file could not be reopened";
    QTest::newRow("replaced by a folder") << "folder" << "The file could not be reopened";
}

void TestMaterializeJob::patchChanged()
{
    QFETCH(QString, change);
    QFETCH(QString, note);
    const MaterializeJob job = jobFor(m_path);
    if (change == QLatin1String("rewrite")) {
        QVERIFY(writeFile(m_path, kPreamble + "diff --git a/g b/g\n@@ -1 +1 @@\n-a\n+b\n"));
    } else if (change == QLatin1String("truncate")) {
        QVERIFY(QFile::resize(m_path, job.sectionEnd - 5));
        // Even with the old time put back, the size gives it away.
        setModified(m_path, modifiedMs(job));
    } else if (change == QLatin1String("append")) {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::Append));
        f.write("\n");
        f.close();
        setModified(m_path, modifiedMs(job));
    } else if (change == QLatin1String("touch")) {
        setModified(m_path, modifiedMs(job) + 1000);
    } else if (change == QLatin1String("replace")) {
        const QString other = m_dir.filePath(QStringLiteral("other.patch"));
        QVERIFY(writeFile(other, kPreamble + kSection + kTrailer));
        QVERIFY(QFile::remove(m_path));
        QVERIFY(QFile::rename(other, m_path));
    } else if (change == QLatin1String("move in") || change == QLatin1String("copy over")) {
        const QString other = m_dir.filePath(QStringLiteral("other.patch"));
        QVERIFY(writeFile(other, otherPatch()));
        QCOMPARE(QFileInfo(other).size(), job.scanned.size);
        QVERIFY(run(QStringLiteral("touch"), {QStringLiteral("-r"), m_path, other}));
        if (change == QLatin1String("move in"))
            QVERIFY(run(QStringLiteral("mv"), {other, m_path}));
        else
            QVERIFY(run(QStringLiteral("cp"), {QStringLiteral("-p"), other, m_path}));
    } else if (change == QLatin1String("rewrite in place")) {
        QVERIFY(rewriteKeepingTime(m_path, m_dir.filePath(QStringLiteral("reference"))));
    } else if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(m_path));
    } else if (change == QLatin1String("folder")) {
        QVERIFY(QFile::remove(m_path));
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("change.patch")));
    }
    if (change == QLatin1String("move in") || change == QLatin1String("copy over")
        || change == QLatin1String("rewrite in place")) {
        // What the size and the modification time alone would take for the scanned patch.
        const QFileInfo now(m_path);
        QCOMPARE(now.size(), job.scanned.size);
        QCOMPARE(now.lastModified().toMSecsSinceEpoch(), modifiedMs(job));
        QVERIFY(readFile(m_path) != kPreamble + kSection + kTrailer);
    }
    const std::shared_ptr<FileRows> file = runMaterialize(job, nullptr);
    QCOMPARE(file->note, note);
    QVERIFY(file->parseFailed);
    QVERIFY(file->rows.isEmpty());
    QVERIFY(file->hunks.isEmpty());
    if (change == QLatin1String("folder"))
        QDir(m_dir.path()).rmdir(QStringLiteral("change.patch"));
}

// A rewrite in place within one tick of the change time's clock leaves the
// stamp as it was: the lines read are then all that tell.
void TestMaterializeJob::digestCatchesWhatTheStampMisses()
{
    const MaterializeJob original = jobFor(m_path);
    QVERIFY(original.contentDigest != 0);
    QVERIFY(writeFile(m_path, otherPatch()));
    MaterializeJob job = jobFor(m_path);
    QVERIFY(job.contentDigest != original.contentDigest);
    // The new patch's own digest gives its rows ...
    const std::shared_ptr<FileRows> own = runMaterialize(job, nullptr);
    QVERIFY(!own->parseFailed);
    QCOMPARE(own->rows.size(), 3);
    QCOMPARE(own->rows[1].text, QStringLiteral("Two"));
    // ... the scanned patch's digest with the same stamp gives none.
    job.contentDigest = original.contentDigest;
    const std::shared_ptr<FileRows> file = runMaterialize(job, nullptr);
    QCOMPARE(file->note, QString::fromLatin1(kFileChangedMessage));
    QVERIFY(file->parseFailed);
    QVERIFY(file->rows.isEmpty());
    QVERIFY(file->hunks.isEmpty());
}

// A write after the section was opened (while it is read) is noticed
// after reading, also when it keeps size and modification time.
void TestMaterializeJob::writeAfterOpeningIsNoticed()
{
    const MaterializeJob job = jobFor(m_path);
    OpenedSection section;
    QCOMPARE(openSection(m_path, job.scanned, {job.sectionStart, {}}, section), SectionOpen::Opened);
    QVERIFY(section.unchangedSinceOpened());
    QCOMPARE(section.device()->read(kSection.size()), kSection);
    QVERIFY(section.unchangedSinceOpened());
    QVERIFY(rewriteKeepingTime(m_path, m_dir.filePath(QStringLiteral("reference"))));
    QVERIFY(!section.unchangedSinceOpened());
}

void TestMaterializeJob::unreadableSection()
{
    MaterializeJob job = jobFor(m_path);
    job.sectionStart = -1;
    const std::shared_ptr<FileRows> file = runMaterialize(job, nullptr);
    QCOMPARE(file->note, QStringLiteral("The file could not be read"));
    QVERIFY(file->parseFailed);

    // A section reaching past the end of the file.
    job = jobFor(m_path);
    job.sectionEnd = job.scanned.size + 100;
    const std::shared_ptr<FileRows> past = runMaterialize(job, nullptr);
    QCOMPARE(past->note, QStringLiteral("The file could not be read completely"));
    QVERIFY(past->parseFailed);
    QVERIFY(past->truncated);
    QVERIFY(past->rows.isEmpty());
}

void TestMaterializeJob::parseFailureBecomesTheNote()
{
    MaterializeJob job = jobFor(m_path);
    // Cut the section one line short of its hunk's end.
    job.sectionEnd -= 5;
    const std::shared_ptr<FileRows> file = runMaterialize(job, nullptr);
    QCOMPARE(file->note, QStringLiteral("A hunk did not match its declared line counts"));
    QVERIFY(file->parseFailed);
    QVERIFY(file->truncated);
    QVERIFY(file->rows.isEmpty());

    // An empty range is a file without rows (whose digest is that of no
    // hunks), not a failure.
    job.sectionEnd = job.sectionStart - 10;
    job.contentDigest = 0;
    const std::shared_ptr<FileRows> empty = runMaterialize(job, nullptr);
    QVERIFY(empty->note.isEmpty());
    QVERIFY(!empty->parseFailed);
    QVERIFY(empty->rows.isEmpty());
}

void TestMaterializeJob::cancelledJobLeavesNothing()
{
    // Raised before the job starts. The result is still a record, but with neither note nor
    // failure mark, which keeps a cancelled job distinct from a failed one.
    const std::atomic<bool> cancel{true};
    const std::shared_ptr<FileRows> file = runMaterialize(jobFor(m_path), &cancel);
    QVERIFY(file->rows.isEmpty());
    QVERIFY(file->hunks.isEmpty());
    QVERIFY(file->note.isEmpty());
    QVERIFY(!file->parseFailed);
}

void TestMaterializeJob::postsToTheReceiver()
{
    Receiver receiver;
    const MaterializeJob job = jobFor(m_path);
    WorkerHandle worker = WorkerHandle::forReceiver(&receiver);
    QVERIFY(worker.start([worker, job] { runAndPost(worker, job); }));
    // The retrying macro keeps processing events while it waits, which lets the posted call reach
    // the receiver.
    QTRY_COMPARE(receiver.calls, 1);
    QCOMPARE(receiver.fileIndex, 3);
    QCOMPARE(receiver.generation, 7);
    QVERIFY(receiver.file);
    QCOMPARE(receiver.file->rows.size(), 3);
    worker.stop(0);
}

void TestMaterializeJob::stoppedJobDeliversNothing()
{
    Receiver receiver;
    const MaterializeJob job = jobFor(m_path);
    WorkerHandle worker = WorkerHandle::forReceiver(&receiver);
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    std::atomic<bool> done{false};
    QVERIFY(worker.start([worker, job, released, &done] {
        released.wait();
        runAndPost(worker, job);
        done.store(true);
    }));
    worker.stop(0);
    go.set_value();
    QTRY_VERIFY(done.load());
    QVERIFY(test::drainQueuedCalls());
    QCOMPARE(receiver.calls, 0);
}

// Supplies a QCoreApplication, which event delivery needs, without requiring a display.
QTEST_GUILESS_MAIN(TestMaterializeJob)
#include "test_materializejob.moc"
