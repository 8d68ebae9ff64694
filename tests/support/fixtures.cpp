/*
 * Gives tests real child processes, throw-away git repositories and patch scans that check
 * themselves. GitRepo prepares one environment in its constructor, and its git commands run
 * through runProcess with it. scanBytes and scanFile take a one-thread outcome as the standard,
 * repeat the scan in pieces and hand the outcome to the digest comparison. A disagreement is
 * recorded as a failure of the running test, while the one-thread outcome is still returned to the
 * caller. Both kinds of scan keep their digests, since outcomes are compared field by field.
 */
#include "fixtures.h"

#include "digestreference.h"
#include "outcomediff.h"
#include "scan/scanjob.h"
#include "scan/scanner.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace patch::test {

// The timeout applies separately to starting and to finishing. A program that does not start
// leaves started false; one that is killed for running too long leaves started true, exitCode -1
// and both outputs empty.
ProcessResult runProcess(const QString& program, const QStringList& arguments, const QString& workDir,
                         const QProcessEnvironment& environment, const QByteArray& input, int timeoutMs)
{
    ProcessResult result;
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return result;
    result.started = true;
    if (!input.isEmpty())
        process.write(input);
    // Closing standard input gives the child an end of file; without it a program that reads to
    // the end, such as git apply on a piped patch, would wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash has no meaningful exit code, so it becomes -1 and cannot pass for success.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

bool haveTool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure too, not just an error.
    return f.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both give an empty array.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

GitRepo::GitRepo() : m_env(QProcessEnvironment::systemEnvironment())
{
    // The repository folder must exist before git init, because git() uses it as the working
    // directory. Returning early leaves m_ok false.
    if (!m_dir.isValid() || !QDir().mkpath(path()))
        return;
    m_env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so the settings of whoever runs
    // the tests cannot change git's output.
    m_env.insert(QStringLiteral("HOME"), m_dir.path());
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
    m_env.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("A U Thor"));
    m_env.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("author@example.com"));
    m_env.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("C O Mitter"));
    m_env.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("committer@example.com"));
    // Fixed dates together with fixed identities make commit hashes repeatable for the same
    // contents, parents and messages.
    m_env.insert(QStringLiteral("GIT_AUTHOR_DATE"), QStringLiteral("2024-01-02T03:04:05+00:00"));
    m_env.insert(QStringLiteral("GIT_COMMITTER_DATE"), QStringLiteral("2024-01-02T03:04:05+00:00"));
    m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    bool ok = false;
    git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")}, &ok);
    if (!ok)
        return;
    // Line endings must reach the repository byte for byte, or fixtures with carriage returns
    // would change on commit.
    git({QStringLiteral("config"), QStringLiteral("core.autocrlf"), QStringLiteral("false")}, &ok);
    git({QStringLiteral("config"), QStringLiteral("protocol.file.allow"), QStringLiteral("always")}, &ok);
    m_ok = ok;
}

QByteArray GitRepo::git(const QStringList& arguments, bool* ok) const
{
    const ProcessResult r = runProcess(QStringLiteral("git"), arguments, path(), m_env);
    if (ok)
        *ok = r.started && r.exitCode == 0;
    // exitCode stays -1 when git did not start or timed out, so those cases warn as well. The
    // output is returned either way; callers that depend on success pass ok.
    if (r.exitCode != 0)
        qWarning("git %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))), r.err.constData());
    return r.out;
}

bool GitRepo::write(const QString& relative, const QByteArray& bytes) const
{
    return writeFile(file(relative), bytes);
}

QString GitRepo::writeScratch(const QString& name, const QByteArray& bytes) const
{
    const QString path = scratch(name);
    writeFile(path, bytes);
    return path;
}

// Deletions are staged along with additions and edits. With nothing to commit git exits with an
// error, so the result is false.
bool GitRepo::commitAll(const QString& message) const
{
    bool ok = false;
    git({QStringLiteral("add"), QStringLiteral("-A")}, &ok);
    if (!ok)
        return false;
    git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message}, &ok);
    return ok;
}

namespace {

// The piece counts every fixture is scanned with: a few large pieces, and as
// many as one scan ever runs.
constexpr int kPieceCounts[] = {3, kMaxScanThreads};

// Reports a scan in pieces that disagrees with the one-thread scan, or had to
// fall back to it for any reason but a MIME mail, as a failure of the
// running test.
void expectSameInPieces(const ScanOutcome& whole, const std::function<ScanOutcome(const PieceOptions&, PieceReport*)>& scan,
                        const char* file, int line)
{
    for (const int pieces : kPieceCounts) {
        PieceReport report;
        PieceOptions options = finePieces(pieces);
        // The digests are part of the compared outcome, so leaving this off would make equal scans
        // look different.
        options.scan.keepDigests = true;  // as the whole scans of these helpers
        const ScanOutcome inPieces = scan(options, &report);
        const QString difference = outcomeDifference(whole, inPieces);
        // A fallback matters even when the outcomes agree: the pieces then never produced the
        // result, and the comparison would prove nothing about them.
        if (!difference.isEmpty() || (report.fellBack && !report.expectedFallBack())) {
            const QString message = QStringLiteral("scan in %1 pieces (%2 planned) %3")
                                        .arg(report.pieces)
                                        .arg(pieces)
                                        .arg(report.fellBack ? QStringLiteral("fell back to one thread")
                                                             : QStringLiteral("differs: ") + difference);
            QTest::qFail(qPrintable(message), file, line);
            return;
        }
    }
}

}  // namespace

// The tiny size limits let even a fixture of a few lines be cut, where ordinary limits could leave
// it whole and the pieces untested.
PieceOptions finePieces(int pieces)
{
    PieceOptions options;
    options.minBytes = 0;
    options.pieceBytes = 1;
    options.searchBytes = kMaxPatchSize;
    options.threads = pieces;
    return options;
}

PatchOpener bytesOpener(const QByteArray& bytes)
{
    // The lambda holds its own QByteArray, so the opener may outlive the caller's. Each call makes
    // a separate buffer with its own position, which lets pieces read independently; an offset
    // that cannot be reached gives null.
    return [bytes](std::int64_t offset) -> std::unique_ptr<QIODevice> {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        if (!buffer->open(QIODevice::ReadOnly) || !buffer->seek(offset))
            return nullptr;
        return buffer;
    };
}

ScanOutcome scanBytesInPieces(const QByteArray& bytes, const PieceOptions& options, PieceReport* report,
                              const std::atomic<bool>* cancelFlag)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return scanPatchInPieces(&buffer, bytes.size(), bytesOpener(bytes), cancelFlag, options, report);
}

ScanOutcome scanBytes(const QByteArray& bytes, const std::atomic<bool>* cancelFlag)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const ScanOutcome whole = scanPatch(&buffer, data.size(), cancelFlag, ScanOptions{true});
    // With a cancel flag the scan may stop at an arbitrary point, so there is no settled outcome
    // to compare and the checks are skipped.
    if (!cancelFlag) {
        expectSameInPieces(
            whole, [&bytes](const PieceOptions& options, PieceReport* report) {
                return scanBytesInPieces(bytes, options, report);
            },
            __FILE__, __LINE__);
        // Needs the digests that ScanOptions{true} kept in the scan above.
        expectSameVerdicts(bytes, whole, __FILE__, __LINE__);
    }
    return whole;
}

ScanOutcome scanFile(const QString& path)
{
    PieceOptions oneThread;
    oneThread.threads = 1;
    oneThread.scan.keepDigests = true;
    const ScanOutcome whole = *runScan(path, nullptr, oneThread);
    // Runs for failed scans as well, so an error must come out the same in pieces as on one
    // thread.
    expectSameInPieces(
        whole, [&path](const PieceOptions& options, PieceReport* report) { return *runScan(path, nullptr, options, report); },
        __FILE__, __LINE__);
    // Only a patch that was read is read again: a pipe would block.
    if (!whole.failed && QFileInfo(path).isFile())
        expectSameVerdicts(readFile(path), whole, __FILE__, __LINE__);
    return whole;
}

QByteArray lines(std::initializer_list<const char*> list)
{
    QByteArray out;
    for (const char* l : list) {
        out += l;
        out += '\n';
    }
    return out;
}

QByteArray numberedLines(int count, const char* word)
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += QByteArray(word) + ' ' + QByteArray::number(i) + '\n';
    return out;
}

// The pointer leads into o.files, so the outcome must outlive it and its list must stay unchanged;
// do not pass a temporary.
const DiffFile* fileNamed(const ScanOutcome& o, const QString& path)
{
    for (const DiffFile& f : o.files) {
        if (f.displayPath() == path)
            return &f;
    }
    return nullptr;
}

QList<NumstatRow> parseNumstat(const QByteArray& output)
{
    QList<NumstatRow> rows;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        // Skips the empty string that split leaves after the final line feed, and whatever else
        // lacks the three columns.
        if (parts.size() < 3)
            continue;
        NumstatRow row;
        // Git prints "-" instead of counts for binary files; they are recorded as 0.
        row.added = parts[0] == "-" ? 0 : parts[0].toInt();
        row.removed = parts[1] == "-" ? 0 : parts[1].toInt();
        // The path is cut from the whole line, so tabs inside it survive. For "3<tab>12<tab>a.txt"
        // the columns take 1 + 2 characters and the tabs 2, so the path starts at index 5.
        row.path = QString::fromUtf8(line.mid(parts[0].size() + parts[1].size() + 2));
        rows.append(row);
    }
    return rows;
}

}  // namespace patch::test
