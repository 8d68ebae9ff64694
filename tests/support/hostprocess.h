#pragma once
// Runs the built programs (vantor-preview, quillmere-scan) as separate
// processes, the way a user or a script would.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ProcessResult {
    bool started = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QStringList outLines() const;
};

// Path of a program in the build's bin folder.
QString binPath(const QString& program);
// Runs `program` (a bin-folder name or a path) with the off-screen platform.
ProcessResult runProgram(const QString& program, const QStringList& args, int timeoutMs = 60000,
                         const QStringList& extraEnv = {});
