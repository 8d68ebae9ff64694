// The scanner on patches of producers other than git's diff, written at test
// time: Subversion (with and without --git), CVS, an octopus merge's
// combined diff and a mail whose author header git folds.

#include "support/fixtures.h"
#include "support/producers.h"

#include "scan/commitmeta.h"
#include "scan/labels.h"

#include <QDir>
#include <QTest>

using namespace patch;
using patch::test::fileNamed;
using namespace patch::test;

namespace {

// A larger count only appends lines, so going from numbered(5) to numbered(6) is a change of
// exactly one added line. The counts expected below rest on that.
QByteArray numbered(int count) { return numberedLines(count, "line"); }

// "path letter" for every file, in order.
QStringList listing(const ScanOutcome& o)
{
    // The list keeps the order of the scan and any repeated path, so comparing it with a literal
    // list checks the number of files, their order and their statuses in one step.
    QStringList out;
    for (const DiffFile& f : o.files)
        out << f.displayPath() + QLatin1Char(' ') + statusLetter(f.status);
    return out;
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and they share m_repo. foldedAuthor
// relies on this: it expects f.txt as modified, which holds because octopusMerge has committed
// that file before. The Subversion and CVS slots keep their data in scratch folders and leave the
// git history alone. Each patch is handed to scanBytes from memory.
class TestScanProducers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void subversion_data();
    void subversion();
    void cvs();
    void octopusMerge();
    void foldedAuthor();
    void finalNewlineOnly();

private:
    GitRepo m_repo;
    // The repository's environment with HOME moved into the scratch area, so svn and cvs do not
    // pick up the settings of the user who runs the tests.
    QProcessEnvironment m_env;
    // The working copy stays uncommitted after initTestCase, because `svn diff` reports just the
    // pending changes.
    QString m_svnWc;
};

void TestScanProducers::initTestCase()
{
    QVERIFY(m_repo.isValid());
    m_env = m_repo.environment();
    m_env.insert("HOME", m_repo.scratch("home"));
    QVERIFY(QDir().mkpath(m_repo.scratch("home")));

    // A Subversion working copy with a modified, a deleted, an added and a
    // binary file.
    const QString repoDir = m_repo.scratch("svnrepo");
    m_svnWc = m_repo.scratch("svnwc");
    // A failed check in initTestCase keeps Qt Test from running the other slots, so they can take
    // the working copy for granted.
    QCOMPARE(runProcess("svnadmin", {"create", repoDir}, QString(), m_env).exitCode, 0);
    QCOMPARE(runProcess("svn", {"checkout", "-q", "file://" + repoDir, m_svnWc}, QString(), m_env).exitCode, 0);
    QVERIFY(writeFile(m_svnWc + "/mod.txt", numbered(5)));
    QVERIFY(writeFile(m_svnWc + "/del.txt", numbered(3)));
    // The length is given because the data starts with a NUL byte, at which a plain C string would
    // end. That NUL also makes svn treat the file as binary.
    QVERIFY(writeFile(m_svnWc + "/pic.bin", QByteArray("\0\1pic", 5)));
    QCOMPARE(runProcess("svn", {"add", "-q", "mod.txt", "del.txt", "pic.bin"}, m_svnWc, m_env).exitCode, 0);
    QCOMPARE(runProcess("svn", {"commit", "-q", "-m", "base"}, m_svnWc, m_env).exitCode, 0);
    // From here on nothing is committed: one line more in mod.txt, del.txt scheduled for removal
    // and add.txt for addition are what the text rows expect.
    QVERIFY(writeFile(m_svnWc + "/mod.txt", numbered(6)));
    QCOMPARE(runProcess("svn", {"rm", "-q", "del.txt"}, m_svnWc, m_env).exitCode, 0);
    QVERIFY(writeFile(m_svnWc + "/add.txt", "new\n"));
    QCOMPARE(runProcess("svn", {"add", "-q", "add.txt"}, m_svnWc, m_env).exitCode, 0);
}

void TestScanProducers::subversion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("binary");
    const QStringList text = {"add.txt A", "del.txt D", "mod.txt M"};
    QTest::newRow("svn diff --git") << QStringList{"diff", "--git"} << text << false;
    QTest::newRow("svn diff") << QStringList{"diff"} << text << false;
    // The binary rows name pic.bin because the three text changes are still pending and would be
    // listed too. They also have to come last: subversion() rewrites pic.bin for them, and from
    // then on a diff of the whole working copy would include it.
    QTest::newRow("svn diff --git, binary") << QStringList{"diff", "--git", "pic.bin"} << QStringList{"pic.bin M"}
                                            << true;
    QTest::newRow("svn diff, binary") << QStringList{"diff", "pic.bin"} << QStringList{"pic.bin M"} << true;
}

void TestScanProducers::subversion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(bool, binary);
    // One byte differs from the committed content, \2 in place of \1. The second binary row writes
    // the same bytes again, which still differ from the commit.
    if (binary)
        QVERIFY(writeFile(m_svnWc + "/pic.bin", QByteArray("\0\2pic", 5)));
    const QByteArray diff = produce("svn", arguments, m_svnWc, m_env);
    QVERIFY(diff.startsWith("Index: "));
    const ScanOutcome o = scanBytes(diff);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(listing(o), files);
    // Every file's section starts at its "Index: " line, and they tile.
    qsizetype from = 0;
    for (const DiffFile& f : o.files) {
        // Each search starts one byte after the previous section's start. With add.txt at 0,
        // "Index: del.txt" is looked for from 1, so sections out of order would not match.
        QCOMPARE(f.sectionStart, diff.indexOf("Index: " + f.displayPath().toUtf8(), from));
        from = f.sectionStart + 1;
        QCOMPARE(f.binary, binary);
        QVERIFY(!f.truncated);
    }
    for (int i = 0; i + 1 < o.files.size(); ++i)
        QCOMPARE(o.files[i].sectionEnd, o.files[i + 1].sectionStart);
    // The binary rows hold pic.bin alone, so the three text files looked up below are absent from
    // them.
    if (binary)
        return;
    // The pointers are used without a null check because the comparison with `files` has already
    // shown that all three names are there.
    const DiffFile* added = fileNamed(o, "add.txt");
    QVERIFY(added->oldPath().isEmpty());
    QCOMPARE(added->added, 1);
    const DiffFile* deleted = fileNamed(o, "del.txt");
    QVERIFY(deleted->newPath().isEmpty());
    QCOMPARE(deleted->removed, 3);
    const DiffFile* modified = fileNamed(o, "mod.txt");
    // svn puts a label such as "(working copy)" after the path in the header lines. Equal paths
    // show that the labels did not end up in them.
    QCOMPARE(modified->oldPath(), modified->newPath());
    QCOMPARE(modified->added, 1);
}

void TestScanProducers::cvs()
{
    const QString root = m_repo.scratch("cvsroot");
    const QString import = m_repo.scratch("cvsimport");
    const QString work = m_repo.scratch("cvswork");
    // A copy, so that CVSROOT does not reach the other slots through m_env.
    QProcessEnvironment env = m_env;
    env.insert("CVSROOT", root);
    QCOMPARE(runProcess("cvs", {"-Q", "init"}, QString(), env).exitCode, 0);
    QVERIFY(writeFile(import + "/f.c", numbered(5)));
    QVERIFY(writeFile(import + "/g.c", numbered(3)));
    // `cvs import` takes the current folder as its source, hence the run inside `import`. The
    // arguments after the message are the module, the vendor tag and the release tag.
    QCOMPARE(runProcess("cvs", {"-Q", "import", "-m", "init", "proj", "vendor", "start"}, import, env).exitCode, 0);
    QVERIFY(QDir().mkpath(work));
    QCOMPARE(runProcess("cvs", {"-Q", "checkout", "proj"}, work, env).exitCode, 0);
    const QString wc = work + "/proj";
    QVERIFY(writeFile(wc + "/f.c", numbered(6)));
    QVERIFY(writeFile(wc + "/h.c", "new\n"));
    QCOMPARE(runProcess("cvs", {"-Q", "add", "h.c"}, wc, env).exitCode, 0);
    // -f deletes the working file as well; cvs does not schedule a removal while the file is still
    // there.
    QCOMPARE(runProcess("cvs", {"-Q", "rm", "-f", "g.c"}, wc, env).exitCode, 0);

    // -u alone leaves out the added and removed files; -N shows them.
    const QByteArray plain = produce("cvs", {"diff", "-u"}, wc, env);
    // cvs writes these lines of its own between "Index: " and the hunks. The check makes sure the
    // sample has them before the scan is judged on it.
    QVERIFY(plain.contains("RCS file: ") && plain.contains("retrieving revision"));
    const ScanOutcome one = scanBytes(plain);
    QVERIFY2(!one.failed, qPrintable(one.message));
    QCOMPARE(listing(one), QStringList{"f.c M"});
    QCOMPARE(one.files[0].sectionStart, 0);
    QCOMPARE(one.files[0].added, 1);

    const QByteArray all = produce("cvs", {"diff", "-uN"}, wc, env);
    const ScanOutcome o = scanBytes(all);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(listing(o), (QStringList{"f.c M", "g.c D", "h.c A"}));
    for (const DiffFile& f : o.files)
        QCOMPARE(f.sectionStart, all.indexOf("Index: " + f.displayPath().toUtf8()));
    QCOMPARE(fileNamed(o, "g.c")->removed, 3);
    QCOMPARE(fileNamed(o, "h.c")->added, 1);
}

void TestScanProducers::octopusMerge()
{
    QVERIFY(m_repo.write("f.txt", "base\n"));
    QVERIFY(m_repo.commitAll("base"));
    bool ok = false;
    // Both branches start at main and add a file of their own, so the merge has no conflict, which
    // an octopus merge would not accept.
    for (const char* branch : {"one", "two"}) {
        m_repo.git({"checkout", "-q", "-b", branch, "main"}, &ok);
        QVERIFY(ok);
        QVERIFY(m_repo.write(QString::fromLatin1(branch) + ".txt", "x\n"));
        QVERIFY(m_repo.commitAll(branch));
    }
    m_repo.git({"checkout", "-q", "main"}, &ok);
    // main needs a commit of its own. Otherwise it would be an ancestor of both branches, and git
    // would drop it from the parents of the merge.
    QVERIFY(m_repo.write("main.txt", "m\n"));
    QVERIFY(m_repo.commitAll("main"));
    // --no-commit leaves the merge open, so that the edit of f.txt becomes part of the merge
    // commit itself.
    m_repo.git({"merge", "-q", "--no-commit", "one", "two"}, &ok);
    QVERIFY(ok);
    // A change none of the three parents has shows in the combined diff.
    QVERIFY(m_repo.write("f.txt", "changed\n"));
    QVERIFY(m_repo.commitAll("octopus"));
    // The line holds the commit followed by its parents: 1 + 3 = 4 words.
    QCOMPARE(m_repo.git({"rev-list", "--parents", "-1", "HEAD"}).trimmed().split(' ').size(), 4);
    const QByteArray cc = m_repo.git({"show", "--cc", "--format=", "HEAD"}, &ok);
    QVERIFY(ok);
    // A combined hunk header has one @ more than there are parents, so three parents give four,
    // with three old ranges and one new.
    QVERIFY(cc.contains("\n@@@@ -1,1 -1,1 -1,1 +1,1 @@@@\n"));

    const ScanOutcome alone = scanBytes(cc);
    QVERIFY(alone.failed);
    QCOMPARE(alone.message, QStringLiteral("Combined diffs (@@@) are not supported"));
    // The refused file is still listed although the scan as a whole failed, since nothing else in
    // the patch could be used.
    QCOMPARE(listing(alone), QStringList{"f.txt U"});

    // Next to a normal file only that file is refused.
    const QByteArray plain = m_repo.git({"diff", "HEAD~1", "HEAD", "--", "f.txt"}, &ok);
    QVERIFY(ok);
    const ScanOutcome both = scanBytes(plain + cc);
    QVERIFY2(!both.failed, qPrintable(both.message));
    // Two sections for one path stay two entries. The second is therefore reached by index below,
    // not by name.
    QCOMPARE(listing(both), (QStringList{"f.txt M", "f.txt U"}));
    QCOMPARE(both.files[1].note(), QStringLiteral("Combined diffs (@@@) are not supported"));
}

void TestScanProducers::foldedAuthor()
{
    QVERIFY(m_repo.write("f.txt", "by avar\n"));
    bool ok = false;
    m_repo.git({"add", "f.txt"}, &ok);
    QVERIFY(ok);
    const QString author = QStringLiteral("\u00C6var Arnfj\u00F6r\u00F0 Bjarmason");
    // The encoded name brings the From line to 60 characters, and the address with its space adds
    // 19. That makes 79, over git's limit of 78, so the address is folded.
    m_repo.git({"commit", "-q", "-m", "Long author", "--author=" + author + " <avar@example.com>"}, &ok);
    QVERIFY(ok);
    const QByteArray mail = m_repo.git({"format-patch", "--stdout", "-1", "HEAD"}, &ok);
    QVERIFY(ok);
    // git encodes the name and folds the address onto a line of its own.
    QVERIFY(mail.contains("From: =?UTF-8?q?") && mail.contains("?=\n <avar@example.com>\n"));
    const ScanOutcome o = scanBytes(mail);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(o.commits.size(), 1);
    // The scan joins the folded line with a single space but leaves the name encoded; cleanSubject
    // decodes it in the next check.
    QVERIFY(o.commits[0].author.endsWith(QStringLiteral("?= <avar@example.com>")));
    QCOMPARE(cleanSubject(QStringLiteral("x ") + o.commits[0].author).mid(2), author + " <avar@example.com>");
    QCOMPARE(cleanSubject(o.commits[0].subject), QStringLiteral("Long author"));
    QCOMPARE(listing(o), QStringList{"f.txt M"});
}

// Only the final line feed changes: git counts one line out and one in, and
// the file has a real change.
void TestScanProducers::finalNewlineOnly()
{
    // The middle commit adds the final line feed to tail.txt and the last one takes it away again.
    // kept.txt changes its first line in the middle commit only, so its unterminated last line is
    // context there.
    QVERIFY(m_repo.write("tail.txt", "a\nlast"));
    QVERIFY(m_repo.write("kept.txt", "a\nsame"));
    QVERIFY(m_repo.commitAll("no newline"));
    QVERIFY(m_repo.write("tail.txt", "a\nlast\n"));
    QVERIFY(m_repo.write("kept.txt", "b\nsame"));
    QVERIFY(m_repo.commitAll("newline"));
    QVERIFY(m_repo.write("tail.txt", "a\nlast"));
    QVERIFY(m_repo.commitAll("no newline again"));
    bool ok = false;
    // The first range covers both files and the second tail.txt alone, so the line feed is tested
    // once as added and once as removed.
    for (const char* range : {"HEAD~2..HEAD~1", "HEAD~1..HEAD"}) {
        const QByteArray diff = m_repo.git({"diff", range}, &ok);
        QVERIFY(ok);
        QVERIFY(diff.contains("\\ No newline at end of file"));
        const QString patchPath = m_repo.scratch("tail.patch");
        QVERIFY(writeFile(patchPath, diff));
        const QList<NumstatRow> rows = parseNumstat(m_repo.git({"apply", "--numstat", patchPath}));
        const ScanOutcome o = scanBytes(diff);
        QVERIFY2(!o.failed, qPrintable(o.message));
        // The sizes are compared first because the loop uses one index for both lists.
        QCOMPARE(o.files.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(o.files[i].displayPath(), rows[i].path);
            QCOMPARE(o.files[i].added, rows[i].added);
            QCOMPARE(o.files[i].removed, rows[i].removed);
        }
        const DiffFile* tail = fileNamed(o, "tail.txt");
        QVERIFY(tail);
        QCOMPARE(tail->added, 1);
        QCOMPARE(tail->removed, 1);
        // The text "last" is the same on both sides, yet the change must not be put down to line
        // endings or whitespace.
        QVERIFY(!tail->noTextChanges && !tail->lineEndingOnly && !tail->whitespaceOnly);
        QVERIFY(!fileDetailText(*tail).contains("No text changes"));
    }
}

QTEST_GUILESS_MAIN(TestScanProducers)
#include "test_scan_producers.moc"
