// The host driven from outside with keys, on a series made by git: what a
// user pressing these keys would see and get on the clipboard.

#include "fixtures.h"
#include "hostprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using patch::test::GitRepo;

namespace {

QString makeSeries(GitRepo& repo)
{
    const QByteArray base = patch::test::numberedLines(30, "line");
    repo.write("src/main.c", base);
    repo.write("README", "readme\n");
    repo.commitAll("Initial");
    QByteArray changed = base;
    changed.replace("line 3\n", "line three\n");
    changed.replace("line 25\n", "line twenty-five\n");
    repo.write("src/main.c", changed);
    repo.write("README", "readme, longer\n");
    repo.commitAll("Two hunks in main.c");
    return repo.writeScratch("series.patch", repo.git({"format-patch", "--stdout", "HEAD~1"}));
}

}  // namespace

// Sends keys to the host in a separate process and reads the viewer's messages and the clipboard
// from its output. initTestCase() builds the shared patch, and drive() starts a new host for every
// call, so no selection or position carries over from one test to the next. Tests that need other
// content build their own patch and call runProgram() directly.
class TestHostKeys : public QObject {
    Q_OBJECT
    GitRepo m_repo;
    // Empty until initTestCase() has run; drive() depends on it.
    QString m_patch;

    // The keys are separated by spaces and sent in order within one run. The clipboard is printed
    // after the logged messages, which is why callers look for it in the last line.
    ProcessResult drive(const QString& keys)
    {
        return runProgram(QStringLiteral("vantor-preview"),
                          {"--log", "--keys", keys, "--print-clipboard", "--exit", m_patch}, 60000);
    }

private slots:
    // Qt Test runs this once ahead of the other slots and skips them if it fails.
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        m_patch = makeSeries(m_repo);
    }

    void copyWithoutSelectionCopiesPath()
    {
        const ProcessResult r = drive("Ctrl+C");
        QCOMPARE(r.exitCode, 0);
        const QStringList out = r.outLines();
        QVERIFY2(out.contains("Message Copied path"), r.out.constData());
        // With nothing selected, the path of the current file is copied, here that of the first
        // file.
        QCOMPARE(out.last(), QStringLiteral("README"));
    }

    void firstFileNotice()
    {
        const ProcessResult r = drive("[");
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.outLines().contains("Message First file"), r.out.constData());
    }

    void textViewOnce()
    {
        const ProcessResult r = drive("Alt+T");
        QCOMPARE(r.exitCode, 0);
        // The filter catches a request for either view, so a second one, even back to the first
        // view, fails the test.
        QCOMPARE(r.outLines().filter("SwitchViewer").size(), 1);
        QVERIFY(r.outLines().contains("SwitchViewer Text"));
    }

    void hunkSteps()
    {
        // "]" goes to main.c, the file with two hunks. The notice may come from either of the two
        // keys after it; the test asks only that it appears.
        const ProcessResult r = drive("] P N");
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.outLines().contains("Message No more hunks in this file"), r.out.constData());
    }

    void infoAgreesWithTheScan()
    {
        // Both commits of the repository, as two mails.
        const QString series = m_repo.writeScratch("both.patch", m_repo.git({"format-patch", "--stdout", "--root", "HEAD"}));
        const ProcessResult info = runProgram(QStringLiteral("vantor-preview"), {"--info", series});
        QCOMPARE(info.exitCode, 0);
        const ProcessResult scan = runProgram(QStringLiteral("quillmere-scan"), {"--json", series});
        QCOMPARE(scan.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(scan.out).object();
        int files = 0, added = 0, removed = 0;
        for (const QJsonValue& f : o.value("files").toArray()) {
            // The comparison adds 1 or 0, so entries of unknown status are not counted as changed
            // files.
            files += f.toObject().value("status").toString() != QLatin1String("Unknown");
            // By the fixture, the commits add 30 + 1 and then 2 + 1 lines and remove 2 + 1, so the
            // expected line reads "+34 / -3".
            added += f.toObject().value("added").toInt();
            removed += f.toObject().value("removed").toInt();
        }
        const QJsonArray commits = o.value("commits").toArray();
        QStringList expected{"InfoList", QStringLiteral("  Files changed: %1").arg(files),
                             QStringLiteral("  Diff stats: +%1 / -%2").arg(added).arg(removed),
                             QStringLiteral("  Commit: ") + commits.first().toObject().value("cleanSubject").toString(),
                             QStringLiteral("  Commits: %1").arg(commits.size()),
                             QStringLiteral("  Encoding: UTF-8")};
        // The two programs could agree on a wrong number, so the count of commits is also held
        // against the known two.
        QCOMPARE(commits.size(), 2);
        // The whole output is compared, so an extra line or another order fails too.
        QCOMPARE(info.outLines(), expected);
    }

    void keysOnABinaryFirstFile()
    {
        // The first file shown has no rows; the keys work without a click.
        GitRepo repo;
        QVERIFY(repo.isValid());
        repo.write("second.txt", "one\n");
        repo.commitAll("base");
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end. That byte also makes git treat the file as binary.
        repo.write("blob.bin", QByteArray("\0\1\2\3", 4));
        // Committed before the text change, so the binary file comes first in the series.
        repo.commitAll("Add a blob");
        repo.write("second.txt", "one\ntwo\n");
        repo.commitAll("Grow second");
        const QString series = repo.writeScratch("binary-first.patch", repo.git({"format-patch", "--stdout", "HEAD~2"}));
        const ProcessResult text = runProgram(QStringLiteral("vantor-preview"), {"--log", "--keys", "Alt+T", "--exit", series});
        QCOMPARE(text.exitCode, 0);
        QCOMPARE(text.outLines().filter("SwitchViewer"), QStringList{"SwitchViewer Text"});
        // One "]" leaves the binary file, so the path copied must be that of the second.
        const ProcessResult copy = runProgram(QStringLiteral("vantor-preview"),
                                              {"--log", "--keys", "] Ctrl+C", "--print-clipboard", series});
        QCOMPARE(copy.exitCode, 0);
        QCOMPARE(copy.outLines().last(), QStringLiteral("second.txt"));
    }

    void refusalSaysWhy()
    {
        QTemporaryDir dir;
        QVERIFY(patch::test::writeFile(dir.filePath("old/a.txt"), "1\n2\n"));
        QVERIFY(patch::test::writeFile(dir.filePath("new/a.txt"), "1\ntwo\n"));
        const QString path = dir.filePath("context.diff");
        // Only the output is used: diff exits with 1 when the trees differ, which is the wanted
        // case here.
        QVERIFY(patch::test::writeFile(path, patch::test::runProcess("diff", {"-rc", "old", "new"}, dir.path()).out));
        const ProcessResult r = runProgram(QStringLiteral("vantor-preview"), {"--log", "--exit", path});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.outLines(), (QStringList{"Message Context diffs (diff -c) are not supported", "LoadState LoadFailed"}));
    }

    void copyFirstHunkHeader()
    {
        // "]" opens main.c and J selects its first row, so a selection is copied this time instead
        // of the path.
        const ProcessResult r = drive("] J Ctrl+C");
        QCOMPARE(r.exitCode, 0);
        const QStringList out = r.outLines();
        QVERIFY2(out.contains("Message Copied selection"), r.out.constData());
        QVERIFY2(out.last().startsWith("@@ -1,6 +1,6 @@"), qPrintable(out.last()));
    }
};

// The window belongs to the host process, so this one needs no GUI application object.
QTEST_GUILESS_MAIN(TestHostKeys)
#include "test_hostkeys.moc"
