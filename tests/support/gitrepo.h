#pragma once
// A throw-away git repository for making real patches at test time.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class GitRepo {
public:
    GitRepo();
    bool ok() const { return m_ok; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const;

    // Runs git with fixed identity and dates; returns its standard output.
    QByteArray git(const QStringList& args, bool* ok = nullptr) const;
    void write(const QString& relative, const QByteArray& bytes) const;
    void remove(const QString& relative) const;
    // Stages everything and commits with `message`.
    void commit(const QString& message) const;
    // Writes `bytes` to a file in the repository's folder (outside the tree).
    QString saveOutside(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_home;
    bool m_ok = false;
    mutable int m_tick = 0;
};
