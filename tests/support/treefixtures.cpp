/*
 * Builds scan records by hand: changedFile fills one, and outcomeOf calls it once per path with
 * the default status and counts.
 */
#include "treefixtures.h"

namespace patch::test {

DiffFile changedFile(const QString& path, FileStatus status, int added, int removed, bool binary)
{
    DiffFile f;
    f.status = status;
    // Added leaves the old path empty and Deleted the new one; the third argument gets the path
    // either way.
    f.setPaths(status != FileStatus::Added ? path : QString(), status != FileStatus::Deleted ? path : QString(), path);
    f.added = added;
    f.removed = removed;
    f.binary = binary;
    return f;
}

DiffFile onlyInEntry(const QString& line)
{
    DiffFile f;
    f.setPaths(line, QString(), line);
    f.setNote(line);
    return f;
}

ScanOutcome outcomeOf(const QStringList& paths)
{
    ScanOutcome o;
    for (const QString& p : paths)
        o.files.append(changedFile(p));
    return o;
}

CommitInfo commitOf(const QString& subject, const QList<int>& fileIndices, const QString& sha)
{
    CommitInfo c;
    c.subject = subject;
    c.sha = sha;
    c.fileIndices = fileIndices;
    return c;
}

}  // namespace patch::test
