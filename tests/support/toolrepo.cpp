/*
 * Sets up a repository by running its tool in a private environment and keeps that environment for
 * later commands. The constructor makes the folder before any run, since run uses it as the
 * working directory, and m_ok ends up true only when the setup commands succeed.
 */
#include "toolrepo.h"

#include "fixtures.h"

#include <QDir>

namespace patch::test {

ToolRepo::ToolRepo(Tool tool) : m_tool(tool), m_env(QProcessEnvironment::systemEnvironment())
{
    const QString program = tool == Tool::Mercurial ? QStringLiteral("hg") : QStringLiteral("brz");
    if (!haveTool(program) || !m_dir.isValid() || !QDir().mkpath(path()))
        return;
    // HOME is the parent of the repository, so files a tool puts there stay out of the working
    // tree.
    m_env.insert(QStringLiteral("HOME"), m_dir.path());
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
    m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (tool == Tool::Mercurial) {
        m_env.insert(QStringLiteral("HGRCPATH"), QString());
        m_env.insert(QStringLiteral("HGPLAIN"), QStringLiteral("1"));
        m_env.insert(QStringLiteral("HGUSER"), identity(tool));
        run({QStringLiteral("init")}, &m_ok);
    } else {
        m_env.insert(QStringLiteral("BRZ_HOME"), m_dir.path());
        bool named = false;
        run({QStringLiteral("whoami"), identity(tool)}, &named);
        run({QStringLiteral("init"), QStringLiteral("-q")}, &m_ok);
        // init has just overwritten m_ok, so the whoami result is kept in its own variable and
        // both must hold.
        m_ok = m_ok && named;
    }
}

QString ToolRepo::identity(Tool tool)
{
    return tool == Tool::Mercurial ? QStringLiteral("Hg User <hg@example.com>")
                                   : QStringLiteral("Brz User <brz@example.com>");
}

bool ToolRepo::write(const QString& relative, const QByteArray& bytes) const
{
    return writeFile(path() + QLatin1Char('/') + relative, bytes);
}

// Returns the output even after a failure, so callers need ok to tell. Just one exit code passes:
// with okExit 1, a diff that exits 0 counts as failed.
QByteArray ToolRepo::run(const QStringList& arguments, bool* ok, int okExit) const
{
    const QString program = m_tool == Tool::Mercurial ? QStringLiteral("hg") : QStringLiteral("brz");
    const ProcessResult r = runProcess(program, arguments, path(), m_env);
    const bool fine = r.started && r.exitCode == okExit;
    if (ok)
        *ok = fine;
    if (!fine)
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))),
                 r.err.constData());
    return r.out;
}

}  // namespace patch::test
