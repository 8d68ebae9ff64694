#pragma once
// The shared throw-away git repository, with the few conveniences the
// viewer's tests use.

#include "fixtures.h"

#include <QFile>

class GitRepo : public patch::test::GitRepo {
public:
    bool ok() const { return isValid(); }
    QString filePath(const QString& relative) const { return file(relative); }
    void commit(const QString& message) const { commitAll(message); }
    void remove(const QString& relative) const { QFile::remove(file(relative)); }
    // Writes `bytes` to a file beside the repository and returns its path.
    QString saveOutside(const QString& name, const QByteArray& bytes) const
    {
        const QString path = scratch(name);
        patch::test::writeFile(path, bytes);
        return path;
    }
};
