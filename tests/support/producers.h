#pragma once
// Helpers for fixtures written by diff producers at test time: numbered
// text, a tree of files, and running a producer that exits 1 when it found
// differences.

#include "scan/records.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace patch::test {


// "letter path" for every file of `o`, in order.
QStringList letterListing(const ScanOutcome& o);
QStringList sorted(QStringList list);

// Writes every (relative path, bytes) below `dir`, creating folders.
bool writeTree(const QString& dir, const QList<QPair<QString, QByteArray>>& files);

// Runs `program` in `dir`; its output when it exited 0, or 1 for
// "differences", else empty with a warning naming the command.
QByteArray produce(const QString& program, const QStringList& arguments, const QString& dir,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

}  // namespace patch::test
