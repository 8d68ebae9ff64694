// The totals over an outcome's files: which entries count as changed files
// and the lines they add up to, checked on patches made by git and diff
// against what git itself counts, and in quillmere-scan's total line.

#include "document/pathtree.h"
#include "document/totals.h"
#include "support/fixtures.h"
#include "support/treefixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace patch;
using namespace patch::test;

// QTest::addColumn and QFETCH carry the type through QVariant, which needs it declared as a
// metatype. The macro has to stand at global scope.
Q_DECLARE_METATYPE(patch::FileStatus)

namespace {

QString tool() { return QStringLiteral(QUILLMERE_BIN_DIR "/quillmere-scan"); }

// What a patch holds as the tools themselves count it.
struct Expected {
    // Files that git apply --numstat or diff reports as changed. It stays below entries when the
    // patch has "Only in" lines.
    int changed = 0;
    qint64 added = 0;
    qint64 removed = 0;
    int entries = 0;  // listed, "Only in" lines too
    int commits = 0;
};

}  // namespace

// The unnamed namespace is closed and opened again around this line, because the macro specialises
// a Qt template at global scope and needs Expected to be complete.
Q_DECLARE_METATYPE(Expected)

namespace {

// Takes one row as one changed file. Entries start out equal to the changed files and commits stay
// 0; realPatches_data corrects both where a patch has more. Empty output gives zeros, so the
// callers check the count they expect.
Expected fromNumstat(const QByteArray& numstat)
{
    Expected e;
    for (const NumstatRow& row : parseNumstat(numstat)) {
        ++e.changed;
        e.added += row.added;
        e.removed += row.removed;
    }
    e.entries = e.changed;
    return e;
}

// The last line of quillmere-scan's listing of `path`.
QByteArray toolTotalLine(const QString& path)
{
    const ProcessResult r = runProcess(tool(), {path});
    // The failure is returned as text, so the comparison with totalLine fails and shows what the
    // tool wrote to its error output.
    if (!r.started || r.exitCode != 0)
        return QByteArray("quillmere-scan failed: ") + r.err;
    // Trimmed first, as the final newline would otherwise make the last piece of the split empty.
    return r.out.trimmed().split('\n').last();
}

// The files column takes entries, not changed: the diff -ru patch, with 1 changed file and 3 "Only
// in" lines, must read "4 files".
QByteArray totalLine(const Expected& e)
{
    return QStringLiteral("total\t%1\t%2\t%3 files\t%4 commits")
        .arg(e.added)
        .arg(e.removed)
        .arg(e.entries)
        .arg(e.commits)
        .toUtf8();
}

}  // namespace

// Qt Test runs initTestCase first, and realPatches_data builds its patches from the repository
// made there. The other tests make their own data and do not use it.
class TestTotals : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void countsAsChanged_data();
    void countsAsChanged();
    void realPatches_data();
    void realPatches();
    void changedShown_data();
    void changedShown();

private:
    GitRepo m_repo;
    // Hash of the first commit, where both the single diff and the mail series start.
    QString m_base;
};

void TestTotals::initTestCase()
{
    QVERIFY(m_repo.isValid());
    QVERIFY(m_repo.write("src/a.c", numberedLines(30, "a")));
    QVERIFY(m_repo.write("src/gone.c", numberedLines(12, "gone")));
    QVERIFY(m_repo.write("src/moved.c", numberedLines(40, "moved")));
    QVERIFY(m_repo.write("tool.sh", "echo hi\n"));
    // The length is given because the content starts with a zero byte, which would end a plain C
    // string.
    QVERIFY(m_repo.write("blob.bin", QByteArray("\x00\x01\x02", 3)));
    QVERIFY(m_repo.commitAll("base"));
    // Has to be read before the later commits, while HEAD is still the base.
    m_base = QString::fromUtf8(m_repo.git({"rev-parse", "HEAD"}).trimmed());

    QByteArray a = numberedLines(30, "a");
    // The space before and the newline after the number keep the pattern from matching inside
    // lines such as "a 17".
    a.replace("a 7\n", "seven\n");
    QVERIFY(m_repo.write("src/a.c", a));
    bool ok = false;
    m_repo.git({"rm", "-q", "src/gone.c"}, &ok);
    QVERIFY(ok);
    // The same bytes under a new path, with the old file removed below, so git's rename detection
    // reports one file and not a deletion and an addition.
    QVERIFY(m_repo.write("lib/moved.c", numberedLines(40, "moved")));
    QVERIFY(QFile::remove(m_repo.file("src/moved.c")));
    // Adds just the owner's execute bit to the present permissions, which gives a mode change
    // without hunks.
    QVERIFY(QFile::setPermissions(m_repo.file("tool.sh"), QFile::permissions(m_repo.file("tool.sh"))
                                                              | QFileDevice::ExeOwner));
    QVERIFY(m_repo.write("blob.bin", QByteArray("\x00\x05", 2)));
    QVERIFY(m_repo.write("docs/new.md", "new\nfile\n"));
    QVERIFY(m_repo.commitAll("Change the sources\n\nWith a body."));
    // Built on the edited text, so this commit adds one line and leaves the earlier replacement
    // alone.
    QVERIFY(m_repo.write("src/a.c", a + "more\n"));
    QVERIFY(m_repo.commitAll("Add a line"));
    // Changes a file added after the base. The single diff shows it as 2 added lines, while the
    // series adds 3 and removes 1, so the two patches have different totals.
    QVERIFY(m_repo.write("docs/new.md", "new\ndoc\n"));
    QVERIFY(m_repo.commitAll("Reword the doc"));
}

void TestTotals::countsAsChanged_data()
{
    QTest::addColumn<FileStatus>("status");
    QTest::addColumn<int>("hunks");
    QTest::addColumn<bool>("counts");

    QTest::newRow("modified") << FileStatus::Modified << 2 << true;
    QTest::newRow("mode change only") << FileStatus::Modified << 0 << true;
    QTest::newRow("added") << FileStatus::Added << 1 << true;
    QTest::newRow("deleted") << FileStatus::Deleted << 1 << true;
    QTest::newRow("pure rename") << FileStatus::Renamed << 0 << true;
    QTest::newRow("copy") << FileStatus::Copied << 0 << true;
    QTest::newRow("refused section") << FileStatus::Unsupported << 0 << true;
    // For Unknown the hunks decide: this row has one and counts, the next has none and does not.
    QTest::newRow("paths never known, with hunks") << FileStatus::Unknown << 1 << true;
    QTest::newRow("no paths, no hunks") << FileStatus::Unknown << 0 << false;
}

void TestTotals::countsAsChanged()
{
    QFETCH(FileStatus, status);
    QFETCH(int, hunks);
    QFETCH(bool, counts);
    DiffFile f = changedFile(QStringLiteral("src/a.c"), status, 3, 1);
    // Set after the helper has made the file, so the row's hunk count holds whatever the helper
    // chose.
    f.hunkCount = hunks;
    // The qualifier is needed: inside this class the plain name finds the test slot, which hides
    // the free function.
    QCOMPARE(patch::countsAsChanged(f), counts);

    // Beside an "Only in" entry, which is listed and never counted.
    ScanOutcome o;
    o.files = {f, onlyInEntry(QStringLiteral("Only in b/src: extra.c"))};
    QVERIFY(!patch::countsAsChanged(o.files.at(1)));
    const FileTotals t = totalsOf(o);
    QCOMPARE(t.changed, counts ? 1 : 0);
    // The lines are added up even for a file that does not count: in the last row changed is 0,
    // yet 3 and 1 are still expected.
    QCOMPARE(t.added, qint64(3));
    QCOMPARE(t.removed, qint64(1));
}

// Each patch against git's own count: `git apply --numstat` of the same
// bytes (of each mail of a series), and the entries and commits as listed.
void TestTotals::realPatches_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Expected>("expected");
    bool ok = false;

    // With -M the moved file is one entry, and --binary writes the change of blob.bin as data in
    // the patch.
    const QByteArray diff = m_repo.git({"diff", "-M", "--binary", m_base, "HEAD"}, &ok);
    QVERIFY(ok);
    QString path = m_repo.scratch("git.patch");
    QVERIFY(writeFile(path, diff));
    Expected git = fromNumstat(runProcess("git", {"apply", "--numstat", path}, m_repo.path()).out);
    // The edited, deleted, moved, mode-changed, binary and new files. The check also stops a
    // failed git apply from passing off zeros as the expectation.
    QCOMPARE(git.changed, 6);
    QTest::newRow("git diff") << path << git;

    const QString letters = m_repo.scratch("series");
    m_repo.git({"format-patch", "-q", "--cover-letter", "-o", letters, m_base}, &ok);
    QVERIFY(ok);
    QByteArray mbox;
    Expected series;
    // Sorted by name, which is the order of the numbers format-patch puts in front, with the cover
    // letter first.
    const QStringList mails = QDir(letters).entryList({"*.patch"}, QDir::Files, QDir::Name);
    // The cover letter and the three commits after the base.
    QCOMPARE(mails.size(), 4);
    for (const QString& mail : mails) {
        const QString one = letters + QLatin1Char('/') + mail;
        mbox += readFile(one);
        // Counted mail by mail, so a file that two commits touch counts twice. The cover letter
        // holds no diff and adds nothing.
        const Expected e = fromNumstat(runProcess("git", {"apply", "--numstat", one}, m_repo.path()).out);
        series.changed += e.changed;
        series.added += e.added;
        series.removed += e.removed;
    }
    series.entries = series.changed;
    // The cover letter is included, so 4 commits are expected for 3 mails with changes.
    series.commits = mails.size();
    // 6 files in the first commit and 1 in each of the two after it.
    QCOMPARE(series.changed, 8);
    path = m_repo.scratch("series.mbox");
    QVERIFY(writeFile(path, mbox));
    QTest::newRow("series with a cover letter") << path << series;

    // Two trees compared by diff -ru: the files only on one side are listed
    // as "Only in" lines, which git apply passes over.
    const QString left = m_repo.scratch("left");
    const QString right = m_repo.scratch("right");
    QVERIFY(writeFile(left + "/src/a.c", numberedLines(20, "a")));
    QByteArray changed = numberedLines(20, "a");
    changed.replace("a 3\n", "three\n").append("last\n");
    QVERIFY(writeFile(right + "/src/a.c", changed));
    QVERIFY(writeFile(left + "/same.txt", "same\n"));
    QVERIFY(writeFile(right + "/same.txt", "same\n"));
    QVERIFY(writeFile(left + "/old/only.txt", "old\n"));
    QVERIFY(writeFile(right + "/src/extra.c", "extra\n"));
    QVERIFY(writeFile(right + "/fresh/n.txt", "n\n"));
    // Run from the folder that holds both trees, so the paths in the patch begin with left/ and
    // right/. Without -N, diff names one-sided files instead of printing their content.
    const ProcessResult r = runProcess("diff", {"-ru", "left", "right"}, m_repo.scratch(""));
    // diff exits with 1 when it found differences; 0 means none and 2 means trouble.
    QCOMPARE(r.exitCode, 1);
    path = m_repo.scratch("trees.patch");
    QVERIFY(writeFile(path, r.out));
    Expected trees = fromNumstat(runProcess("git", {"apply", "--numstat", path}, m_repo.path()).out);
    QCOMPARE(trees.changed, 1);
    // The first line has no newline before it, hence the separate startsWith. A folder on one side
    // gives a single line: old, fresh and src/extra.c make 3.
    QCOMPARE(r.out.count("\nOnly in ") + r.out.startsWith("Only in "), 3);
    trees.entries = trees.changed + 3;
    QTest::newRow("diff -ru with Only in lines") << path << trees;
}

void TestTotals::realPatches()
{
    QFETCH(QString, path);
    QFETCH(Expected, expected);
    const ScanOutcome o = scanFile(path);
    QVERIFY2(!o.failed, qPrintable(o.message));
    // Entries include the "Only in" lines, which the changed count below leaves out: 4 against 1
    // for the diff -ru patch.
    QCOMPARE(o.files.size(), expected.entries);
    QCOMPARE(o.commits.size(), expected.commits);
    const FileTotals t = totalsOf(o);
    QCOMPARE(t.changed, expected.changed);
    QCOMPARE(t.added, expected.added);
    QCOMPARE(t.removed, expected.removed);
    // The command line adds the lines up the same way and lists every entry.
    QCOMPARE(toolTotalLine(path), totalLine(expected));
}

// The filter box's counter: the changed files among those a filter keeps,
// against the files `diff -rq` says differ whose path holds the filter's
// key; the entries only on one side are kept by a filter but never counted.
void TestTotals::changedShown_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("no filter") << QString();
    QTest::newRow("blank") << QStringLiteral("  ");
    QTest::newRow("a folder") << QStringLiteral("src");
    // The name extra.c holds this text too, but it is an "Only in" entry, so the expected count is
    // 1.
    QTest::newRow("one file") << QStringLiteral("a.c");
    QTest::newRow("upper case") << QStringLiteral("DOCS");
    QTest::newRow("only an Only in entry") << QStringLiteral("extra");
    QTest::newRow("an Only in folder") << QStringLiteral("old");
    QTest::newRow("nothing") << QStringLiteral("zzz");
}

void TestTotals::changedShown()
{
    QFETCH(QString, filter);
    QTemporaryDir dir;
    for (const char* name : {"src/a.c", "src/b.c", "docs/readme", "same.txt"}) {
        QVERIFY(writeFile(dir.filePath(QStringLiteral("left/") + name), "one\ntwo\n"));
        // same.txt is equal on both sides, so diff leaves it out and three files differ.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("right/") + name),
                          QByteArray(name) == "same.txt" ? "one\ntwo\n" : "one\n2\n"));
    }
    QVERIFY(writeFile(dir.filePath("left/old/gone.txt"), "x\n"));
    QVERIFY(writeFile(dir.filePath("right/src/extra.c"), "y\n"));
    const ProcessResult r = runProcess("diff", {"-ru", "left", "right"}, dir.path());
    QCOMPARE(r.exitCode, 1);
    QVERIFY(writeFile(dir.filePath("trees.patch"), r.out));
    // Trimmed and lowered here for the expectation, while the tree below gets the filter as typed
    // and must come to the same result. A blank filter gives an empty key, which each path
    // contains.
    const QString key = filter.trimmed().toLower();
    int expected = 0;
    int differ = 0;
    for (const QByteArray& line : runProcess("diff", {"-rq", "left", "right"}, dir.path()).out.split('\n')) {
        if (!line.startsWith("Files left/"))
            continue;
        ++differ;
        // "Files left/" is 11 characters long. For src/a.c the next space is at 18, so 7
        // characters are taken. This relies on names without spaces.
        const QString path = QString::fromUtf8(line.mid(11, line.indexOf(' ', 11) - 11));
        expected += path.contains(key);
    }
    QCOMPARE(differ, 3);

    const ScanOutcome o = scanFile(dir.filePath("trees.patch"));
    QVERIFY2(!o.failed, qPrintable(o.message));
    // Three differing files and two "Only in" entries, the folder old and src/extra.c.
    QCOMPARE(o.files.size(), 5);
    PathTree tree;
    // Asked before build(), while the tree has no outcome behind it.
    QCOMPARE(patch::changedShown(tree, FileTotals{}), 0);  // no outcome
    tree.build(&o);
    tree.setFilter(filter);
    const FileTotals totals = totalsOf(o);
    QCOMPARE(totals.changed, differ);
    QCOMPARE(patch::changedShown(tree, totals), expected);
    // Without a filter the totals stand for the kept files: the same count.
    int counted = 0;
    // Counts the kept files one by one, as a second way to the number that changedShown gives.
    for (const int i : tree.visibleFileIndices())
        counted += patch::countsAsChanged(o.files.at(i));
    QCOMPARE(patch::changedShown(tree, totals), counted);
}

QTEST_GUILESS_MAIN(TestTotals)
#include "test_totals.moc"
