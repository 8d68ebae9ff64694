// The stand-in host driven from outside, as later checks and scripts drive it.

#include "fixtures.h"
#include "hostprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QImage>
#include <QTest>

using patch::test::GitRepo;

// Runs the vantor-preview program as a separate process and judges it by its exit code, its two
// output streams and the pictures it writes. The tests expect 0 for a run that worked, 1 when the
// viewer refuses the file, and 2 when the arguments or the path are refused before that. Slots
// ending in _data supply the rows for the slot of the same name. The slots share one temporary
// directory, which lasts as long as the test object, so a file name used in one slot is still
// taken in the next.
class TestHost : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Replaces a file of the same name. An empty result means the file could not be opened, for
    // instance because a directory in the name does not exist.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // The bytes may sit in the buffer of QFile until its destructor closes the file on return,
        // so the host must not be started on the path before this method has ended.
        f.write(bytes);
        return path;
    }

private slots:
    void pluginsListsMetadata()
    {
        const ProcessResult r = runProgram(QStringLiteral("vantor-preview"), {QStringLiteral("--plugins")});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray all = QJsonDocument::fromJson(r.out).array();
        // Exactly one plugin may be found: a second library in the searched place fails here,
        // before first() could pick the wrong one.
        QCOMPARE(all.size(), 1);
        const QJsonObject p = all.first().toObject();
        // Only the end of the path is compared, as the directory in front depends on where the
        // build put the library.
        QVERIFY(p.value("file").toString().endsWith("/libQuillmere.so"));
        QCOMPARE(p.value("IID").toString(), QStringLiteral("vantor.plugin.interface.preview/3"));
        QCOMPARE(p.value("className").toString(), QStringLiteral("PatchPlugin"));
        const QJsonObject meta = p.value("MetaData").toObject();
        QCOMPARE(meta.value("name").toString(), QStringLiteral("Quillmere"));
        // The order of the extensions counts, since JSON arrays compare element by element. The
        // outer parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(meta.value("extensions").toArray(), (QJsonArray{"patch", "diff", "rej"}));
    }

    void versionShowsProductVersion()
    {
        const ProcessResult r = runProgram(QStringLiteral("vantor-preview"), {QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        const QString text = QString::fromUtf8(r.out);
        // The text stops at the plus sign, so whatever build suffix follows it may change freely.
        QVERIFY2(text.contains(QStringLiteral("Quillmere 1.0.0 (product version 1.0.0+")), qPrintable(text));
    }

    void emptyPatchFailsToLoad()
    {
        // The .patch extension matters: it is one the plugin claims, so the run gets past the
        // argument checks and it is the viewer that turns the empty file down.
        const QString path = write(QStringLiteral("empty.patch"), QByteArray());
        const ProcessResult r = runProgram(QStringLiteral("vantor-preview"),
                                           {QStringLiteral("--log"), QStringLiteral("--exit"), path});
        // 1 and not 2: the arguments were fine, the content was not.
        QCOMPARE(r.exitCode, 1);
        // The viewer says why before it reports the failure.
        QCOMPARE(r.outLines(), (QStringList{QStringLiteral("Message This file is empty"),
                                            QStringLiteral("LoadState LoadFailed")}));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/x.patch")} << QStringLiteral("no such file");
        QTest::newRow("directory") << QStringList{QStringLiteral("/tmp")} << QStringLiteral("is a directory");
        // UNKNOWN stands in for a path: badArguments() swaps it for a real text file, so that the
        // extension is the only thing left to refuse.
        QTest::newRow("unknown extension") << QStringList{QStringLiteral("UNKNOWN")} << QStringLiteral("no preview plugin");
        QTest::newRow("no file") << QStringList{} << QStringLiteral("usage");
        // No x.patch is created here or in the next-but-one row, so the expected text also pins
        // that the bad option is what gets reported, not the file.
        QTest::newRow("bad theme") << QStringList{QStringLiteral("--theme"), QStringLiteral("blue"), QStringLiteral("x.patch")}
                                   << QStringLiteral("--theme");
        QTest::newRow("bad size") << QStringList{QStringLiteral("--size"), QStringLiteral("wide"), QStringLiteral("x.patch")}
                                  << QStringLiteral("--size");
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // Taken by reference, so the swapped path ends up in the list that is handed to the host.
        for (QString& a : args) {
            if (a == QLatin1String("UNKNOWN"))
                a = write(QStringLiteral("notes.txt"), "hello\n");
        }
        const ProcessResult r = runProgram(QStringLiteral("vantor-preview"), args);
        QCOMPARE(r.exitCode, 2);
        // Lines without the program's prefix, such as further usage text or warnings of the
        // toolkit, are left out of the count; the host itself must complain exactly once.
        const QStringList err = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts).filter("vantor-preview:");
        QCOMPARE(err.size(), 1);
        QVERIFY2(err.first().contains(message), qPrintable(err.first()));
    }

    // A name quoted in the host's own message reaches the terminal escaped:
    // no escape sequence, line break or direction character of it is raw.
    void messagesEscapeNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ending");  // how the message ends
        // The escape character is expected as octal \033 and the bell as \a, each spelled out in
        // printable characters.
        QTest::newRow("missing file, title sequence")
            << "missing" << QStringLiteral("x\x1b]0;PWNED\x07.patch")
            << QStringLiteral("/absent/x\\033]0;PWNED\\a.patch");
        // The line break must come out as a backslash and an n. Left raw, it would put the rest of
        // the name on a line of its own that looks like a genuine message of the host.
        QTest::newRow("directory, clear screen and a fake line")
            << "folder" << QStringLiteral("d\x1b[2J\nvantor-preview: fake")
            << QStringLiteral("/d\\033[2J\\nvantor-preview: fake");
        // U+009B is a single character that terminals may take for the start of a control
        // sequence. It sits in the extension, because this message quotes only that part of the
        // name.
        QTest::newRow("unknown extension, C1 control")
            << "file" << QStringLiteral("notes.t\u009b31mx") << QStringLiteral("no preview plugin for .t\\u009b31mx files");
        // The code points come out as four lowercase hex digits, so the c after 202e in the
        // expected text is the name's own letter.
        QTest::newRow("missing file, line separator and override")
            << "missing" << QStringLiteral("a\u2028b\u202Ec.patch") << QStringLiteral("/absent/a\\u2028b\\u202ec.patch");
    }
    void messagesEscapeNames()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, ending);
        // The kind decides what exists at the path: nothing for "missing", as absent/ is never
        // created, a real directory for "folder", and otherwise a real file whose extension no
        // plugin takes.
        QString path = m_dir.filePath(name);
        if (kind == QLatin1String("missing"))
            path = m_dir.filePath(QStringLiteral("absent/") + name);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(!write(name, "hello\n").isEmpty());
        const ProcessResult r = runProgram(QStringLiteral("vantor-preview"), {path});
        QCOMPARE(r.exitCode, 2);
        // The whole of stderr is checked, unfiltered, so a warning from elsewhere with a raw byte
        // fails as well. Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or
        // not (above 0x7E); the cast to uchar reports them as 128 to 255.
        for (const char c : r.err)
            QVERIFY2(c == '\n' || (c >= 0x20 && c < 0x7F), qPrintable(QStringLiteral("byte %1").arg(int(uchar(c)))));
        const QStringList lines = QString::fromLatin1(r.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // For the folder row this shows that the break in the name did not start a second line.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("vantor-preview: ")), qPrintable(lines.first()));
        // Only the end is compared, since the message may quote the path with the temporary
        // directory in front.
        QVERIFY2(lines.first().endsWith(ending), qPrintable(lines.first()));
    }

    void scriptedRunsSettle_data()
    {
        QTest::addColumn<QStringList>("args");
        // Only this row passes --exit. In the others the screenshot, the report or the clipboard
        // output has to bring the run to its end.
        QTest::newRow("exit") << QStringList{QStringLiteral("--exit")};
        QTest::newRow("screenshot") << QStringList{QStringLiteral("--screenshot"), m_dir.filePath(QStringLiteral("series.png"))};
        QTest::newRow("info") << QStringList{QStringLiteral("--info")};
        QTest::newRow("timing") << QStringList{QStringLiteral("--timing")};
        QTest::newRow("clipboard") << QStringList{QStringLiteral("--keys"), QStringLiteral("Ctrl+C"), QStringLiteral("--print-clipboard")};
    }
    void scriptedRunsSettle()
    {
        // A two-commit series of 23 files. Rendering it starts the toolkit's
        // pooled threads, which idle on for half a minute: the host must not
        // wait for them, only for the viewer.
        QFETCH(QStringList, args);
        // Built on the first row and reused by the rest, since this slot runs once per row. The
        // repository is static too, so it outlives the row that made it.
        static QString series;
        if (series.isEmpty()) {
            static GitRepo repo;
            QVERIFY(repo.isValid());
            const QByteArray lines = patch::test::numberedLines(80, "line");
            for (int f = 1; f <= 23; ++f)
                repo.write(QStringLiteral("src/file%1.txt").arg(f), lines);
            repo.commitAll(QStringLiteral("Initial"));
            for (int f = 1; f <= 23; ++f) {
                QByteArray changed = lines;
                changed.replace(f <= 12 ? "40\n" : "10\n", "changed " + QByteArray::number(f) + '\n');
                repo.write(QStringLiteral("src/file%1.txt").arg(f), changed);
                // Committing in the middle of the loop puts files 1 to 12 in one mail and 13 to 23
                // in the other.
                if (f == 12)
                    repo.commitAll(QStringLiteral("First half"));
            }
            repo.commitAll(QStringLiteral("Second half"));
            // HEAD~2 leaves out the initial commit, so the series holds changes only.
            series = repo.writeScratch(QStringLiteral("series.patch"), repo.git({"format-patch", "--stdout", "HEAD~2"}));
        }
        const ProcessResult r = runProgram(QStringLiteral("vantor-preview"), args + QStringList{series});
        QCOMPARE(r.exitCode, 0);
        // Exit code 0 is not enough: a host that reports it gave up waiting must fail the test
        // too.
        QVERIFY2(!r.err.contains("did not settle"), r.err.constData());
    }

    void watchedTextFollowsTheKeys()
    {
        // Typed into the find bar, a word is counted in the rows; the host
        // reports what the count showed after each key, as it was painted.
        GitRepo repo;
        QVERIFY(repo.isValid());
        // Each file gains a "needle" line; every third one a line with two.
        const auto text = [](int f, bool changed) {
            QByteArray t = patch::test::numberedLines(60, "line");
            if (changed)
                t.replace("line " + QByteArray::number(10 + f) + '\n', "needle " + QByteArray::number(f) + '\n');
            // Files 3, 6 and 9 gain two more matches, one with a capital, so the count is right
            // only if the search ignores case.
            if (changed && f % 3 == 0)
                t.replace("line 50\n", "a needle and a Needle\n");
            return t;
        };
        // The unchanged pass has to be committed first, so that HEAD~1 is the plain state and the
        // patch carries the needles as added lines.
        for (const bool changed : {false, true}) {
            for (int f = 1; f <= 9; ++f)
                repo.write(QStringLiteral("f%1.txt").arg(f), text(f, changed));
            QVERIFY(repo.commitAll(changed ? QStringLiteral("Change") : QStringLiteral("Initial")));
        }
        const QByteArray patch = repo.git({"format-patch", "--stdout", "HEAD~1"});
        // The matches as the patch's own hunk lines hold them.
        int matches = 0;
        for (const QByteArray& line : patch.split('\n')) {
            // Keeps lines that begin like hunk content and drops file headers. The test for an
            // empty line must stay ahead of line[0], which needs a first character.
            if (line.startsWith("+++") || line.startsWith("---") || line.isEmpty() || !QByteArray(" +-").contains(line[0]))
                continue;
            matches += int(line.toLower().count("needle"));
        }
        // One match in each of nine files and two more in three of them, 15 in all. This checks
        // the fixture before the host is asked.
        QCOMPARE(matches, 9 + 3 * 2);
        const QString path = repo.writeScratch(QStringLiteral("needle.patch"), patch);
        // Three keys separated by spaces: open the find bar, type the word, step to the first
        // match. Each yields one watched line.
        const ProcessResult r = runProgram(QStringLiteral("vantor-preview"),
                                           {QStringLiteral("--timing"), QStringLiteral("--watch-text"), QStringLiteral("findCount"),
                                            QStringLiteral("--keys"), QStringLiteral("Ctrl+F text:needle F3"), path});
        QCOMPARE(r.exitCode, 0);
        QStringList watched;
        for (const QString& line : r.outLines())
            if (line.startsWith(QStringLiteral("Timing text findCount ")))
                watched << line;
        QCOMPARE(watched.size(), 3);
        // Opening the bar shows no count; the word's count, then the place
        // of the first match once F3 stepped to it.
        QVERIFY2(watched[0].startsWith(QStringLiteral("Timing text findCount first-ms -1 last-ms -1 changes 0")),
                 qPrintable(watched[0]));
        // Split at spaces, the line has the first time at index 4, the last at 6 and the number of
        // changes at 8, hence the size check ahead of the indexing. A first time of 0 or more
        // means that a count was painted.
        const QStringList typed = watched[1].split(QLatin1Char(' '));
        QVERIFY2(typed.size() > 8 && typed[4].toLongLong() >= 0 && typed[4].toLongLong() <= typed[6].toLongLong(),
                 qPrintable(watched[1]));
        // The expected number is the one counted from the patch, so the line must end in ": 15
        // matches in 9 files".
        QVERIFY2(watched[1].endsWith(QStringLiteral(": %1 matches in 9 files").arg(matches)), qPrintable(watched[1]));
        QVERIFY2(watched[2].endsWith(QStringLiteral(": 1 of %1 matches in 9 files").arg(matches)), qPrintable(watched[2]));
    }

    void screenshotWritesPicture()
    {
        const QString path = write(QStringLiteral("empty.diff"), QByteArray());
        const QString png = m_dir.filePath(QStringLiteral("shot.png"));
        // An empty patch is refused, yet the picture must still be written: exit code 1 and a
        // screenshot go together.
        const ProcessResult r = runProgram(QStringLiteral("vantor-preview"), {QStringLiteral("--screenshot"), png, path});
        QCOMPARE(r.exitCode, 1);
        QImage image(png);
        // A QImage is null when the file is missing or cannot be decoded, so this covers both.
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > 100 && image.height() > 100);
    }
};

QTEST_MAIN(TestHost)
#include "test_host.moc"
