/*
 * Drives the git command line on a repository in one temporary folder, with a second folder
 * serving as git's home. Each command goes through git(), which builds the environment anew, so
 * user and system settings stay out. commit() advances m_tick before it stages and commits, and
 * git() derives the commit date from that counter.
 */
#include "gitrepo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

GitRepo::GitRepo()
{
    if (!m_dir.isValid() || !m_home.isValid())
        return;
    bool ok = false;
    git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")}, &ok);
    m_ok = ok;
}

QString GitRepo::filePath(const QString& relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

QByteArray GitRepo::git(const QStringList& args, bool* ok) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    env.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Ada Example"));
    env.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("ada@example.org"));
    env.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("Ada Example"));
    env.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("ada@example.org"));
    // The remainder keeps the day to one digit after the literal 0: tick 0 gives day 01, tick 8
    // gives 09 and tick 9 starts again at 01.
    const QString date = QStringLiteral("2024-03-0%1T10:00:00+0100").arg(1 + (m_tick % 9));
    env.insert(QStringLiteral("GIT_AUTHOR_DATE"), date);
    env.insert(QStringLiteral("GIT_COMMITTER_DATE"), date);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_dir.path());
    // Git accepts `-c` only ahead of the subcommand, so it precedes `args`. The setting keeps line
    // endings as the test wrote them.
    p.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("core.autocrlf=false")} + args);
    const bool finished = p.waitForStarted(10000) && p.waitForFinished(60000);
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

void GitRepo::write(const QString& relative, const QByteArray& bytes) const
{
    const QString path = filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void GitRepo::remove(const QString& relative) const
{
    QFile::remove(filePath(relative));
}

void GitRepo::commit(const QString& message) const
{
    ++m_tick;
    git({QStringLiteral("add"), QStringLiteral("-A")});
    git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message});
}

QString GitRepo::saveOutside(const QString& name, const QByteArray& bytes) const
{
    // The home folder lies outside the work tree, so `git add -A` does not pick this file up.
    const QString path = QDir(m_home.path()).filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}
