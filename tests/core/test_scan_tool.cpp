// The quillmere-scan command: its output forms and exit codes.

#include "support/fixtures.h"

#include "scan/displaytext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace patch::test;
using patch::escapedText;

namespace {

// Runs the built command as a child process and checks what it prints and how it exits: 0 for a
// scan or help, 1 for a file without a diff, 2 for arguments or paths it cannot use. initTestCase
// comes first and leaves a one-commit patch in m_series, which the plain text and JSON tests read,
// while the other tests write the patches or prose they need. The helpers before the class judge
// JSON output: one finds bytes beyond printable ASCII, one turns escapes back into UTF-8, and one
// has Python read the document as a second opinion. firstUnsafeByte does the same job for text
// output meant for a terminal.
QString tool() { return QStringLiteral(QUILLMERE_BIN_DIR "/quillmere-scan"); }

ProcessResult runTool(const QStringList& arguments) { return runProcess(tool(), arguments); }

// The first byte of `json` that is no printable ASCII but a line feed, or -1.
qsizetype firstNonAscii(const QByteArray& json)
{
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        // The test holds whether char is signed or not: a byte of 0x80 or more is either negative,
        // so below 0x20, or above 0x7E. A raw tab or carriage return is reported too.
        if (c != '\n' && (c < 0x20 || c > 0x7E))
            return i;
    }
    return -1;
}

// `json` with its "\uXXXX" escapes of DEL and beyond written as UTF-8, as the
// toolkit writes them; the escapes of what lies below DEL stay.
QByteArray withEscapesUndone(const QByteArray& json)
{
    QString out;
    const QString text = QString::fromLatin1(json);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape takes six characters, so the last hex digit at i + 5 must still lie inside the
        // text.
        if (text[i] == QLatin1Char('\\') && i + 5 < text.size() && text[i + 1] == QLatin1Char('u')) {
            bool ok = false;
            const uint unit = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok && unit >= 0x7F) {
                out += QChar(static_cast<char16_t>(unit));
                // Five here and one from the loop step past the six characters of the escape.
                i += 5;
                continue;
            }
        }
        out += text[i];
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
            out += text[++i];  // an escaped backslash is no escape's start
    }
    return out.toUtf8();
}

// The strings `expression` picks from the JSON document `json` (as `d`),
// read by Python's own JSON reader and written back as UTF-8, one after the
// other, each ended by a NUL.
QStringList pythonStrings(const QByteArray& json, const char* expression)
{
    // The expression is pasted into the script as Python source, so it must be a list or other
    // iterable of strings. Decoding as ASCII makes Python fail on any byte beyond it, and encoding
    // to UTF-8 makes it fail on half a surrogate pair.
    const QString script = QStringLiteral(
        "import json, sys\n"
        "d = json.loads(sys.stdin.buffer.read().decode('ascii'))\n"
        "sys.stdout.buffer.write(b''.join(s.encode('utf-8') + b'\\0' for s in %1))\n")
                               .arg(QLatin1String(expression));
    const ProcessResult r = runProcess(QStringLiteral("python3"), {"-c", script}, QString(),
                                       QProcessEnvironment::systemEnvironment(), json);
    // A failure comes back as a list of one message, which makes the caller's check of size or
    // content fail instead of passing for an empty result.
    if (r.exitCode != 0)
        return {QStringLiteral("python3 failed: ") + QString::fromUtf8(r.err)};
    QStringList out;
    for (const QByteArray& piece : r.out.split('\0'))
        out << QString::fromUtf8(piece);
    // Each string ends in a NUL, so split leaves an empty piece after the last one: "a\0b\0" gives
    // a, b and an empty string. With no strings at all the lone empty piece goes and the list is
    // empty.
    out.removeLast();
    return out;
}

}  // namespace

// Qt Test calls the private slots in the order they are declared, with initTestCase before the
// rest. A slot ending in _data fills the table from which the slot of the same name is run once
// per row.
class TestScanTool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void usageErrors_data();
    void usageErrors();
    void help_data();
    void help();
    void textOutput();
    void jsonOutput();
    void jsonInToolkitForm();
    void failedScan();
    void hostileTextIsInert_data();
    void hostileTextIsInert();
    void nulInRowIsEscaped();

private:
    // Shared by several tests, which add scratch files to it but must not commit: jsonOutput asks
    // git for the message of HEAD and compares it with m_series.
    GitRepo m_repo;
    // Path of the mail for the second commit. It is set at the end of initTestCase, and Qt Test
    // runs no test if that fails.
    QString m_series;
};

void TestScanTool::initTestCase()
{
    QVERIFY(m_repo.isValid());
    QVERIFY(m_repo.write("a.txt", "one\ntwo\n"));
    QVERIFY(m_repo.commitAll("base"));
    // Against the base this takes out "two" and puts in "2" and "three", so a.txt counts 2 added
    // and 1 removed. With the one line of b.txt the totals are 3 and 1, the numbers that
    // textOutput and jsonOutput expect.
    QVERIFY(m_repo.write("a.txt", "one\n2\nthree\n"));
    QVERIFY(m_repo.write("dir with space/b.txt", "b\n"));
    // The accented subject makes git encode the mail's Subject header, so jsonOutput can check
    // that it is decoded again. The body has a line break and a dash beyond ASCII, both of which
    // must survive.
    QVERIFY(m_repo.commitAll(QStringLiteral("Caf\u00E9 change\n\nWhy, in two lines \u2014 the second\nlonger.")));
    bool ok = false;
    const QByteArray mail = m_repo.git({"format-patch", "--stdout", "-1", "HEAD"}, &ok);
    QVERIFY(ok);
    m_series = m_repo.scratch("one.patch");
    QVERIFY(writeFile(m_series, mail));
}

void TestScanTool::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("unknown option") << QStringList{"--frobnicate", "x.patch"};
    QTest::newRow("two patches") << QStringList{"a.patch", "b.patch"};
    QTest::newRow("missing file") << QStringList{"/nonexistent/x.patch"};
    QTest::newRow("missing file, json") << QStringList{"--json", "/nonexistent/x.patch"};
    // The root folder exists, so this is a different case from a missing path: there is something
    // at the path, but it is no file to read.
    QTest::newRow("a folder") << QStringList{"/"};
}

void TestScanTool::usageErrors()
{
    QFETCH(QStringList, arguments);
    const ProcessResult r = runTool(arguments);
    // Checked before the exit code, so that a command that could not be launched is reported as
    // that and not as a wrong code.
    QVERIFY(r.started);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(!r.err.isEmpty());
}

void TestScanTool::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("alone") << QStringList{"--help"};
    QTest::newRow("short") << QStringList{"-h"};
    // x.patch is not created here, and a missing patch would end in exit code 2. The expected 0
    // therefore means that help wins over the other arguments even when it comes last.
    QTest::newRow("with a patch") << QStringList{"--json", "x.patch", "--help"};
    QTest::newRow("with the rows options") << QStringList{"--rows", "0", "--help"};
}

void TestScanTool::help()
{
    QFETCH(QStringList, arguments);
    const ProcessResult r = runTool(arguments);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    const QString text = QString::fromUtf8(r.out);
    QVERIFY2(text.startsWith(QStringLiteral("usage: quillmere-scan")), qPrintable(text));
    // The line feed and two blanks before the name demand that each option starts its own line in
    // the help, so a mention in the middle of a sentence does not count.
    for (const char* option : {"--json", "--rows N", "--display MODE", "--expand-all", "--no-trim", "--help"})
        QVERIFY2(text.contains(QLatin1String("\n  ") + QLatin1String(option)), option);
    // After "--" it is a file name like any other.
    QCOMPARE(runTool({"--", "--help"}).exitCode, 2);
}

void TestScanTool::textOutput()
{
    const ProcessResult r = runTool({m_series});
    QCOMPARE(r.exitCode, 0);
    // Without trimmed() the final line feed would give a fourth, empty piece. The first line
    // starts with a letter and the last ends in text, so no tab between fields is lost.
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    // The fields are the status letter, lines added, lines removed, path and detail, parted by
    // tabs. A path with blanks, as in the next line, needs no quotes for that reason.
    QCOMPARE(lines[0], QByteArray("M\t2\t1\ta.txt\tModified"));
    QCOMPARE(lines[1], QByteArray("A\t1\t0\tdir with space/b.txt\t1 line"));
    // The sums of the two lines above: 2 + 1 added and 1 + 0 removed. The word "commits" stays
    // plural for one.
    QCOMPARE(lines[2], QByteArray("total\t3\t1\t2 files\t1 commits"));
}

void TestScanTool::jsonOutput()
{
    const ProcessResult r = runTool({"--json", m_series});
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(r.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The default of true makes a missing key fail here, where a plain toBool() would read it as
    // the expected false.
    QCOMPARE(root.value("failed").toBool(true), false);
    QCOMPARE(root.value("cancelled").toBool(true), false);
    QCOMPARE(root.value("patchSize").toInteger(), readFile(m_series).size());
    // A missing key reads as 0, so this checks both that the key is there and that it holds a
    // time.
    QVERIFY(root.value("modifiedMs").toInteger() > 0);
    const QJsonArray files = root.value("files").toArray();
    QCOMPARE(files.size(), 2);
    const QJsonObject a = files[0].toObject();
    QCOMPARE(a.value("displayPath").toString(), QStringLiteral("a.txt"));
    QCOMPARE(a.value("status").toString(), QStringLiteral("Modified"));
    QCOMPARE(a.value("letter").toString(), QStringLiteral("M"));
    QCOMPARE(a.value("detail").toString(), QStringLiteral("Modified"));
    QCOMPARE(a.value("hunks").toInt(), 1);
    QCOMPARE(a.value("added").toInt(), 2);
    QCOMPARE(a.value("commitIndex").toInt(), 0);
    // A plain modification has no rename or copy to measure, and the report says so with -1, not
    // with 0.
    QCOMPARE(a.value("similarity").toInt(), -1);
    // For these keys only their presence is checked, since some of them have no special value in a
    // simple change. Dropping or renaming one in the report breaks this list.
    for (const char* key : {"oldPath", "newPath", "binary", "lineEndingOnly", "whitespaceOnly", "truncated",
                            "parseFailed", "noTextChanges", "encoding", "oldMode", "newMode", "oldSubmoduleCommit",
                            "newSubmoduleCommit", "symlink", "sectionStart", "sectionEnd", "patchSize", "note",
                            "longestLine", "widestLine", "revision", "removed"})
        QVERIFY2(a.contains(QLatin1String(key)), key);
    // The rows of a file belong to the --rows output, and the plain report must leave them and the
    // digests out.
    QVERIFY(!a.contains("rows"));
    QVERIFY(!a.contains("hunkDigests"));
    const QJsonObject b = files[1].toObject();
    QCOMPARE(b.value("newMode").toString(), QStringLiteral("100644"));
    // The sections of neighbouring files in one commit meet without a gap: the second starts at
    // the byte where the first ends.
    QCOMPARE(b.value("sectionStart").toInteger(), a.value("sectionEnd").toInteger());

    const QJsonArray commits = root.value("commits").toArray();
    QCOMPARE(commits.size(), 1);
    const QJsonObject c = commits[0].toObject();
    QCOMPARE(c.value("cleanSubject").toString(), QStringLiteral("Caf\u00E9 change"));
    // "subject" keeps the prefix that format-patch adds, while "cleanSubject" above is without it.
    QVERIFY(c.value("subject").toString().startsWith(QLatin1String("[PATCH] ")));
    QCOMPARE(c.value("sha").toString().size(), 40);
    QCOMPARE(c.value("author").toString(), QStringLiteral("A U Thor <author@example.com>"));
    QVERIFY(!c.value("date").toString().isEmpty());
    // The indices point into the "files" array, the reverse of each file's "commitIndex".
    QCOMPARE(c.value("fileIndices").toArray(), (QJsonArray{0, 1}));
    QCOMPARE(c.value("added").toInt(), 3);
    QCOMPARE(c.value("removed").toInt(), 1);
    // The message as git itself keeps it.
    const QString body = QString::fromUtf8(m_repo.git({"log", "-1", "--format=%b"})).trimmed();
    QCOMPARE(c.value("message").toString(), body);
    // Guards the comparison above: had the body lost its line break, equal strings would say
    // nothing about messages of several lines.
    QVERIFY(body.contains(QLatin1Char('\n')));
    QCOMPARE(c.value("messageCut").toBool(), false);
    QCOMPARE(c.value("coverLetter").toBool(), false);
}

// The report is written as it goes; it must still be exactly what the
// toolkit's own writer makes of the same document: key order, indentation,
// escapes of quotes, backslashes and control characters, and UTF-8 for text
// beyond ASCII, including characters outside the basic plane.
void TestScanTool::jsonInToolkitForm()
{
    // A repository of its own, because the commits below would move the HEAD that jsonOutput
    // relies on in m_repo.
    GitRepo repo;
    QVERIFY(repo.isValid());
    // One plain name, then one each for quote and backslash, for tab, for another control
    // character, and for text beyond ASCII with an emoji that needs two UTF-16 units.
    const QStringList names{QStringLiteral("plain.txt"), QStringLiteral("quote\"and\\slash.txt"),
                            QStringLiteral("tab\there.txt"), QStringLiteral("ctl\u0001x.txt"),
                            QStringLiteral("caf\u00E9 \U0001F600.txt")};
    for (const QString& name : names)
        QVERIFY(repo.write(name, "one\n"));
    QVERIFY(repo.commitAll("base"));
    for (const QString& name : names)
        QVERIFY(repo.write(name, "two\n"));
    QVERIFY(repo.commitAll(QStringLiteral("Subject with \"quotes\" and \u00FC")));
    bool ok = false;
    const QByteArray mail = repo.git({"format-patch", "--stdout", "-1", "HEAD"}, &ok);
    QVERIFY(ok);
    const QString patchPath = repo.scratch("names.patch");
    QVERIFY(writeFile(patchPath, mail));

    const ProcessResult r = runTool({"--json", patchPath});
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The toolkit's form but for the escapes that keep it ASCII.
    QCOMPARE(firstNonAscii(r.out), -1);
    // The output is parsed and written again by Qt, so key order, indentation or an escape that
    // differs from Qt's form shows as a difference, even where the parsed values are equal.
    QCOMPARE(withEscapesUndone(r.out), doc.toJson(QJsonDocument::Indented));
    QStringList paths;
    for (const QJsonValue& f : doc.object().value("files").toArray())
        paths.append(f.toObject().value("displayPath").toString());
    QStringList expected = names;
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return a.toUtf8() < b.toUtf8();  // git orders paths by their bytes
    });
    QCOMPARE(paths, expected);

    // An outcome without files or commits: empty arrays in the same form.
    const QString prose = repo.scratch("prose.txt");
    QVERIFY(writeFile(prose, "no patch here\n"));
    const ProcessResult failed = runTool({"--json", prose});
    QCOMPARE(failed.out, QJsonDocument::fromJson(failed.out).toJson(QJsonDocument::Indented));
}

void TestScanTool::failedScan()
{
    const QString prose = m_repo.scratch("prose.txt");
    QVERIFY(writeFile(prose, "no patch here\n"));
    // A failed scan still writes a whole JSON document to standard output. The message appears in
    // it and, with a line feed, on standard error, where the text form has it as well.
    ProcessResult r = runTool({"--json", prose});
    QCOMPARE(r.exitCode, 1);
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(root.value("failed").toBool(), true);
    QCOMPARE(root.value("message").toString(), QStringLiteral("This file does not contain a unified diff"));
    QCOMPARE(r.err, QByteArray("This file does not contain a unified diff\n"));

    r = runTool({prose});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QByteArray("This file does not contain a unified diff\n"));
}

namespace {

// The first byte a terminal could take as a control, or the first
// character that reorders or hides text: anything below a blank but the
// separators, DEL, a C1 control, or what the viewer shows as a mark (a
// joiner inside an emoji sequence is none).
qsizetype firstUnsafeByte(const QByteArray& out, bool tabs)
{
    for (qsizetype i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        // Tabs are let through for the file listing, which uses them between fields. The output of
        // --rows is checked without that exception, so a tab inside a line must appear escaped
        // there.
        if ((c < 0x20 && c != '\n' && !(tabs && c == '\t')) || c == 0x7F)
            return i;
        // In UTF-8 the C1 controls U+0080 to U+009F are C2 followed by 80 to 9F. The pair C2 9B is
        // reported, while C2 A0, the no-break space, is not.
        if (c == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) < 0xA0)
            return i;
    }
    const QString text = QString::fromUtf8(out);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\t') && patch::markLength(text, i) > 0)
            return text.left(i).toUtf8().size();
    }
    return -1;
}

}  // namespace

void TestScanTool::hostileTextIsInert_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("escaped");  // what the listing shows of the name

    QTest::newRow("title sequence") << QStringLiteral("\x1b]0;PWNED\x07x") << QByteArray("a\x1b[2Jb\n")
                                    << QByteArray("\\033]0;PWNED\\ax");
    // Unescaped, this name would end its line early and start a second one that looks like the
    // totals. The test counts three lines to rule that out.
    QTest::newRow("a fake totals line") << QStringLiteral("x\ntotal\t9\t9\t9 files") << QByteArray("a\rb\n")
                                        << QByteArray("x\\ntotal\\t9\\t9\\t9 files");
    QTest::newRow("carriage return") << QStringLiteral("ok.txt\rM\t0\t0\tevil") << QByteArray("\tindented\n")
                                     << QByteArray("ok.txt\\rM\\t0\\t0\\tevil");
    // The literal is split after \x9B because a hex escape takes as many hex digits as follow, and
    // 31 would be read as part of it.
    QTest::newRow("right-to-left override") << QStringLiteral("\u202etxt.exe")
                                            << QByteArray("x\xE2\x80\xAEy\xC2\x9B" "31m\n")
                                            << QByteArray("\\u202etxt.exe");
    // The name holds a real backslash and an n. Doubling the backslash keeps it apart from a name
    // with a line feed, which would be listed as a\n.txt.
    QTest::newRow("backslash stays readable") << QStringLiteral("a\\n.txt") << QByteArray("\x7f\n")
                                              << QByteArray("a\\\\n.txt");
    QTest::newRow("line separator, a fake author line")
        << QStringLiteral("a\u2028Author: fake") << QByteArray("x\xE2\x80\xA8y\xE2\x80\xA9z\n")
        << QByteArray("a\\u2028Author: fake");
    // Characters beyond the basic plane are written with a capital U and eight digits, those
    // within it with a small u and four.
    QTest::newRow("tag characters") << QStringLiteral("t\U000E0041\U000E007F.txt")
                                    << QByteArray("\xF3\xA0\x81\x81\xE2\x81\xA0\xC2\xAD\n")
                                    << QByteArray("t\\U000e0041\\U000e007f.txt");
    QTest::newRow("joiner between ASCII letters") << QStringLiteral("a\u200Db.txt") << QByteArray("a\xE2\x80\x8C" "b\n")
                                                  << QByteArray("a\\u200db.txt");
    // The same joiner as in the row above, but between emoji, where it forms one picture. The
    // listing must show the name unchanged.
    QTest::newRow("a family emoji is no mark") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467.txt")
                                               << QByteArray("\xE2\x9D\xA4\xEF\xB8\x8F\n")
                                               << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467.txt").toUtf8();
}

// Text output of both modes over hostile paths and rows: nothing a terminal
// acts on, one line per file and one for the totals, one line per row. The
// JSON forms are ASCII and read back, by Python's reader too, to the very
// names and lines. Git writes the names quoted and, with core.quotePath
// off, as they are but for the controls.
void TestScanTool::hostileTextIsInert()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, escaped);

    GitRepo repo;
    QVERIFY(repo.isValid());
    QVERIFY(repo.write(name, "old\n"));
    QVERIFY(repo.write(QStringLiteral("plain.txt"), "one\n"));
    QVERIFY(repo.commitAll("base"));
    QVERIFY(repo.write(name, content + "second\n"));
    QVERIFY(repo.write(QStringLiteral("plain.txt"), "two\n"));
    QVERIFY(repo.commitAll("change"));
    // The content up to its first line feed, so carriage returns and other controls inside it stay
    // part of the line. It is compared later with the text of a row.
    const QString firstLine = QString::fromUtf8(content.left(content.indexOf('\n')));

    for (const char* quotePath : {"core.quotePath=true", "core.quotePath=false"}) {
        bool ok = false;
        const QByteArray diff = repo.git({"-c", quotePath, "diff", "HEAD~1", "HEAD"}, &ok);
        QVERIFY(ok);
        const QString patchPath = repo.scratch("hostile.patch");
        QVERIFY(writeFile(patchPath, diff));
        QCOMPARE(scanFile(patchPath).files.size(), 2);  // and in pieces alike

        const ProcessResult list = runTool({patchPath});
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(firstUnsafeByte(list.out, true), -1);
        const QList<QByteArray> lines = list.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        // The tabs on both sides make the escaped name match a whole field, not a part of some
        // longer one.
        QVERIFY2(list.out.contains("\t" + escaped + "\t"), list.out.constData());
        QVERIFY(lines[2].startsWith("total\t"));

        const ProcessResult scan = runTool({"--json", patchPath});
        QCOMPARE(firstNonAscii(scan.out), -1);
        const QStringList paths = pythonStrings(scan.out, "[f['displayPath'] for f in d['files']]");
        QCOMPARE(paths.size(), 2);
        // The message goes through escapedText, so that a failing test does not send the hostile
        // name raw to the terminal.
        QVERIFY2(paths.contains(name), qPrintable(escapedText(paths.join(u'|'))));
        // The hostile file sorts first or second; find it by its index.
        const QJsonArray files = QJsonDocument::fromJson(scan.out).object().value("files").toArray();
        QCOMPARE(files.size(), 2);
        const int index = files[0].toObject().value("displayPath").toString() == name ? 0 : 1;
        QCOMPARE(files[index].toObject().value("displayPath").toString(), name);

        const QString n = QString::number(index);
        const QList<QStringList> modes{{}, {"--display", "unified"}, {"--display", "split"}};
        for (const QStringList& mode : modes) {
            const ProcessResult rows = runTool(QStringList{"--rows", n} + mode + QStringList{patchPath});
            QCOMPARE(rows.exitCode, 0);
            QVERIFY2(firstUnsafeByte(rows.out, false) < 0, rows.out.constData());
            // One line per row: the JSON form of the same mode says how many.
            const ProcessResult json = runTool(QStringList{"--rows", n, "--json"} + mode + QStringList{patchPath});
            QCOMPARE(firstNonAscii(json.out), -1);
            const QJsonObject o = QJsonDocument::fromJson(json.out).object();
            // The text has one line at the top and one per row. Without --display the hunks are
            // listed apart from the rows and take a line each, so three rows and one hunk make 1 +
            // 3 + 1 = 5 lines.
            const qsizetype expected = 1 + o.value("rows").toArray().size()
                + (mode.isEmpty() ? o.value("hunks").toArray().size() : 0);
            QCOMPARE(rows.out.count('\n'), expected);
            if (mode.isEmpty()) {
                QCOMPARE(pythonStrings(json.out, "[d['path']]"), QStringList{name});
                // The row texts must hold the line exactly, without a leading plus sign and with
                // its control characters restored by the JSON reader.
                const QStringList texts = pythonStrings(json.out, "[r['text'] for r in d['rows']]");
                QVERIFY2(texts.contains(firstLine), qPrintable(escapedText(texts.join(u'|'))));
            }
        }
    }
}

// A NUL inside a row never comes from git; a hand-made patch carries one.
void TestScanTool::nulInRowIsEscaped()
{
    // QByteArrayLiteral takes the length from the literal, so the NULs inside it are kept. The
    // breaks before b and c stop these letters from being read as further hex digits.
    const QByteArray patch = QByteArrayLiteral("--- a/f\n+++ b/f\n@@ -1 +1 @@\n-a\x00" "b\n+a\x1b[0m\x00\x00" "c\n");
    const QString patchPath = m_repo.scratch("nul.patch");
    QVERIFY(writeFile(patchPath, patch));
    for (const QStringList& mode : QList<QStringList>{{}, {"--display", "unified"}, {"--display", "split"}}) {
        const ProcessResult rows = runTool(QStringList{"--rows", "0"} + mode + QStringList{patchPath});
        QCOMPARE(rows.exitCode, 0);
        QVERIFY2(firstUnsafeByte(rows.out, false) < 0, rows.out.constData());
        // A NUL is written as three octal digits, and the text after it must still be there:
        // output cut at the first NUL would lose the b.
        QVERIFY2(rows.out.contains("a\\000b"), rows.out.constData());
        QVERIFY2(rows.out.contains("a\\033[0m\\000\\000c"), rows.out.constData());
    }
}

// Starts the tests with a QCoreApplication, so no display is needed. The include after it brings
// in the meta-object code for the class, which is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestScanTool)
#include "test_scan_tool.moc"
