#pragma once
// Helpers for tests that build their fixtures with real tools at test time:
// running a process, a throw-away git repository with fixed identities and
// dates, writing files, and scanning bytes or files.

#include "scan/parallelscan.h"
#include "scan/records.h"

#include <QByteArray>
#include <initializer_list>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace patch::test {

struct ProcessResult {
    bool started = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `program` to completion (at most `timeoutMs`) in `workDir`.
ProcessResult runProcess(const QString& program, const QStringList& arguments, const QString& workDir = QString(),
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                         const QByteArray& input = QByteArray(), int timeoutMs = 60000);

// True when `program` is on the search path.
bool haveTool(const QString& program);

// Writes `bytes` to `path`, creating parent folders. False on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// A git repository in a temporary folder, isolated from the user's and the
// system's configuration, with fixed author, committer and dates.
class GitRepo {
public:
    GitRepo();
    bool isValid() const { return m_ok; }
    QString path() const { return m_dir.path() + QStringLiteral("/repo"); }
    QString file(const QString& relative) const { return path() + QLatin1Char('/') + relative; }
    const QProcessEnvironment& environment() const { return m_env; }

    // Runs git in the repository; `ok` (if given) tells whether it exited 0.
    QByteArray git(const QStringList& arguments, bool* ok = nullptr) const;
    bool write(const QString& relative, const QByteArray& bytes) const;
    // Stages everything and commits; true on success.
    bool commitAll(const QString& message) const;
    // A scratch folder beside the repository for patches and peers.
    QString scratch(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // Writes `bytes` to scratch(name) and returns its path.
    QString writeScratch(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    bool m_ok = false;
};

// Scans `bytes` as a patch held in memory. Every fixture scanned through
// here is also scanned in pieces, cut as finely as its cut lines allow, and
// the test fails unless both outcomes agree in every field.
ScanOutcome scanBytes(const QByteArray& bytes, const std::atomic<bool>* cancelFlag = nullptr);
// Scans a patch file through the scan job on one thread, and checks the scan
// in pieces against it as scanBytes does.
ScanOutcome scanFile(const QString& path);

// The lines given, each ended by a line feed.
QByteArray lines(std::initializer_list<const char*> list);
// "word 1\n" to "word <count>\n".
QByteArray numberedLines(int count, const char* word);
// The first file of `o` shown as `path`, or null.
const DiffFile* fileNamed(const ScanOutcome& o, const QString& path);

// Options that cut a patch of any size at up to `pieces` - 1 boundaries.
PieceOptions finePieces(int pieces);
// Opens devices over bytes in memory for the scan in pieces.
PatchOpener bytesOpener(const QByteArray& bytes);
ScanOutcome scanBytesInPieces(const QByteArray& bytes, const PieceOptions& options, PieceReport* report = nullptr,
                              const std::atomic<bool>* cancelFlag = nullptr);

// Per-file counts that `git apply --numstat` prints: "added\tremoved\tpath".
struct NumstatRow {
    int added = 0;
    int removed = 0;
    QString path;
};
QList<NumstatRow> parseNumstat(const QByteArray& output);

}  // namespace patch::test
