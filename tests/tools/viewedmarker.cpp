// A second process for the tests of the viewed marks' store: saves COUNT
// marks of one patch, one save (read, merge and write under the lock) per
// mark, the files named PREFIX/0 to PREFIX/COUNT-1, each with its number
// as its digest, each tried again (up to five times) when it gave up on
// the lock. Exits 0 when every save was written.
//
// Usage: viewedmarker STORE PATCHKEY PREFIX COUNT
//        viewedmarker --read STORE PATCHKEY
// The second form prints "read" when the store was read as one and "not
// read" when it gave no marks, for the case of a store that only another
// user (one without root's override) cannot read.

#include "marks/storefile.h"
#include "scan/records.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <cstdio>

namespace {
constexpr int kAttempts = 5;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--read")) {
        const patch::ViewedMarks marks = patch::readViewedMarks(args[2], args[3], patch::ScanOutcome(), 0);
        std::puts(marks.storeRead ? "read" : "not read");
        return 0;
    }
    bool counted = false;
    const int count = args.size() == 5 ? args[4].toInt(&counted) : 0;
    if (!counted || count < 0) {
        std::fputs("usage: viewedmarker STORE PATCHKEY PREFIX COUNT | --read STORE PATCHKEY\n", stderr);
        return 2;
    }
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const patch::ViewedMark mark{args[3] + QLatin1Char('/') + QString::number(i), patch::kContentDigestVersion,
                                     std::uint64_t(i), true, now};
        // A save may give up while others keep the lock; a viewer keeps
        // the toggle and tries again with its next write, as this does.
        bool saved = false;
        for (int attempt = 0; attempt < kAttempts && !saved; ++attempt)
            saved = patch::saveViewedChanges(args[1], args[2], {mark}, now);
        failed += saved ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}
