// Checks that the line hash of the hunk digests draws every verdict of a
// patch as the byte-serial FNV-1a did: scans the patch on one thread with
// the digests kept and compares them, text by text, hunk by hunk and file by
// file, with the FNV-1a digests of the same sections.
//
// usage: digest_verdicts PATCH...   (exit status 1 when a verdict differs)
//        digest_verdicts --write-whitespace FILE   (writes the test suite's
//        whitespace-heavy patch, made by git, to FILE)

#include "scan/scanner.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include "support/digestreference.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList paths = app.arguments().mid(1);
    if (paths.isEmpty()) {
        std::fprintf(stderr, "usage: digest_verdicts PATCH...\n");
        return 2;
    }
    if (paths.size() == 2 && paths[0] == QLatin1String("--write-whitespace")) {
        QFile out(paths[1]);
        const QByteArray patch = patch::test::whitespaceHeavyPatch();
        return !patch.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(patch) == patch.size() ? 0 : 2;
    }
    bool allSame = true;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot be read\n", qPrintable(path));
            return 2;
        }
        const QByteArray patch = file.readAll();
        file.seek(0);
        const patch::ScanOutcome outcome = patch::scanPatch(&file, patch.size(), nullptr, patch::ScanOptions{true});
        const patch::test::VerdictComparison c = patch::test::compareVerdicts(patch, outcome);
        std::printf("%s: %lld hunk lines, %lld distinct texts, %lld hunks (%lld sides equal under a tier), "
                    "%lld files (%lld with a verdict, %lld read otherwise by the plain walk): %s\n",
                    qPrintable(path), c.lines, c.texts, c.hunks, c.equalSides, c.files, c.verdictFiles, c.unwalked,
                    c.same() ? "every verdict the same" : "VERDICTS DIFFER");
        for (const QString& problem : c.firstProblems)
            std::printf("  %s\n", qPrintable(problem));
        allSame = allSame && c.same() && c.unwalked == 0 && !outcome.failed;
    }
    return allSame ? 0 : 1;
}
