// Paths as `patch -p1` names them, on patches that git (with every kind of
// prefix), quilt, GNU diff of two trees and interdiff write at test time,
// and on hand-made lines: prefixes that differ from section to section and
// lookalikes of the lines by which other producers name files.
// Letters and paths are checked against the tool's own listing: git diff
// --name-status and `git apply --numstat`, and lsdiff -s, whose + - ! are
// A, D, M.

#include "support/fixtures.h"
#include "support/producers.h"

#include "scan/labels.h"
#include "scan/pathstrip.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace patch;
using namespace patch::test;

namespace {

QStringList listing(const ScanOutcome& o) { return letterListing(o); }

// The decision is made once: made again on its outcome, it changes no path
// and copies none.
bool decidedOnce(const ScanOutcome& o)
{
    // The copy shares its string data with the original as long as nothing writes to it, which is
    // what makes the address comparison below meaningful.
    ScanOutcome again = o;
    stripPathPrefixes(again);
    // Entries are paired by index, so this relies on the second run keeping the number and the
    // order of the files.
    for (qsizetype i = 0; i < o.files.size(); ++i) {
        const DiffFile& a = o.files[i];
        const DiffFile& b = again.files[i];
        // The addresses of the characters are compared, not the text: a path rebuilt with equal
        // text has a new buffer and counts as a failure. The note is compared by value.
        if (a.displayPath().constData() != b.displayPath().constData()
            || a.oldPath().constData() != b.oldPath().constData() || a.newPath().constData() != b.newPath().constData()
            || a.note() != b.note()) {
            qWarning("decided again: %s", qPrintable(b.displayPath()));
            return false;
        }
    }
    return true;
}

// git diff --name-status as "letter path", the new path of a rename or copy.
QStringList nameStatus(const QByteArray& output)
{
    QStringList out;
    // A rename line "R100, old, new" splits into three cells at its tabs: the first letter and the
    // last cell give "R new", with the similarity score dropped. The empty piece after the final
    // newline has one cell and is skipped.
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> cells = line.split('\t');
        if (cells.size() >= 2)
            out << QString::fromUtf8(cells.first().left(1) + ' ' + cells.last());
    }
    return out;
}

// lsdiff -s with its prefixes taken off: "+ x" is "A x", "- x" "D x", "! x" "M x".
QStringList lsdiffListing(const QString& patchPath, int strip)
{
    const ProcessResult r = runProcess("lsdiff", {"-s", "--strip=" + QString::number(strip), patchPath});
    QStringList out;
    for (const QByteArray& line : r.out.split('\n')) {
        // A usable line needs the mark, a blank and at least one character of path. This also
        // drops the empty piece after the final newline.
        if (line.size() < 3)
            continue;
        // An unknown mark becomes '?' instead of being dropped, so that its row still takes part
        // in the comparison.
        const char letter = line[0] == '+' ? 'A' : line[0] == '-' ? 'D' : line[0] == '!' ? 'M' : '?';
        out << QString::fromUtf8(QByteArray(1, letter) + ' ' + line.mid(2));
    }
    return out;
}

}  // namespace

// Qt Test runs initTestCase first and then the slots in the order of their declaration, feeding a
// test from the rows of its _data slot. The order matters here: gitPrefixes reads the changes that
// initTestCase left staged, while patchutils commits to the same repository, after which a diff of
// the index against m_base would also contain the files under inter/.
class TestScanPrefixes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void gitPrefixes_data();
    void gitPrefixes();
    void quiltSeries();
    void folderComparison();
    void quietFolderComparison();
    void patchutils();
    void handMade_data();
    void handMade();

private:
    GitRepo m_repo;
    // The commit before the staged changes. It is kept as an id because patchutils moves HEAD on.
    QString m_base;
    QString m_trees;  // two trees "proj.orig" and "proj" below it
};

void TestScanPrefixes::initTestCase()
{
    QVERIFY(m_repo.isValid());
    // Each file of the base commit has its own fate below: main.c is edited, move.c changes folder
    // with one line edited, gone.txt is deleted and template.txt stays as it is while a copy of it
    // is added.
    QVERIFY(m_repo.write("src/main.c", numberedLines(20, "line")));
    QVERIFY(m_repo.write("src/move.c", numberedLines(30, "move")));
    QVERIFY(m_repo.write("gone.txt", numberedLines(3, "gone")));
    QVERIFY(m_repo.write("template.txt", numberedLines(30, "template")));
    QVERIFY(m_repo.commitAll("base"));
    m_base = QString::fromLatin1(m_repo.git({"rev-parse", "HEAD"}).trimmed());
    QByteArray main = numberedLines(20, "line");
    main.replace("line 5\n", "line five\n");
    QVERIFY(m_repo.write("src/main.c", main));
    QByteArray moved = numberedLines(30, "move");
    // One line of thirty differs, so the file is still similar enough for -M to report a rename
    // instead of a deletion and an addition.
    moved.replace("move 9\n", "move nine\n");
    QVERIFY(QFile::remove(m_repo.file("src/move.c")));
    QVERIFY(m_repo.write("lib/move.c", moved));
    QVERIFY(QFile::remove(m_repo.file("gone.txt")));
    QVERIFY(m_repo.write("docs/new.txt", numberedLines(4, "new")));
    // The source of this copy is itself unchanged, and git looks at such files as sources only
    // with --find-copies-harder. In the rows with plain -M the copy is an added file.
    QVERIFY(m_repo.write("template-copy.txt", numberedLines(30, "template")));
    bool ok = false;
    // Staged but not committed: gitPrefixes diffs with --cached, and new files would be missing
    // from a plain diff of the working tree.
    m_repo.git({"add", "-A"}, &ok);
    QVERIFY(ok);

    // Two trees that give diff a changed text file, a file only in the old tree, a file and a
    // folder only in the new one, and a pair of binary files that differ.
    m_trees = m_repo.scratch("trees");
    QVERIFY(writeFile(m_trees + "/proj.orig/m.txt", numberedLines(3, "m")));
    QVERIFY(writeFile(m_trees + "/proj/m.txt", numberedLines(4, "m")));
    QVERIFY(writeFile(m_trees + "/proj.orig/sub/gone.txt", "g\n"));
    QVERIFY(writeFile(m_trees + "/proj/sub/added.txt", "n\n"));
    QVERIFY(writeFile(m_trees + "/proj/newdir/x.txt", "x\n"));
    // The length is given because the data starts with a NUL, at which a plain C string would end
    // and leave the array empty. The NUL is also what makes diff treat the file as binary.
    QVERIFY(writeFile(m_trees + "/proj.orig/b.bin", QByteArray("\0a", 2)));
    QVERIFY(writeFile(m_trees + "/proj/b.bin", QByteArray("\0b", 2)));
}

void TestScanPrefixes::gitPrefixes_data()
{
    // These have a column of their own because -c is an option of git itself and has to stand
    // before the subcommand.
    QTest::addColumn<QStringList>("options");  // before "diff"
    QTest::addColumn<QStringList>("diffOptions");
    // The number of leading folders that belong to the prefix: 1 for "a/" and its like, 0 with
    // --no-prefix.
    QTest::addColumn<int>("strip");  // for git apply --numstat

    QTest::newRow("a/ b/") << QStringList() << QStringList{"-M"} << 1;
    QTest::newRow("diff -R: b/ a/") << QStringList() << QStringList{"-M", "-R"} << 1;
    // With --cached the sides are a commit and the index, hence c/ and i/.
    QTest::newRow("mnemonic c/ i/") << QStringList{"-c", "diff.mnemonicPrefix=true"} << QStringList{"-M"} << 1;
    QTest::newRow("old/ new/") << QStringList() << QStringList{"-M", "--src-prefix=old/", "--dst-prefix=new/"} << 1;
    QTest::newRow("deep custom prefixes") << QStringList()
                                          << QStringList{"-M", "--src-prefix=left/", "--dst-prefix=right/"} << 1;
    // The rename goes from src/move.c to lib/move.c, so the differing first folders look just like
    // a pair of prefixes. They are real folders and have to stay in the listed path.
    QTest::newRow("no prefix, renamed across folders") << QStringList() << QStringList{"-M", "--no-prefix"} << 0;
    QTest::newRow("copies") << QStringList() << QStringList{"-C", "--find-copies-harder"} << 1;
    QTest::newRow("copies, mnemonic") << QStringList{"-c", "diff.mnemonicPrefix=true"}
                                      << QStringList{"-C", "--find-copies-harder"} << 1;
}

void TestScanPrefixes::gitPrefixes()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, diffOptions);
    QFETCH(int, strip);
    bool ok = false;
    const QByteArray patch = m_repo.git(options + QStringList{"diff", "--cached"} + diffOptions + QStringList{m_base}, &ok);
    QVERIFY(ok);
    // The same options as for the patch, so that git detects the same renames and copies and,
    // under -R, reports the same direction.
    const QByteArray names =
        m_repo.git(options + QStringList{"diff", "--cached", "--name-status"} + diffOptions + QStringList{m_base}, &ok);
    QVERIFY(ok);
    const ScanOutcome o = scanBytes(patch);
    QVERIFY2(!o.failed, qPrintable(o.message));
    // Not sorted on either side, so the order of the files is checked along with letters and
    // paths.
    QCOMPARE(listing(o), nameStatus(names));
    QVERIFY(decidedOnce(o));

    const QString path = m_repo.scratch("prefixes.patch");
    QVERIFY(writeFile(path, patch));
    // With --numstat, git apply only reports on the patch and leaves the files alone. It is the
    // second opinion on the paths, told by -p how many folders to take off.
    const QByteArray numstat = m_repo.git({"apply", "--numstat", "-p" + QString::number(strip), path}, &ok);
    QVERIFY(ok);
    const QList<NumstatRow> rows = parseNumstat(numstat);
    // Has to come before the loop, which indexes both lists with the same number.
    QCOMPARE(o.files.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(o.files[i].added, rows[i].added);
        QCOMPARE(o.files[i].removed, rows[i].removed);
        QCOMPARE(o.files[i].displayPath(), rows[i].path);
    }
    // The old path is not part of the listing compared above, so it is checked here, for the
    // entries that have one.
    for (const DiffFile& f : o.files) {
        if (f.status == FileStatus::Copied) {
            QCOMPARE(f.oldPath(), QStringLiteral("template.txt"));
            QCOMPARE(fileDetailText(f), QStringLiteral("Copied from template.txt"));
        }
        if (f.status == FileStatus::Renamed) {
            // Under -R the move runs backwards, from lib/move.c to src/move.c.
            const bool reversed = diffOptions.contains("-R");
            QCOMPARE(f.oldPath(), reversed ? QStringLiteral("lib/move.c") : QStringLiteral("src/move.c"));
        }
    }
}

void TestScanPrefixes::quiltSeries()
{
    const QString proj = m_repo.scratch("quilt/proj");
    QVERIFY(writeFile(proj + "/m.txt", numberedLines(3, "m")));
    QVERIFY(writeFile(proj + "/sub/gone.txt", "g\n"));
    QProcessEnvironment env = m_repo.environment();
    // Fixes the folder for the patches, since the result is read from proj/patches below.
    env.insert("QUILT_PATCHES", "patches");
    // Returns whether quilt succeeded and prints its error output if not, as the QVERIFY around
    // the call would show no cause.
    const auto quilt = [&](const QStringList& arguments) {
        const ProcessResult r = runProcess("quilt", arguments, proj, env);
        if (r.exitCode != 0)
            qWarning("quilt %s: %s", qPrintable(arguments.join(' ')), r.err.constData());
        return r.exitCode == 0;
    };
    QVERIFY(quilt({"new", "one.patch"}));
    // Has to come before the edits: quilt saves the state of the files here, and refresh diffs
    // against it. The file sub/added.txt does not exist yet, which is why it ends up as an added
    // file.
    QVERIFY(quilt({"add", "m.txt", "sub/gone.txt", "sub/added.txt"}));
    QVERIFY(writeFile(proj + "/m.txt", numberedLines(4, "m")));
    QVERIFY(QFile::remove(proj + "/sub/gone.txt"));
    QVERIFY(writeFile(proj + "/sub/added.txt", "n\n"));
    QVERIFY(quilt({"refresh"}));
    const QString patchPath = proj + "/patches/one.patch";
    const QByteArray patch = readFile(patchPath);
    // quilt names the trees "proj.orig" and "proj", and an added file only
    // by its new side.
    QVERIFY(patch.contains("--- proj.orig/m.txt"));
    QVERIFY(patch.contains("+++ proj/sub/added.txt"));
    const ScanOutcome o = scanFile(patchPath);
    QVERIFY2(!o.failed, qPrintable(o.message));
    // Sorted, because only the set of files matters here. The fixed list in the next check keeps
    // two listings that are wrong in the same way from passing.
    QCOMPARE(sorted(listing(o)), sorted(lsdiffListing(patchPath, 1)));
    QCOMPARE(sorted(listing(o)), sorted(QStringList{"M m.txt", "A sub/added.txt", "D sub/gone.txt"}));
    QVERIFY(decidedOnce(o));
}

void TestScanPrefixes::folderComparison()
{
    // -N: files only in one tree are added or deleted files.
    const QByteArray withEmpty = produce("diff", {"-ruN", "proj.orig", "proj"}, m_trees);
    const QString emptyPath = m_repo.scratch("ruN.patch");
    QVERIFY(writeFile(emptyPath, withEmpty));
    const ScanOutcome n = scanFile(emptyPath);
    QVERIFY2(!n.failed, qPrintable(n.message));
    QStringList expected = lsdiffListing(emptyPath, 1);
    expected << "M b.bin";  // lsdiff does not list the binary line
    QCOMPARE(sorted(listing(n)), sorted(expected));

    // Without -N: "Only in" entries, under their folder in the tree they
    // are in; a folder only in one tree is listed as the folder.
    const QByteArray patch = produce("diff", {"-ru", "proj.orig", "proj"}, m_trees);
    // Makes sure that diff wrote the kind of line this part is about before its result is judged.
    QVERIFY(patch.contains("Only in proj: newdir"));
    const ScanOutcome o = scanBytes(patch);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QStringList rows;
    for (const DiffFile& f : o.files)
        rows << statusLetter(f.status) + QLatin1Char(' ') + f.displayPath() + QStringLiteral(" | ") + fileDetailText(f);
    // For example "Only in proj/sub: added.txt" becomes sub/added.txt, with the tree's name gone
    // and the folder below it kept. Without -N, diff does not descend into newdir, so x.txt has no
    // row.
    QCOMPARE(sorted(rows), sorted(QStringList{"M b.bin | Binary", "M m.txt | Modified", "? newdir | Only in new",
                                              "? sub/added.txt | Only in new", "? sub/gone.txt | Only in old"}));
    QVERIFY(decidedOnce(o));
}

void TestScanPrefixes::quietFolderComparison()
{
    const QByteArray patch = produce("diff", {"-rq", "proj.orig", "proj"}, m_trees);
    const ScanOutcome o = scanBytes(patch);
    QVERIFY2(!o.failed, qPrintable(o.message));
    // As many modified entries, without rows, as diff -q names differing files.
    int differ = 0;
    for (const QByteArray& line : patch.split('\n'))
        differ += line.startsWith("Files ") ? 1 : 0;
    // The files m.txt and b.bin. Counted from diff's own output, so the expected rows below do not
    // rest on the scanner alone.
    QCOMPARE(differ, 2);
    QStringList rows;
    for (const DiffFile& f : o.files) {
        rows << statusLetter(f.status) + QLatin1Char(' ') + f.displayPath() + QStringLiteral(" | ") + fileDetailText(f);
        QCOMPARE(f.hunkCount, 0);
        QVERIFY(!f.needsMaterializing());
    }
    // Here b.bin is "Modified" and not "Binary" as in the full comparison: the "Files ... differ"
    // line of diff -q does not say that the contents are binary.
    QCOMPARE(sorted(rows), sorted(QStringList{"M b.bin | Modified", "M m.txt | Modified", "? newdir | Only in new",
                                              "? sub/added.txt | Only in new", "? sub/gone.txt | Only in old"}));
}

void TestScanPrefixes::patchutils()
{
    // Three patches of one file: the first change, the second change on
    // top of it, and both at once.
    QByteArray text = numberedLines(20, "line");
    QVERIFY(m_repo.write("inter/x.txt", text));
    QVERIFY(m_repo.write("inter/y.txt", "y\n"));
    QVERIFY(m_repo.commitAll("inter base"));
    text.replace("line 5\n", "line five\n");
    QVERIFY(m_repo.write("inter/x.txt", text));
    bool ok = false;
    const QByteArray first = m_repo.git({"diff", "--", "inter"}, &ok);
    QVERIFY(ok);
    // Committing the first change makes it the base of the next diff, which then holds only the
    // second change and the deletion of y.txt.
    QVERIFY(m_repo.commitAll("first"));
    text.replace("line 15\n", "line fifteen\n");
    QVERIFY(m_repo.write("inter/x.txt", text));
    QVERIFY(QFile::remove(m_repo.file("inter/y.txt")));
    const QByteArray onTop = m_repo.git({"diff", "--", "inter"}, &ok);
    QVERIFY(ok);
    // HEAD is "first" by now, so HEAD~1 is "inter base" and this diff spans both changes.
    const QByteArray both = m_repo.git({"diff", "HEAD~1", "--", "inter"}, &ok);
    QVERIFY(ok);
    QVERIFY(writeFile(m_repo.scratch("first.patch"), first));
    QVERIFY(writeFile(m_repo.scratch("ontop.patch"), onTop));
    QVERIFY(writeFile(m_repo.scratch("both.patch"), both));

    // interdiff gets the first patch and the sum of both, and is left with the second step.
    // combinediff gets the two steps and joins them. Either way x.txt is modified and y.txt
    // deleted, so the expected files are the same.
    const struct {
        const char* tool;
        const char* second;
        QStringList files;
    } cases[] = {
        {"interdiff", "both.patch", {"M inter/x.txt", "D inter/y.txt"}},
        {"combinediff", "ontop.patch", {"M inter/x.txt", "D inter/y.txt"}},
    };
    for (const auto& c : cases) {
        const QString out = m_repo.scratch(QString::fromLatin1(c.tool) + ".patch");
        const QByteArray patch =
            produce(c.tool, {m_repo.scratch("first.patch"), m_repo.scratch(c.second)}, m_repo.scratch(""));
        QVERIFY2(!patch.isEmpty(), c.tool);
        QVERIFY(writeFile(out, patch));
        const ScanOutcome o = scanFile(out);
        QVERIFY2(!o.failed, qPrintable(o.message));
        QCOMPARE(sorted(listing(o)), sorted(lsdiffListing(out, 1)));
        QCOMPARE(sorted(listing(o)), sorted(c.files));
        QVERIFY(decidedOnce(o));
    }
}

void TestScanPrefixes::handMade_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QStringList>("files");  // "letter path"
    const char* hunk = "@@ -1 +1 @@";

    // The sections do not agree on one pair, a/ b/ against c/ i/, so nothing is taken off and the
    // new side is listed with its folder.
    QTest::newRow("git prefixes that differ from section to section")
        << lines({"diff --git a/x b/x", "--- a/x", "+++ b/x", hunk, "-a", "+b", "diff --git c/y i/y", "--- c/y",
                  "+++ i/y", hunk, "-a", "+b"})
        << QStringList{"M b/x", "M i/y"};
    QTest::newRow("git: one folder on both sides is no prefix")
        << lines({"diff --git src/x src/x", "--- src/x", "+++ src/x", hunk, "-a", "+b", "diff --git src/y src/y",
                  "--- src/y", "+++ src/y", hunk, "-a", "+b"})
        << QStringList{"M src/x", "M src/y"};
    // The first section alone would pass for the pair w/ and q/, but "y" has no folder to lose, so
    // q/x stays whole.
    QTest::newRow("git: a name without a folder ends the pair")
        << lines({"diff --git w/x q/x", "--- w/x", "+++ q/x", hunk, "-a", "+b", "diff --git y y", "--- y", "+++ y",
                  hunk, "-a", "+b"})
        << QStringList{"M q/x", "M y"};
    // The added file names only a/n, as its other side is /dev/null. The pair b/ and a/ from the
    // first section still applies to it and gives n.
    QTest::newRow("git: an added file beside a reversed pair")
        << lines({"diff --git b/x a/x", "--- b/x", "+++ a/x", hunk, "-a", "+b", "diff --git b/n a/n",
                  "new file mode 100644", "--- /dev/null", "+++ a/n", "@@ -0,0 +1 @@", "+n"})
        << QStringList{"M x", "A n"};
    // The "rename from" and "rename to" lines carry no prefix, so "new" is already final, while
    // c/x and i/x still lose theirs.
    QTest::newRow("git rename without hunks under a pair")
        << lines({"diff --git c/old i/new", "similarity index 100%", "rename from old", "rename to new",
                  "diff --git c/x i/x", "--- c/x", "+++ i/x", hunk, "-a", "+b"})
        << QStringList{"R new", "M x"};
    // The names x and x agree as they are, l/y and r/y only after one folder is gone. One folder
    // is taken off, and x, which has none, stays as it is.
    QTest::newRow("unified: depths that differ take the larger")
        << lines({"--- x", "+++ x", hunk, "-a", "+b", "--- l/y", "+++ r/y", hunk, "-a", "+b"})
        << QStringList{"M x", "M y"};
    // No number of folders taken off makes x.orig equal to x, so the new name is listed unchanged.
    QTest::newRow("unified: names that never agree stay")
        << lines({"--- x.orig", "+++ x", hunk, "-a", "+b"}) << QStringList{"M x"};
    QTest::newRow("unified: one folder on both sides stays")
        << lines({"--- trunk/x", "+++ trunk/x", hunk, "-a", "+b"}) << QStringList{"M trunk/x"};
    QTest::newRow("Only in without a colon keeps its sentence")
        << lines({"Only in nowhere", "--- a/x", "+++ b/x", hunk, "-a", "+b"})
        << QStringList{"? Only in nowhere", "M x"};
    // The folder and the name are joined to /tmp/z/y, and the folder taken off l/x and r/x is not
    // taken off here.
    QTest::newRow("Only in outside both trees keeps its folder")
        << lines({"--- l/x", "+++ r/x", hunk, "-a", "+b", "Only in /tmp/z: y"}) << QStringList{"M x", "? /tmp/z/y"};

    // Lines of other producers that name files, and their lookalikes.
    QTest::newRow("brz line without its closing quote is no file")
        << lines({"=== modified file 'x", "--- old/x", "+++ new/x", hunk, "-a", "+b"}) << QStringList{"M x"};
    QTest::newRow("brz rename without its arrow is no file")
        << lines({"=== renamed file 'x'", "--- old/x", "+++ new/x", hunk, "-a", "+b"}) << QStringList{"M x"};
    // The "===" line and the section below it describe the same file and give one entry. It is an
    // added file: its old side has the date of the epoch and the range -0,0.
    QTest::newRow("brz directory lines name no file")
        << lines({"=== added directory 'd'", "=== added file 'd/f'", "--- old/d/f\t1970-01-01 00:00:00 +0000",
                  "+++ new/d/f\t2027-01-02 00:00:00 +0000", "@@ -0,0 +1 @@", "+f"})
        << QStringList{"A d/f"};
    // Neither rename has a section of its own, yet each gives an entry. The folder lib/ is part of
    // the name, and blanks inside the quotes belong to it too.
    QTest::newRow("brz renames in a row, a folder in the name")
        << lines({"=== renamed file 'src/a' => 'lib/a'", "=== renamed file 'b c' => 'd e'"})
        << QStringList{"R lib/a", "R d e"};
    QTest::newRow("fossil word with one blank is prose")
        << lines({"ADDED x", "--- x", "+++ x", hunk, "-a", "+b"}) << QStringList{"M x"};
    // Several blanks after the word make it an announcement. The section that follows is about x,
    // so n gets an entry of its own.
    QTest::newRow("fossil announcement of another file")
        << lines({"ADDED    n", "Index: x", "--- x", "+++ x", hunk, "-a", "+b"}) << QStringList{"A n", "M x"};
    QTest::newRow("Files line without ' and '")
        << lines({"Files differ", "--- x", "+++ x", hunk, "-a", "+b"}) << QStringList{"M x"};
    // Both sentences stand in the message, above the "---" line, so the only entry comes from the
    // git section.
    QTest::newRow("Files line in a commit's message is prose")
        << lines({"From 0123456789012345678901234567890123456789 Mon Sep 17 00:00:00 2001", "From: A <a@b.c>",
                  "Subject: [PATCH] x", "", "Files a and b differ no more.", "Files a/x and b/x differ", "---",
                  "diff --git a/x b/x", "--- a/x", "+++ b/x", hunk, "-a", "+b"})
        << QStringList{"M x"};
    // The line offers three places to split at " and ". Only the middle one gives two names that
    // agree once their first folder is gone: l/Tom and Jerry, r/Tom and Jerry.
    QTest::newRow("Files line holding ' and ' in names")
        << lines({"Files l/Tom and Jerry and r/Tom and Jerry differ"}) << QStringList{"M Tom and Jerry"};
    QTest::newRow("hg revision option with a short value is a path")
        << lines({"diff -r abc x", "Binary file x has changed"}) << QStringList{"M x"};
    // After the two revisions the rest of the line is a single name, so the blank in it does not
    // separate two paths.
    QTest::newRow("hg names one file, blanks and all")
        << lines({"diff -r 333a79fd09bc -r 91fa5713e97e my pic.bin", "Binary file my pic.bin has changed"})
        << QStringList{"M my pic.bin"};
    QTest::newRow("hg binary line without a diff line")
        << lines({"--- a/y", "+++ b/y", hunk, "-a", "+b", "Binary file z has changed"}) << QStringList{"M y"};
    QTest::newRow("copy lines in a git section")
        << lines({"diff --git a/x b/y", "similarity index 90%", "copy from x", "copy to y", "--- a/x", "+++ b/y",
                  hunk, "-a", "+b"})
        << QStringList{"C y"};
}

void TestScanPrefixes::handMade()
{
    QFETCH(QByteArray, patch);
    QFETCH(QStringList, files);
    const ScanOutcome o = scanBytes(patch);
    QVERIFY2(!o.failed, qPrintable(o.message));
    // Compared unsorted: the entries have to come in the order in which the patch names them.
    QCOMPARE(listing(o), files);
    QVERIFY(decidedOnce(o));
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// below is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestScanPrefixes)
#include "test_scan_prefixes.moc"
