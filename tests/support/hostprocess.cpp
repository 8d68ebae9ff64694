/*
 * Runs a built program through patch::test::runProcess and copies the result into the global
 * ProcessResult, a separate type of the same name.
 */
#include "hostprocess.h"

#include "fixtures.h"

#include <QDir>
#include <QProcessEnvironment>

QStringList ProcessResult::outLines() const
{
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString binPath(const QString& program)
{
    return QDir(QStringLiteral(QUILLMERE_BIN_DIR)).filePath(program);
}

ProcessResult runProgram(const QString& program, const QStringList& args, int timeoutMs, const QStringList& extraEnv)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& kv : extraEnv) {
        // Only the first equals sign splits, so "A=b=c" sets A to "b=c"; an entry without a name
        // is ignored. Coming last, these entries can override the platform set above.
        const qsizetype eq = kv.indexOf(QLatin1Char('='));
        if (eq > 0)
            env.insert(kv.left(eq), kv.mid(eq + 1));
    }
    const QString path = program.contains(QLatin1Char('/')) ? program : binPath(program);
    const patch::test::ProcessResult p = patch::test::runProcess(path, args, QString(), env, QByteArray(), timeoutMs);
    ProcessResult r;
    r.started = p.started;
    r.exitCode = p.exitCode;
    r.out = p.out;
    r.err = p.err;
    return r;
}
