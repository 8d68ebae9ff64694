#pragma once
// A throw-away Mercurial or Breezy repository in a temporary folder, with a
// fixed identity and the user's and the system's configuration out of the
// way, for fixtures those tools write at test time.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace patch::test {

class ToolRepo {
public:
    enum class Tool { Mercurial, Breezy };

    // Committing as "Hg User <hg@example.com>" or "Brz User <brz@example.com>".
    explicit ToolRepo(Tool tool);
    // The tool is installed and the repository was made.
    bool isValid() const { return m_ok; }
    static QString identity(Tool tool);

    QString path() const { return m_dir.path() + QStringLiteral("/repo"); }
    // A scratch file beside the repository.
    QString scratch(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    bool write(const QString& relative, const QByteArray& bytes) const;

    // Runs the tool in the repository and returns what it printed. `ok` (if
    // given) tells whether it exited with `okExit` (`brz diff` exits 1 when
    // there are differences); any other exit is reported as a warning.
    QByteArray run(const QStringList& arguments, bool* ok = nullptr, int okExit = 0) const;

private:
    Tool m_tool;
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    bool m_ok = false;
};

}  // namespace patch::test
