// The scanner on patches written by git, GNU diff and Subversion at test time.
// Counts and paths of git patches are checked against `git apply --numstat`.

#include "support/fixtures.h"
#include "support/producers.h"

#include "scan/commitmeta.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace patch;
using patch::test::fileNamed;
using namespace patch::test;

namespace {

// Checks the per-file counts and paths against git's own reading of `patch`.
void compareWithNumstat(const GitRepo& repo, const QString& patchPath, const ScanOutcome& o)
{
    bool ok = false;
    // Without core.quotePath=false git would print the accented path as quoted octal escapes, and
    // it would not equal the scanned one.
    const QByteArray numstat = repo.git({"-c", "core.quotePath=false", "apply", "--numstat", patchPath}, &ok);
    QVERIFY(ok);
    const QList<NumstatRow> rows = parseNumstat(numstat);
    QList<const DiffFile*> files;
    for (const DiffFile& f : o.files)
        files.append(&f);
    // Files and rows are paired by position, so the order of the patch is checked along with the
    // counts. A failing check returns from this helper alone, but the test is still marked as
    // failed.
    QCOMPARE(files.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const DiffFile& f = *files[i];
        QCOMPARE(f.added, rows[i].added);
        QCOMPARE(f.removed, rows[i].removed);
        QCOMPARE(f.displayPath(), rows[i].path);
    }
}

// The patch goes through a real file, so scanFile and `git apply` read the same bytes. A failed
// write gives a default ScanOutcome.
ScanOutcome scanWritten(const QString& path, const QByteArray& bytes)
{
    if (!writeFile(path, bytes))
        return ScanOutcome();
    return scanFile(path);
}

}  // namespace

// The slots build on each other and run in the order they are declared. initTestCase commits the
// starting tree, gitDiffOfManyKinds changes and commits it, and gitBinaryPatch compares m_base
// with that commit. gnuContextDiffIsRefused reads the left and right folders written by
// gnuDiffFolders. Run without its predecessor, either of the two dependent slots would have
// nothing to compare.
class TestScanRealTools : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void gitDiffOfManyKinds();
    void gitBinaryPatch();
    void formatPatchSeries();
    void combinedDiffOfMerge();
    void gnuDiffFolders();
    void gnuContextDiffIsRefused();
    void subversionDiff();

private:
    GitRepo m_repo;
    QString m_base;  // commit before the changes
};

void TestScanRealTools::initTestCase()
{
    QVERIFY(m_repo.isValid());
    QVERIFY(m_repo.write("src/main.c", numberedLines(40, "line")));
    QVERIFY(m_repo.write("docs/read me.txt", numberedLines(5, "doc")));
    QVERIFY(m_repo.write(QStringLiteral("caf\u00E9/cr\u00E8me.txt"), numberedLines(3, "cream")));
    QVERIFY(m_repo.write("bin.dat", QByteArray("\x00\x01\x02binary\xFF", 10)));
    QVERIFY(m_repo.write("run.sh", "#!/bin/sh\necho hi\n"));
    QVERIFY(m_repo.write("gone.txt", numberedLines(4, "gone")));
    // Thirty lines leave room for git's similarity search: changing one of them later still leaves
    // the two versions almost the same.
    QVERIFY(m_repo.write("moved.txt", numberedLines(30, "moved")));
    QVERIFY(m_repo.write("edited-move.txt", numberedLines(30, "edited")));
    QVERIFY(m_repo.write("template.txt", numberedLines(30, "template")));
    QVERIFY(m_repo.write("crlf.txt", "a\nb\n"));
    QVERIFY(m_repo.write("becomes-link", "plain file\n"));
    // git stores a symbolic link as a blob that holds the target's path, so giving the link
    // another target later is an ordinary one-line change.
    QVERIFY(QFile::link("src/main.c", m_repo.file("link")));
    QVERIFY(m_repo.commitAll("base"));
    m_base = QString::fromLatin1(m_repo.git({"rev-parse", "HEAD"}).trimmed());
}

void TestScanRealTools::gitDiffOfManyKinds()
{
    QByteArray main = numberedLines(40, "line");
    main.replace("line 7\n", "line seven\n");
    main.replace("line 30\n", "");
    QVERIFY(m_repo.write("src/main.c", main));
    QVERIFY(m_repo.write("docs/read me.txt", numberedLines(6, "doc")));
    QVERIFY(m_repo.write(QStringLiteral("caf\u00E9/cr\u00E8me.txt"), numberedLines(4, "cream")));
    QVERIFY(m_repo.write("bin.dat", QByteArray("\x00\x01\x02other\xFF", 9)));
    // git records just whether the owner may execute a file, so this turns mode 100644 into 100755
    // with no change of content.
    QVERIFY(QFile::setPermissions(m_repo.file("run.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::remove(m_repo.file("gone.txt")));
    QVERIFY(QDir(m_repo.path()).rename("moved.txt", "moved-to.txt"));
    QByteArray edited = numberedLines(30, "edited");
    edited.replace("edited 15\n", "edited fifteen\n");
    // Removing the old path and writing the edited text under a new one is all git gets to see;
    // the rename is found by comparing contents.
    QVERIFY(QFile::remove(m_repo.file("edited-move.txt")));
    QVERIFY(m_repo.write("sub/edited-moved.txt", edited));
    // template.txt itself stays as it is, which makes this a copy and not a rename.
    QVERIFY(m_repo.write("template-copy.txt", numberedLines(30, "template")));
    // The words are the same and only the line endings change from LF to CRLF.
    QVERIFY(m_repo.write("crlf.txt", "a\r\nb\r\n"));
    QVERIFY(m_repo.write("new file.txt", numberedLines(12, "new")));
    // QFile::link does not replace an existing file, so the old entry has to go first. The same
    // holds for becomes-link below.
    QVERIFY(QFile::remove(m_repo.file("link")));
    QVERIFY(QFile::link("docs/read me.txt", m_repo.file("link")));
    QVERIFY(QFile::remove(m_repo.file("becomes-link")));
    QVERIFY(QFile::link("run.sh", m_repo.file("becomes-link")));
    bool ok = false;
    // Staging comes before the submodule entry is added. `git add -A` would drop that entry again,
    // as there is no lib folder in the working tree.
    m_repo.git({"add", "-A"}, &ok);
    QVERIFY(ok);
    // A submodule entry, as a bare gitlink.
    m_repo.git({"update-index", "--add", "--cacheinfo", "160000,0123456789abcdef0123456789abcdef01234567,lib"}, &ok);
    QVERIFY(ok);

    // --cached is needed because the submodule entry exists in the index alone.
    // --find-copies-harder makes git consider unchanged files as sources, without which
    // template-copy.txt would show up as a plain new file.
    const QByteArray diff = m_repo.git({"diff", "--cached", "-M", "-C", "--find-copies-harder", m_base}, &ok);
    QVERIFY(ok);
    const QString patchPath = m_repo.scratch("kinds.patch");
    const ScanOutcome o = scanWritten(patchPath, diff);
    QVERIFY2(!o.failed, qPrintable(o.message));
    compareWithNumstat(m_repo, patchPath, o);

    const DiffFile* mainC = fileNamed(o, "src/main.c");
    QVERIFY(mainC);
    QCOMPARE(mainC->status, FileStatus::Modified);
    QCOMPARE(mainC->hunkDigests().size(), 2);
    QVERIFY(!mainC->truncated);

    const DiffFile* spaced = fileNamed(o, "docs/read me.txt");
    QVERIFY(spaced);
    // The space in the path must not cut it short, as it could if the header were split at blanks.
    QCOMPARE(spaced->oldPath(), QStringLiteral("docs/read me.txt"));

    const DiffFile* quoted = fileNamed(o, QStringLiteral("caf\u00E9/cr\u00E8me.txt"));
    QVERIFY(quoted);
    QCOMPARE(quoted->added, 1);

    const DiffFile* bin = fileNamed(o, "bin.dat");
    QVERIFY(bin);
    QVERIFY(bin->binary);
    // Without --binary git only says that the files differ, so there is no hunk to digest.
    QVERIFY(bin->hunkDigests().isEmpty());

    const DiffFile* exec = fileNamed(o, "run.sh");
    QVERIFY(exec);
    QCOMPARE(exec->oldMode, QStringLiteral("100644"));
    QCOMPARE(exec->newMode, QStringLiteral("100755"));
    // The section has the two mode lines and no hunks.
    QVERIFY(!exec->needsMaterializing());

    const DiffFile* gone = fileNamed(o, "gone.txt");
    QVERIFY(gone);
    QCOMPARE(gone->status, FileStatus::Deleted);
    QCOMPARE(gone->removed, 4);

    const DiffFile* moved = fileNamed(o, "moved-to.txt");
    QVERIFY(moved);
    QCOMPARE(moved->status, FileStatus::Renamed);
    // The content is identical, so git reports 100 and writes no hunks for this file.
    QCOMPARE(moved->similarity, 100);
    QCOMPARE(moved->oldPath(), QStringLiteral("moved.txt"));

    const DiffFile* editedMove = fileNamed(o, "sub/edited-moved.txt");
    QVERIFY(editedMove);
    QCOMPARE(editedMove->status, FileStatus::Renamed);
    // One line of thirty differs, which keeps the similarity below 100 but well above 50, git's
    // default threshold for a rename.
    QVERIFY(editedMove->similarity > 50 && editedMove->similarity < 100);
    QCOMPARE(editedMove->added, 1);

    const DiffFile* copy = fileNamed(o, "template-copy.txt");
    QVERIFY(copy);
    QCOMPARE(copy->status, FileStatus::Copied);
    QCOMPARE(copy->oldPath(), QStringLiteral("template.txt"));

    const DiffFile* crlf = fileNamed(o, "crlf.txt");
    QVERIFY(crlf);
    QVERIFY(crlf->lineEndingOnly);

    const DiffFile* added = fileNamed(o, "new file.txt");
    QVERIFY(added);
    QCOMPARE(added->status, FileStatus::Added);
    QCOMPARE(added->newMode, QStringLiteral("100644"));

    const DiffFile* link = fileNamed(o, "link");
    QVERIFY(link);
    QVERIFY(link->symlink);
    // The entry is a link on both sides and only its target differs, so this is a modification and
    // not a change of type.
    QCOMPARE(link->status, FileStatus::Modified);

    const DiffFile* typeChange = fileNamed(o, "becomes-link");
    QVERIFY(typeChange);
    // git writes a change from file to link as two sections for one path, a deletion followed by a
    // creation.
    QVERIFY(typeChange->status == FileStatus::Unsupported || typeChange->status == FileStatus::Deleted);

    const DiffFile* sub = fileNamed(o, "lib");
    QVERIFY(sub);
    QCOMPARE(sub->status, FileStatus::Added);
    // The hash comes from the patch alone, since no such commit exists in the repository. The
    // entry is new, so the old side has none.
    QCOMPARE(sub->newSubmoduleCommit(), QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
    QVERIFY(sub->oldSubmoduleCommit().isEmpty());

    // Sections tile the patch from the first file to the end.
    for (int i = 0; i + 1 < o.files.size(); ++i)
        QCOMPARE(o.files[i].sectionEnd, o.files[i + 1].sectionStart);
    QCOMPARE(o.files.last().sectionEnd, diff.size());
    QCOMPARE(o.files.first().sectionStart, 0);

    // gitBinaryPatch needs this commit: its diff runs from m_base to HEAD, which would be empty
    // otherwise.
    QVERIFY(m_repo.commitAll("many kinds"));
}

void TestScanRealTools::gitBinaryPatch()
{
    bool ok = false;
    // git sorts its output by path, so bin.dat is files[0] and src/main.c is files[1] in the
    // checks below.
    const QByteArray diff = m_repo.git({"diff", "--binary", m_base, "HEAD", "--", "bin.dat", "src/main.c"}, &ok);
    QVERIFY(ok);
    QVERIFY(diff.contains("GIT binary patch"));
    const QString patchPath = m_repo.scratch("binary.patch");
    const ScanOutcome o = scanWritten(patchPath, diff);
    QVERIFY(!o.failed);
    QCOMPARE(o.files.size(), 2);
    QVERIFY(o.files[0].binary);
    // The encoded data has no @@ hunks, yet the section must count as complete, and the text file
    // after it must still be read as text.
    QVERIFY(!o.files[0].truncated);
    QVERIFY(!o.files[1].binary);
    compareWithNumstat(m_repo, patchPath, o);
}

void TestScanRealTools::formatPatchSeries()
{
    QVERIFY(m_repo.write("series.txt", numberedLines(3, "s")));
    // The subject is longer than a mail header line may get, so git folds it. The comparison below
    // expects it in one piece and without the "[PATCH 1/3]" prefix that format-patch puts in
    // front.
    QVERIFY(m_repo.commitAll(QStringLiteral("Add the series file with a subject long enough that git folds it "
                                            "over more than one header line in the mail")));
    QVERIFY(m_repo.write("series.txt", numberedLines(4, "s")));
    // The accent and the arrow are outside ASCII, which makes git encode this subject as
    // "=?UTF-8?q?...".
    QVERIFY(m_repo.commitAll(QStringLiteral("Caf\u00E9: grow the series \u2192 four lines")));
    // Going from four lines to two removes 2, and other.txt adds 1. These are the totals expected
    // of the third commit.
    QVERIFY(m_repo.write("series.txt", numberedLines(2, "s")));
    QVERIFY(m_repo.write("other.txt", "x\n"));
    QVERIFY(m_repo.commitAll("Shrink it and add other"));
    bool ok = false;
    const QByteArray mails = m_repo.git({"format-patch", "--stdout", "-3", "HEAD"}, &ok);
    QVERIFY(ok);
    QVERIFY(mails.contains("=?UTF-8?q?"));
    const QString patchPath = m_repo.scratch("series.patch");
    const ScanOutcome o = scanWritten(patchPath, mails);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(o.commits.size(), 3);
    QCOMPARE(cleanSubject(o.commits[0].subject),
             QStringLiteral("Add the series file with a subject long enough that git folds it over more than one "
                            "header line in the mail"));
    QCOMPARE(cleanSubject(o.commits[1].subject), QStringLiteral("Caf\u00E9: grow the series \u2192 four lines"));
    QCOMPARE(o.commits[0].author, QStringLiteral("A U Thor <author@example.com>"));
    QVERIFY(o.commits[0].date.contains("2024"));
    // rev-list picks the three newest commits and then reverses them, so the oldest comes first,
    // as in the mails.
    const QList<QByteArray> shas = m_repo.git({"rev-list", "--reverse", "-3", "HEAD"}).trimmed().split('\n');
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(o.commits[i].sha, QString::fromLatin1(shas[i]));
        // The link between commits and files is stored on both sides, and the two must agree.
        for (int index : o.commits[i].fileIndices)
            QCOMPARE(o.files[index].commitIndex, i);
    }
    QCOMPARE(o.commits[2].fileIndices.size(), 2);
    QCOMPARE(o.commits[2].removed, 2);
    QCOMPARE(o.commits[2].added, 1);
    // Mail headers and messages lie outside every section.
    QVERIFY(o.files[0].sectionStart > mails.indexOf("Subject:"));
    // A mail's section runs up to the "From " line of the next mail. The signature line "-- "
    // therefore lies inside it and must not be counted as a removed line.
    QCOMPARE(o.files[0].sectionEnd, mails.indexOf("From ", o.files[0].sectionStart));
    for (const DiffFile& f : o.files)
        QVERIFY(!f.truncated);
    // series.txt is part of all three mails and other.txt of the last, so both lists hold four
    // entries, with repeated paths.
    compareWithNumstat(m_repo, patchPath, o);
}

void TestScanRealTools::combinedDiffOfMerge()
{
    bool ok = false;
    m_repo.git({"checkout", "-q", "-b", "side"}, &ok);
    QVERIFY(ok);
    // merge.txt exists on neither branch yet. Each adds it with different content, which is what
    // makes the merge stop.
    QVERIFY(m_repo.write("merge.txt", "side\n"));
    QVERIFY(m_repo.commitAll("side"));
    m_repo.git({"checkout", "-q", "main"}, &ok);
    QVERIFY(m_repo.write("merge.txt", "main\n"));
    QVERIFY(m_repo.commitAll("main"));
    // The merge stops on its conflict; the resolution is committed by hand.
    QCOMPARE(runProcess("git", {"merge", "-q", "side"}, m_repo.path(), m_repo.environment()).exitCode, 1);
    // The resolution differs from both parents on purpose: --cc leaves out a file that matches one
    // of them.
    QVERIFY(m_repo.write("merge.txt", "both\n"));
    QVERIFY(m_repo.commitAll("merge"));
    // The empty format drops the commit header, so the output starts directly with the diff.
    const QByteArray cc = m_repo.git({"show", "--cc", "--format=", "HEAD"}, &ok);
    QVERIFY(ok);
    QVERIFY(cc.startsWith("diff --cc merge.txt"));
    const ScanOutcome o = scanWritten(m_repo.scratch("merge.patch"), cc);
    // The scan fails as a whole because the combined diff is the one file in the patch; the file
    // itself is still listed as unsupported.
    QVERIFY(o.failed);
    QCOMPARE(o.message, QStringLiteral("Combined diffs (@@@) are not supported"));
    QCOMPARE(o.files.size(), 1);
    QCOMPARE(o.files[0].status, FileStatus::Unsupported);
    QCOMPARE(o.files[0].displayPath(), QStringLiteral("merge.txt"));
}

void TestScanRealTools::gnuDiffFolders()
{
    const QString left = m_repo.scratch("left");
    const QString right = m_repo.scratch("right");
    // same.txt is equal in both trees, so diff says nothing about it and the scan must not list
    // it.
    QVERIFY(writeFile(left + "/same.txt", "same\n"));
    QVERIFY(writeFile(right + "/same.txt", "same\n"));
    QVERIFY(writeFile(left + "/changed.txt", numberedLines(10, "c")));
    QVERIFY(writeFile(right + "/changed.txt", numberedLines(11, "c")));
    QVERIFY(writeFile(left + "/only-left.txt", "l\n"));
    QVERIFY(writeFile(right + "/sub/only-right.txt", "r\n"));
    // The NUL byte makes diff treat the file as binary. The length is given because the literal
    // would otherwise end at that byte.
    QVERIFY(writeFile(left + "/blob.bin", QByteArray("\0\1", 2)));
    QVERIFY(writeFile(right + "/blob.bin", QByteArray("\0\2", 2)));

    // diff -N writes the epoch, in the zone it runs in, for a missing side.
    for (const char* zone : {"UTC", "America/New_York"}) {
        // The same instant reads 1970-01-01 00:00:00 in UTC and 1969-12-31 19:00:00 in New York,
        // five hours behind. Both have to be understood as a side that does not exist.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TZ", zone);
        const ProcessResult r = runProcess("diff", {"-ruN", "left", "right"}, m_repo.scratch(""), env);
        // diff returns 0 for equal trees, 1 for differences and 2 for trouble, so 1 is the good
        // result here.
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.contains("1970-01-01 00:00:00") || r.out.contains("1969-12-31 19:00:00"));
        const ScanOutcome o = scanWritten(m_repo.scratch("ruN.patch"), r.out);
        QVERIFY2(!o.failed, qPrintable(o.message));
        // The trees' names are dropped: no file reads as renamed.
        const DiffFile* changed = fileNamed(o, "changed.txt");
        QVERIFY(changed);
        QCOMPARE(changed->status, FileStatus::Modified);
        QCOMPARE(changed->added, 1);
        QCOMPARE(changed->oldPath(), QStringLiteral("changed.txt"));
        QCOMPARE(changed->newPath(), QStringLiteral("changed.txt"));
        // The section starts at the command line that diff repeats for each file, not at the "---"
        // line after it.
        QCOMPARE(changed->sectionStart, r.out.indexOf("diff -ruN left/changed.txt"));
        const DiffFile* newFile = fileNamed(o, "sub/only-right.txt");
        QVERIFY(newFile);
        // -N treats the missing file as empty, so the whole file arrives as added lines and its
        // folder needs no entry of its own.
        QCOMPARE(newFile->status, FileStatus::Added);
        QVERIFY(newFile->oldPath().isEmpty());
        QCOMPARE(newFile->added, 1);
        const DiffFile* gone = fileNamed(o, "only-left.txt");
        QVERIFY(gone);
        QCOMPARE(gone->status, FileStatus::Deleted);
        QVERIFY(gone->newPath().isEmpty());
        QCOMPARE(gone->removed, 1);
        // GNU diff reports a binary file by a bare "Binary files ... differ"
        // line: a file of its own, and its neighbours stay text.
        const QByteArray binaryLine = "Binary files left/blob.bin and right/blob.bin differ";
        QVERIFY(r.out.contains(binaryLine));
        const DiffFile* blob = fileNamed(o, "blob.bin");
        QVERIFY(blob);
        QVERIFY(blob->binary);
        QCOMPARE(blob->status, FileStatus::Modified);
        QCOMPARE(blob->sectionStart, r.out.indexOf(binaryLine));
        QVERIFY(blob->hunkDigests().isEmpty());
        // The addresses are compared, so the loop variable has to stay a reference; a copy would
        // never equal blob.
        for (const DiffFile& f : o.files)
            QCOMPARE(f.binary, &f == blob);
        // blob.bin, changed.txt, only-left.txt and sub/only-right.txt.
        QCOMPARE(o.files.size(), 4);
        QVERIFY(!fileNamed(o, "same.txt"));
        for (int i = 0; i + 1 < o.files.size(); ++i)
            QCOMPARE(o.files[i].sectionEnd, o.files[i + 1].sectionStart);
    }

    // Without -N diff does not show the content of one-sided files and prints an "Only in" line
    // instead.
    ProcessResult r = runProcess("diff", {"-ru", "left", "right"}, m_repo.scratch(""));
    QCOMPARE(r.exitCode, 1);
    ScanOutcome o = scanWritten(m_repo.scratch("ru.patch"), r.out);
    QVERIFY2(!o.failed, qPrintable(o.message));
    // "Only in" entries stand under their folder in the tree they are in.
    const DiffFile* onlyLeft = fileNamed(o, "only-left.txt");
    QVERIFY(onlyLeft);
    // Such a line gives a name and a side but no content, so the status stays unknown and the note
    // tells the side.
    QCOMPARE(onlyLeft->status, FileStatus::Unknown);
    QCOMPARE(onlyLeft->note(), QStringLiteral("Only in old"));
    // For a folder found in one tree alone diff names the folder and not the files in it, so the
    // entry is "sub" and not sub/only-right.txt.
    QVERIFY(fileNamed(o, "sub"));
    QCOMPARE(fileNamed(o, "sub")->note(), QStringLiteral("Only in new"));
    QVERIFY(fileNamed(o, "changed.txt"));
    QVERIFY(fileNamed(o, "blob.bin") && fileNamed(o, "blob.bin")->binary);
    // The sections must be in order and must not overlap, but unlike in the -N patch gaps between
    // them are allowed.
    for (int i = 0; i + 1 < o.files.size(); ++i)
        QVERIFY(o.files[i].sectionEnd <= o.files[i + 1].sectionStart);
}

void TestScanRealTools::gnuContextDiffIsRefused()
{
    // The folders left and right are those gnuDiffFolders has written.
    const ProcessResult r = runProcess("diff", {"-rc", "left", "right"}, m_repo.scratch(""));
    QCOMPARE(r.exitCode, 1);
    const ScanOutcome o = scanWritten(m_repo.scratch("rc.patch"), r.out);
    // The "Only in" entries are accepted, so the scan itself succeeds and
    // each context-diff file is refused on its own.
    QVERIFY(!o.failed);
    const DiffFile* changed = fileNamed(o, "changed.txt");
    QVERIFY(changed);
    QCOMPARE(changed->status, FileStatus::Unsupported);
    QCOMPARE(changed->note(), QStringLiteral("Context diffs (diff -c) are not supported"));

    // With a single pair of files there is no "Only in" line, so nothing in the patch is accepted.
    // The scan then fails with the general message instead of a note on the file.
    const ProcessResult single = runProcess("diff", {"-c", "left/changed.txt", "right/changed.txt"}, m_repo.scratch(""));
    const ScanOutcome alone = scanWritten(m_repo.scratch("c.patch"), single.out);
    QVERIFY(alone.failed);
    QCOMPARE(alone.message, QStringLiteral("This file does not contain a unified diff"));
}

void TestScanRealTools::subversionDiff()
{
    // The test is skipped, not failed, on a machine without Subversion; both the client and
    // svnadmin are needed.
    if (!haveTool("svn") || !haveTool("svnadmin"))
        QSKIP("Subversion is not installed");
    const QString repoDir = m_repo.scratch("svnrepo");
    const QString wc = m_repo.scratch("svnwc");
    QProcessEnvironment env = m_repo.environment();
    QCOMPARE(runProcess("svnadmin", {"create", repoDir}, QString(), env).exitCode, 0);
    QCOMPARE(runProcess("svn", {"checkout", "-q", "file://" + repoDir, wc}, QString(), env).exitCode, 0);
    QVERIFY(writeFile(wc + "/a.txt", numberedLines(5, "a")));
    QVERIFY(writeFile(wc + "/b.txt", "b\n"));
    QCOMPARE(runProcess("svn", {"add", "-q", "a.txt", "b.txt"}, wc, env).exitCode, 0);
    QCOMPARE(runProcess("svn", {"commit", "-q", "-m", "base"}, wc, env).exitCode, 0);
    // a.txt gets a text change and a property, b.txt a property alone and c.txt is new, so
    // property blocks occur both after hunks and without any.
    QVERIFY(writeFile(wc + "/a.txt", numberedLines(6, "a")));
    QCOMPARE(runProcess("svn", {"propset", "-q", "svn:eol-style", "native", "a.txt"}, wc, env).exitCode, 0);
    QCOMPARE(runProcess("svn", {"propset", "-q", "custom", "value", "b.txt"}, wc, env).exitCode, 0);
    QVERIFY(writeFile(wc + "/c.txt", "new\n"));
    QCOMPARE(runProcess("svn", {"add", "-q", "c.txt"}, wc, env).exitCode, 0);
    const ProcessResult r = runProcess("svn", {"diff"}, wc, env);
    QCOMPARE(r.exitCode, 0);
    // The check makes sure that the sample has a property block. Its lines also begin with "+",
    // such as "+native", but must not count as text: a.txt still has one added line.
    QVERIFY(r.out.contains("Property changes on: a.txt"));
    const ScanOutcome o = scanWritten(m_repo.scratch("svn.patch"), r.out);
    QVERIFY2(!o.failed, qPrintable(o.message));
    const DiffFile* a = fileNamed(o, "a.txt");
    QVERIFY(a);
    QCOMPARE(a->added, 1);
    QCOMPARE(a->oldPath(), QStringLiteral("a.txt"));
    QVERIFY(!a->truncated);
    QCOMPARE(a->sectionStart, r.out.indexOf("Index: a.txt"));
    const DiffFile* b = fileNamed(o, "b.txt");
    QVERIFY(b);
    QVERIFY(!b->truncated);
    // A change of properties alone still gives the file an entry, with no hunks and not marked as
    // cut off.
    QVERIFY(b->hunkDigests().isEmpty());
    const DiffFile* c = fileNamed(o, "c.txt");
    QVERIFY(c);
    QCOMPARE(c->added, 1);
}

// The macro supplies a main() with a QCoreApplication, so no display is needed. The .moc file is
// included because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestScanRealTools)
#include "test_scan_realtools.moc"
