// Rows of real patches made by git and diff: every old-side row is the old
// file's line at its old line number, every new-side row the new file's line
// at its new line number, through renames, CRLF files, missing final
// newlines, byte-order marks and files that are not UTF-8.
#include "materialize/materializejob.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringDecoder>
#include <QTest>

#include "support/fixtures.h"

using namespace patch;
using namespace patch::test;

namespace {

// One fixture file on both sides of the change. The flags, not empty contents, decide whether a
// side exists: initTestCase() writes `before` unless `added` is set, then writes `after`, or
// removes the file when `deleted` is set.
struct Version {
    QByteArray before;  // empty with `added`
    QByteArray after;   // empty with `deleted`
    bool added = false;
    bool deleted = false;
};

// Puts the numbers 1 to count in place of %d and joins the results: numbered("row %d\n", 2) gives
// "row 1\nrow 2\n". This is a plain byte replacement, not printf formatting, so bytes such as \xe9
// pass through unchanged.
QByteArray numbered(const char* pattern, int count)
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += QByteArray(pattern).replace("%d", QByteArray::number(i));
    return out;
}

// Old and new contents of every file of the fixture, by path.
QMap<QString, Version> fixtureFiles()
{
    QMap<QString, Version> files;
    QByteArray plainAfter = numbered("line %d\n", 60);
    plainAfter.replace("line 5\n", "line five\n");
    plainAfter.replace("line 30\n", "the thirtieth line\n");
    plainAfter.replace("line 40\nline 41\nline 42\n", "");
    plainAfter.replace("line 50\n", "line 50\ninserted a\ninserted b\n");
    plainAfter += "appended\n";
    files["plain.txt"] = {numbered("line %d\n", 60), plainAfter};

    QByteArray crlfAfter = numbered("row %d\r\n", 20);
    crlfAfter.replace("row 3\r\n", "row 3 changed\r\n");
    // Row 10 loses only its carriage return and row 15 gains a second one. linesOf() strips up to
    // two, so row 10 has the same expected text on both sides although its bytes differ.
    crlfAfter.replace("row 10\r\n", "row 10\n");
    crlfAfter.replace("row 15\r\n", "row fifteen\r\r\n");
    files["crlf.txt"] = {numbered("row %d\r\n", 20), crlfAfter};

    files["nofinal.txt"] = {"a\nb\nc\nd\ne", "a\nB\nc\nd\nE"};
    // Only the final newline differs, so both rows for "y" have the same text and the
    // noNewlineAtEnd mark alone tells them apart: verifySide() demands it on the old one,
    // verifyRows() rejects it on the new one.
    files["tail.txt"] = {"x\ny", "x\ny\n"};
    files["latin1.txt"] = {numbered("caf\xe9 %d\n", 10), numbered("caf\xe9 %d\n", 10).replace("caf\xe9 4", "th\xe9 4")};
    files["gb.txt"] = {numbered("\xd6\xd0\xce\xc4 %d\n", 8),
                       numbered("\xd6\xd0\xce\xc4 %d\n", 8).replace("\xd6\xd0\xce\xc4 2", "\xd3\xa2\xce\xc4 2")};
    // The literal is split because f is a hex digit: written in one piece, \xbf would run on into
    // "first".
    files["bom.txt"] = {"first\nsecond\nthird\n", "\xef\xbb\xbf" "first\nsecond\nthird\n"};
    files["gone.txt"] = {numbered("gone %d\n", 5), QByteArray(), false, true};
    files["fresh.txt"] = {QByteArray(), "new 1\nnew 2\n\tnew 3\n", true, false};
    files["ws.txt"] = {"a b\nc\nd\n", "a  b\nc \nd\n"};
    files["utf8.txt"] = {"\xe4\xb8\xad\xe6\x96\x87 caf\xc3\xa9\n", "\xe4\xb8\xad\xe6\x96\x87 cafe\n"};
    // A paragraph of 3,000 characters and a minified line of 1,400 tokens,
    // one word changed in each.
    QByteArray paragraph;
    for (int i = 0; paragraph.size() < 3000; ++i)
        paragraph += "lorem" + QByteArray::number(i % 41) + " ipsum, ";
    QByteArray minified;
    for (int i = 0; i < 160; ++i)
        minified += "var a" + QByteArray::number(i) + "=f(" + QByteArray::number(i * 7) + ");";
    QByteArray longAfter = paragraph;
    // Seven bytes replace seven, so the length stays the same. Offset 2400 falls inside a word:
    // "lorem39 ipsum, lorem40" becomes "lorem39 ipchangedrem40".
    longAfter.replace(2400, 7, "changed");
    // f(630) comes from i = 90 and, with its parentheses, occurs once, so a single number differs
    // in the minified line.
    files["long.txt"] = {paragraph + "\n" + minified + "\n",
                         longAfter + "\n" + QByteArray(minified).replace("f(630)", "f(12345)") + "\n"};
    return files;
}

// Names the decoder for the expected text. The end of the path decides, so a folder in front makes
// no difference. A new fixture file in another encoding needs a branch here and in
// expectedEncoding(), or its lines are expected as UTF-8.
QString decoderName(const QString& path)
{
    if (path.endsWith(QLatin1String("latin1.txt")))
        return QStringLiteral("windows-1252");
    if (path.endsWith(QLatin1String("gb.txt")))
        return QStringLiteral("GB18030");
    return QStringLiteral("UTF-8");
}

// The name the job has to report for the file, which can differ from the decoder's: latin1.txt is
// decoded here as windows-1252 but reported as CP_ACP.
QString expectedEncoding(const QString& path)
{
    if (path.endsWith(QLatin1String("latin1.txt")))
        return QStringLiteral("CP_ACP");
    if (path.endsWith(QLatin1String("gb.txt")))
        return QStringLiteral("GB18030");
    return QStringLiteral("UTF-8");
}

// A file's lines as a viewer row shows them: without the line feed and up
// to two carriage returns, decoded, a byte-order mark kept.
struct Lines {
    QStringList text;
    // Stays true for empty content, so an absent side asks for no missing-newline mark.
    bool finalNewline = true;
};

Lines linesOf(const QByteArray& content, const QString& path)
{
    Lines out;
    // split() on an empty array gives one empty piece, which would count as a line; an added or
    // deleted file must have none on its absent side.
    if (content.isEmpty())
        return out;
    QList<QByteArray> raw = content.split('\n');
    out.finalNewline = content.endsWith('\n');
    // The piece after the last line feed is not a line: "x\ny\n" splits into "x", "y" and "",
    // while "x\ny" gives just the two lines.
    if (out.finalNewline)
        raw.removeLast();
    const QByteArray codec = decoderName(path).toLatin1();
    for (QByteArray line : raw) {
        for (int i = 0; i < 2 && line.endsWith('\r'); ++i)
            line.chop(1);
        // Without ConvertInitialBom the decoder would drop a leading byte-order mark, and the
        // first new line of bom.txt would no longer differ from the old one.
        QStringDecoder decoder(codec.constData(),
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        out.text << QString(decoder(line));
    }
    return out;
}

// The path of a patch side without the folder the peer put it in.
QString fixturePath(const QString& path)
{
    // Both prefixes have four characters, which is what mid(4) cuts. The slash belongs to the
    // prefix, so new-name.c keeps its name, and paths from git's patches pass through as they are.
    for (const char* prefix : {"old/", "new/"})
        if (path.startsWith(QLatin1String(prefix)))
            return path.mid(4);
    return path;
}

// Checks a row against one side of the file; line numbers count from 1. The range check comes
// first because the index below it relies on it. A failed check returns from this helper only, so
// the caller has to ask QTest::currentTestFailed().
void verifySide(const DiffRow& row, std::int32_t line, const Lines& side, const char* what)
{
    QVERIFY2(line >= 1 && line <= side.text.size(), qPrintable(QStringLiteral("%1 line %2").arg(what).arg(line)));
    QCOMPARE(row.text, side.text[line - 1]);
    const bool last = line == side.text.size();
    if (last && !side.finalNewline)
        QVERIFY2(row.noNewlineAtEnd, what);
}

// Checks context rows against both versions, removed rows against the old one and added rows
// against the new one. An empty list fails, since the loop would otherwise pass without checking
// anything.
void verifyRows(const QList<DiffRow>& rows, const Lines& before, const Lines& after)
{
    QVERIFY(!rows.isEmpty());
    for (const DiffRow& row : rows) {
        if (row.kind != DiffRowKind::Added)
            verifySide(row, row.oldLine, before, "old");
        if (row.kind != DiffRowKind::Removed)
            verifySide(row, row.newLine, after, "new");
        if (QTest::currentTestFailed())
            return;
        // The reverse of the check in verifySide(): a marked row must be the last line of a side
        // that lacks its final newline. Without this, a job that marked each row would pass.
        if (row.noNewlineAtEnd) {
            const bool oldEnd = row.kind != DiffRowKind::Added && !before.finalNewline
                && row.oldLine == before.text.size();
            const bool newEnd = row.kind != DiffRowKind::Removed && !after.finalNewline
                && row.newLine == after.text.size();
            QVERIFY2(oldEnd || newEnd, qPrintable(row.text));
        }
    }
}

// The rows quillmere-scan --rows N --json prints.
FileRows rowsFromJson(const QByteArray& json)
{
    FileRows rows;
    const QJsonArray list = QJsonDocument::fromJson(json).object().value(QLatin1String("rows")).toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        DiffRow row;
        const QString kind = o.value(QLatin1String("kind")).toString();
        // A kind other than "+" or "-" is taken as context, so verifyRows() then holds the row
        // against both versions.
        row.kind = kind == QLatin1String("+")   ? DiffRowKind::Added
            : kind == QLatin1String("-")        ? DiffRowKind::Removed
                                                : DiffRowKind::Context;
        row.oldLine = o.value(QLatin1String("old")).toInt();
        row.newLine = o.value(QLatin1String("new")).toInt();
        row.text = o.value(QLatin1String("text")).toString();
        row.noNewlineAtEnd = o.value(QLatin1String("noNewline")).toBool();
        rows.rows.append(row);
        QList<InlineSpan> spans;
        // A span is a pair of start and end offsets into the row's text, the end not included;
        // longLinesMarkWhatGitMarks() cuts its words by the same reading.
        for (const QJsonValue& s : o.value(QLatin1String("spans")).toArray())
            spans.append({s.toArray().at(0).toInt(), s.toArray().at(1).toInt()});
        // Spans are stored by row index, so the row has to be appended first.
        rows.setSpans(rows.rows.size() - 1, spans);
    }
    return rows;
}

}  // namespace

// The tests share one repository of two commits, made once in initTestCase(); m_files holds the
// contents they compare with. Each test asks makePatch() for its own patch, so none depends on
// another having run.
class TestMaterializeRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rowsEqualTheFiles_data();
    void rowsEqualTheFiles();
    void toolPrintsTheSameRows();
    void longLinesMarkWhatGitMarks();

private:
    QString makePatch(const QString& kind);

    GitRepo m_repo;
    QMap<QString, Version> m_files;
};

// Commits the old versions, then the new ones, so that HEAD~1 to HEAD is the change the tests look
// at. Files marked `added` are left out of the first commit, which makes them new in the second.
void TestMaterializeRoundTrip::initTestCase()
{
    QVERIFY(m_repo.isValid());
    m_files = fixtureFiles();
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (!it->added)
            QVERIFY(m_repo.write(it.key() == QLatin1String("new-name.c") ? QStringLiteral("old-name.c") : it.key(),
                                 it->before));
    }
    QByteArray code;
    for (int i = 1; i <= 30; ++i)
        code += "int function_" + QByteArray::number(i) + "(int x) { return x * " + QByteArray::number(i) + "; }\n";
    QVERIFY(m_repo.write(QStringLiteral("old-name.c"), code));
    QVERIFY(m_repo.commitAll(QStringLiteral("first")));

    bool ok = false;
    m_repo.git({QStringLiteral("mv"), QStringLiteral("old-name.c"), QStringLiteral("new-name.c")}, &ok);
    QVERIFY(ok);
    QByteArray renamed = code;
    // The semicolon limits the edit to function_12. With 29 of 30 lines unchanged, git's -M still
    // pairs the two names as a rename.
    renamed.replace("return x * 12;", "return x * 12 + 1;");
    QVERIFY(m_repo.write(QStringLiteral("new-name.c"), renamed));
    // Stored under both names, so a lookup by either path finds the contents of both sides.
    m_files["new-name.c"] = {code, renamed};
    m_files["old-name.c"] = {code, renamed};
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        // The rename is already in place. Writing the old-name.c entry here would bring the old
        // file back, and git would no longer see a rename.
        if (it.key().endsWith(QLatin1String("-name.c")))
            continue;
        if (it->deleted)
            QVERIFY(QFile::remove(m_repo.file(it.key())));
        else
            QVERIFY(m_repo.write(it.key(), it->after));
    }
    // The body puts ordinary text ahead of the diffs in the format-patch output.
    QVERIFY(m_repo.commitAll(QStringLiteral("second\n\nWith a body.")));
}

// Writes the patch of the given kind to a scratch file and returns its path, or an empty string if
// the tool or the writing failed. What follows "git-diff " is handed to git as a single argument:
// "git-diff -U25" adds -U25.
QString TestMaterializeRoundTrip::makePatch(const QString& kind)
{
    const QString path = m_repo.scratch(kind + QStringLiteral(".patch"));
    QByteArray bytes;
    bool ok = false;
    if (kind == QLatin1String("format-patch")) {
        bytes = m_repo.git({QStringLiteral("format-patch"), QStringLiteral("-1"), QStringLiteral("-M"),
                            QStringLiteral("--stdout")},
                           &ok);
    } else if (kind == QLatin1String("diff-ruN")) {
        // Plain unified diffs of the two trees, as GNU diff writes them.
        const QString oldDir = m_repo.scratch(QStringLiteral("trees/old"));
        const QString newDir = m_repo.scratch(QStringLiteral("trees/new"));
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            // A plain diff knows no renames and would show this one as a file removed and a file
            // added, so the pair is left out; the table therefore expects 12 files here instead of
            // 13.
            if (it.key() == QLatin1String("new-name.c") || it.key() == QLatin1String("old-name.c"))
                continue;
            if (!it->added)
                writeFile(oldDir + QLatin1Char('/') + it.key(), it->before);
            if (!it->deleted)
                writeFile(newDir + QLatin1Char('/') + it.key(), it->after);
        }
        // Run from the folder above both trees, so the patch names its files old/... and new/...,
        // the prefixes fixturePath() removes. -N shows a file that exists in one tree only against
        // an empty one.
        const ProcessResult r = runProcess(QStringLiteral("diff"),
                                           {QStringLiteral("-ruN"), QStringLiteral("old"), QStringLiteral("new")},
                                           m_repo.scratch(QStringLiteral("trees")));
        // diff exits with 1 when it found differences; 0 means none and 2 means trouble, and
        // neither gives a usable patch here.
        ok = r.started && r.exitCode == 1;
        bytes = r.out;
    } else {
        QStringList args{QStringLiteral("diff"), QStringLiteral("-M")};
        if (kind != QLatin1String("git-diff"))
            args << kind.mid(int(strlen("git-diff ")));
        args << QStringLiteral("HEAD~1") << QStringLiteral("HEAD");
        bytes = m_repo.git(args, &ok);
    }
    if (!ok || !writeFile(path, bytes))
        return QString();
    return path;
}

void TestMaterializeRoundTrip::rowsEqualTheFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expectedFiles");
    // Thirteen is the twelve entries of fixtureFiles() plus the rename, which counts as one file.
    QTest::newRow("git diff") << "git-diff" << 13;
    QTest::newRow("git diff, no context") << "git-diff -U0" << 13;
    QTest::newRow("git diff, wide context") << "git-diff -U25" << 13;
    QTest::newRow("mailed commit") << "format-patch" << 13;
    QTest::newRow("GNU diff of two trees") << "diff-ruN" << 12;
}

void TestMaterializeRoundTrip::rowsEqualTheFiles()
{
    QFETCH(QString, kind);
    QFETCH(int, expectedFiles);
    const QString patchPath = makePatch(kind);
    QVERIFY(!patchPath.isEmpty());
    const ScanOutcome outcome = scanFile(patchPath);
    QVERIFY2(!outcome.failed, qPrintable(outcome.message));
    int checked = 0;
    for (int i = 0; i < outcome.files.size(); ++i) {
        const DiffFile& scanned = outcome.files[i];
        if (!scanned.needsMaterializing())
            continue;
        const std::shared_ptr<FileRows> file = runMaterialize(makeMaterializeJob(patchPath, outcome, i, 0), nullptr);
        const QString oldPath = fixturePath(scanned.oldPath());
        const QString newPath = fixturePath(scanned.newPath());
        // Where the new side has no path, the old path identifies the file.
        const QString path = newPath.isEmpty() ? oldPath : newPath;
        QVERIFY2(file->note.isEmpty(), qPrintable(path + QStringLiteral(": ") + file->note));
        QVERIFY(!file->parseFailed);
        QCOMPARE(file->encoding, expectedEncoding(path));
        // value() returns a copy, which the const reference keeps alive to the end of the loop
        // body.
        const Version& version = m_files.value(path);
        // A plain diff shows an added file against an empty one.
        verifyRows(file->rows, linesOf(version.before, path), linesOf(version.after, path));
        // The failure is already recorded by the helper; this only adds which file it was in.
        if (QTest::currentTestFailed())
            qWarning("in %s", qPrintable(path));
        // Checked for each file, so tail.txt, which differs only in its final newline, and
        // bom.txt, only in its byte-order mark, must not count as whitespace changes.
        QCOMPARE(file->whitespaceOnly, path == QLatin1String("ws.txt"));
        ++checked;
    }
    // Files that need no materializing are skipped above, so without this count a scan that lost
    // files would still pass.
    QCOMPARE(checked, expectedFiles);
}

// Runs the command-line tool once per file and holds its JSON against both the file contents and
// the rows of a job run in this process. The index passed to the tool is the file's position in
// this process's scan, so both have to list the files in the same order.
void TestMaterializeRoundTrip::toolPrintsTheSameRows()
{
    const QString patchPath = makePatch(QStringLiteral("git-diff"));
    const ScanOutcome outcome = scanFile(patchPath);
    QVERIFY(!outcome.failed);
    const QString tool = QStringLiteral(QUILLMERE_BIN_DIR "/quillmere-scan");
    for (int i = 0; i < outcome.files.size(); ++i) {
        const DiffFile& scanned = outcome.files[i];
        const ProcessResult r =
            runProcess(tool, {QStringLiteral("--rows"), QString::number(i), QStringLiteral("--json"), patchPath});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o.value(QLatin1String("index")).toInt(), i);
        QCOMPARE(o.value(QLatin1String("hunks")).toArray().size(), scanned.hunkDigests().size());
        const QString path = scanned.newPath().isEmpty() ? scanned.oldPath() : scanned.newPath();
        const Version& version = m_files.value(path);
        const FileRows printed = rowsFromJson(r.out);
        verifyRows(printed.rows, linesOf(version.before, path), linesOf(version.after, path));
        if (QTest::currentTestFailed())
            qWarning("in %s", qPrintable(path));
        // The same spans as the job's own rows.
        const std::shared_ptr<FileRows> file = runMaterialize(makeMaterializeJob(patchPath, outcome, i, 0), nullptr);
        // Equal sizes first, so the loop can use one index for both lists.
        QCOMPARE(printed.rows.size(), file->rows.size());
        for (qsizetype r2 = 0; r2 < printed.rows.size(); ++r2)
            QCOMPARE(printed.spansOf(r2).toList(), file->spansOf(r2).toList());
    }
}

void TestMaterializeRoundTrip::longLinesMarkWhatGitMarks()
{
    // The highlights of the long lines are the words git's word diff
    // marks, cut as the inline comparison cuts words.
    bool ok = false;
    // Porcelain output puts each run of removed or added words on a line of its own, starting with
    // - or +. The regex takes a run of letters, digits and underscores as a word, and any other
    // character that is not a space as a word by itself.
    const QByteArray words = m_repo.git({QStringLiteral("diff"), QStringLiteral("--word-diff=porcelain"),
                                         QStringLiteral("--word-diff-regex=[A-Za-z0-9_]+|[^[:space:]]"),
                                         QStringLiteral("HEAD~1"), QStringLiteral("HEAD"), QStringLiteral("--"),
                                         QStringLiteral("long.txt")},
                                        &ok);
    QVERIFY(ok);
    QStringList gitRemoved, gitAdded;
    for (const QByteArray& line : words.split('\n')) {
        // The file header lines --- and +++ start with the same characters and must not be taken
        // for words.
        if (line.startsWith("-") && !line.startsWith("---"))
            gitRemoved << QString::fromUtf8(line.mid(1));
        else if (line.startsWith("+") && !line.startsWith("+++"))
            gitAdded << QString::fromUtf8(line.mid(1));
    }
    // One removed run for each of the two long lines, 630 in the minified one. It also keeps the
    // comparisons below from passing on empty lists.
    QCOMPARE(gitRemoved.size(), 2);

    const QString patchPath = makePatch(QStringLiteral("git-diff"));
    const ScanOutcome outcome = scanFile(patchPath);
    QVERIFY(!outcome.failed);
    int index = -1;
    for (int i = 0; i < outcome.files.size(); ++i)
        if (outcome.files[i].newPath() == QLatin1String("long.txt"))
            index = i;
    QVERIFY(index >= 0);
    const std::shared_ptr<FileRows> file = runMaterialize(makeMaterializeJob(patchPath, outcome, index, 0), nullptr);
    QStringList removed, added;
    for (qsizetype r = 0; r < file->rows.size(); ++r) {
        const DiffRow& row = file->rows[r];
        // Rows that are not removed go to `added`, so a highlight on a context row would show up
        // there as a word git did not mark.
        for (const auto& [start, end] : file->spansOf(r))
            (row.kind == DiffRowKind::Removed ? removed : added) << row.text.mid(start, end - start);
    }
    QCOMPARE(removed, gitRemoved);
    QCOMPARE(added, gitAdded);
}

QTEST_GUILESS_MAIN(TestMaterializeRoundTrip)
#include "test_materializeroundtrip.moc"
