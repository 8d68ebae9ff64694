// The command line of the benchmark's patch generators: --help and -h print
// the usage and write nothing, a bad argument is refused before any file is
// made, and good arguments still write the patch the scan reads.

#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace patch;
using namespace patch::test;

class TestGenerators : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("written");  // the file it must write; empty: none at all

        for (const QString& program : {QStringLiteral("gen-mail-series"), QStringLiteral("gen-many-files")}) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", qPrintable(program), name);
            };
            row("--help") << program << QStringList{"--help"} << 0 << QString();
            row("-h") << program << QStringList{"-h"} << 0 << QString();
            row("help before an output") << program << QStringList{"--help", "out.patch"} << 0 << QString();
            row("no arguments") << program << QStringList{} << 2 << QString();
            row("unknown option") << program << QStringList{"--size", "out.patch"} << 2 << QString();
            row("an option after the output") << program << QStringList{"out.patch", "-h"} << 2 << QString();
            row("a size that is no number") << program << QStringList{"out.patch", "ten"} << 2 << QString();
            row("a size with a tail") << program << QStringList{"out.patch", "10x"} << 2 << QString();
            row("size 0") << program << QStringList{"out.patch", "0"} << 2 << QString();
            row("a negative size") << program << QStringList{"out.patch", "-5"} << 2 << QString();
            row("a size past the range") << program << QStringList{"out.patch", "99999999999999999999"} << 2
                                         << QString();
            row("too many") << program << QStringList{"out.patch", "1", "more"} << 2 << QString();
            const QString small = program == "gen-mail-series" ? QStringLiteral("1") : QStringLiteral("4096");
            row("an output after --") << program << QStringList{"--", "-h", small} << 0 << QStringLiteral("-h");
        }
        QTest::newRow("gen-mail-series: 1 MB") << QStringLiteral("gen-mail-series") << QStringList{"s.patch", "1"}
                                               << 0 << QStringLiteral("s.patch");
        QTest::newRow("gen-many-files: --index, 4096 bytes")
            << QStringLiteral("gen-many-files") << QStringList{"--index", "m.patch", "4096"} << 0
            << QStringLiteral("m.patch");
        QTest::newRow("gen-many-files: --index twice")
            << QStringLiteral("gen-many-files") << QStringList{"--index", "--index", "m.patch"} << 2 << QString();
        QTest::newRow("gen-mail-series: an option of another")
            << QStringLiteral("gen-mail-series") << QStringList{"--index", "s.patch"} << 2 << QString();
    }
    void commandLine()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, written);
        QTemporaryDir dir;
        const ProcessResult r = runProcess(QStringLiteral(QUILLMERE_BIN_DIR "/") + program, arguments, dir.path());
        QVERIFY(r.started);
        QCOMPARE(r.exitCode, exitCode);
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
        const QByteArray usage = "usage: " + program.toUtf8() + ' ';
        if (exitCode == 2) {
            // What was wrong, then the usage, on the error output only.
            QVERIFY2(r.err.startsWith(program.toUtf8() + ": "), r.err.constData());
            QVERIFY2(r.err.contains('\n' + usage), r.err.constData());
            QVERIFY(r.out.isEmpty());
        } else if (written.isEmpty()) {
            QVERIFY2(r.out.startsWith(usage), r.out.constData());
            QVERIFY(r.err.isEmpty());
        } else {
            // What it wrote is a patch of the size asked for, that scans: a
            // series stops once it holds as many mebibytes, the many files
            // before a section would pass the bytes.
            const QString path = dir.filePath(written);
            const qint64 size = QFileInfo(path).size();
            const qint64 asked = arguments.last().toLongLong();
            if (program == "gen-mail-series")
                QVERIFY(size >= asked * 1024 * 1024);
            else
                QVERIFY(size <= asked && size > asked - 200);
            const ScanOutcome o = scanFile(path);
            QVERIFY2(!o.failed, qPrintable(o.message));
            QVERIFY(!o.files.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestGenerators)
#include "test_generators.moc"
