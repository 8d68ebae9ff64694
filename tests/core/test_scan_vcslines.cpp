// The lines by which Breezy, Mercurial and fossil name files, on diffs those
// tools write at test time, checked against what each says of its working
// tree (brz status, hg status, fossil changes). Their lookalikes are among
// the hand-made lines of test_scan_prefixes.

#include "support/fixtures.h"
#include "support/producers.h"

#include "scan/labels.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace patch;
using namespace patch::test;

namespace {

// Builds small trees with Breezy, Mercurial and fossil, changes them, and scans the diffs these
// tools write. The expected result comes from the tool itself: its status output is turned into
// sorted lines of a letter and a path, the form in which listing() gives the scanned files, and
// the two lists must be equal. Further checks cover what a status does not tell, such as old
// paths, line counts and where a section starts. initTestCase must run first, as each tool call
// uses the environment it sets up in m_env.
QStringList listing(const ScanOutcome& o) { return sorted(letterListing(o)); }

QString trimmed(const QByteArray& bytes) { return QString::fromUtf8(bytes.trimmed()); }

// brz status: a section per kind ("added:", "renamed:" ...) of indented
// names; a renamed file that changed too is listed in both and shown renamed.
QStringList breezyStatus(const QByteArray& output)
{
    QMap<QString, QChar> letters;
    QChar letter;
    for (const QByteArray& line : output.split('\n')) {
        if (line.isEmpty())
            continue;
        if (!line.startsWith(' ')) {
            // The heading's letter holds for the indented names below it until the next heading. A
            // section that is not known gives '?', so its names stay in the list and show up as a
            // difference.
            letter = line.startsWith("added") ? 'A' : line.startsWith("removed") ? 'D'
                   : line.startsWith("renamed")                                  ? 'R'
                   : line.startsWith("modified")                                 ? 'M'
                                                                                 : '?';
            continue;
        }
        QString name = trimmed(line);
        // A rename is listed as "old => new" and is filed under its new name: in "moved.txt =>
        // moved-to.txt" the arrow is at 9, and the name starts at 13.
        if (const qsizetype arrow = name.indexOf(QLatin1String(" => ")); arrow >= 0)
            name = name.sliced(arrow + 4);
        // A rename wins in either order of the sections: R is not overwritten by a later M, and an
        // earlier M is replaced by R.
        if (!letters.contains(name) || letter == 'R')
            letters[name] = letter;
    }
    QStringList out;
    for (auto it = letters.cbegin(); it != letters.cend(); ++it)
        out << it.value() + QLatin1Char(' ') + it.key();
    return sorted(out);
}

// hg status -C: "A x" followed by "  source" for a copy.
QStringList mercurialStatus(const QByteArray& output, bool copies)
{
    QStringList out;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("  ")) {
            // The indented source line belongs to the entry before it, so "A copy.txt" followed by
            // "  src.txt" becomes "C copy.txt". With copies false the A stays, because a plain hg
            // diff shows a copy as a new file.
            if (copies && !out.isEmpty() && out.last().startsWith('A'))
                out.last().replace(0, 1, QLatin1Char('C'));
        } else if (line.size() > 2 && line[1] == ' ') {
            out << QString::fromUtf8(line);
        }
    }
    return sorted(out);
}

// fossil changes: "ADDED      x", "EDITED     x", "DELETED    x".
QStringList fossilChanges(const QByteArray& output)
{
    QStringList out;
    for (const QByteArray& line : output.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QByteArray word = line.first(space);
        const char letter = word == "ADDED" ? 'A' : word == "DELETED" ? 'D' : word == "EDITED" ? 'M' : '?';
        // The padding between word and name goes with trimmed(), so "EDITED     m.txt" becomes "M
        // m.txt". Words without a letter of their own give '?', which then fails the comparison.
        out << QString::fromUtf8(QByteArray(1, letter) + ' ' + line.sliced(space).trimmed());
    }
    return sorted(out);
}

}  // namespace

class TestScanVcsLines : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void breezy();
    void mercurial_data();
    void mercurial();
    void mercurialRevisions();
    void fossil_data();
    void fossil();

private:
    QByteArray run(const QString& program, const QStringList& arguments, const QString& dir);

    // Holds every tree the tests make and serves as HOME as well. Tests share it, so each one, and
    // each row of a data table, needs a folder name of its own.
    QTemporaryDir m_dir;
    // Filled by initTestCase and passed to each tool, whether through run() or through runProcess
    // directly.
    QProcessEnvironment m_env;
};

QByteArray TestScanVcsLines::run(const QString& program, const QStringList& arguments, const QString& dir)
{
    return produce(program, arguments, dir, m_env);
}

void TestScanVcsLines::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_env = QProcessEnvironment::systemEnvironment();
    // A home in the temporary folder keeps the settings of whoever runs the tests from changing
    // the diffs, and keeps the tools from writing into the real home.
    m_env.insert("HOME", m_dir.path());
    m_env.insert("USER", "tester");
    // The status parsers look for English words such as "added" and "renamed", so the messages
    // must not be translated. The UTF-8 part covers file names.
    m_env.insert("LC_ALL", "C.UTF-8");
    // Makes Mercurial ignore settings that alter its output, such as aliases and colours, so that
    // it is fit to be parsed.
    m_env.insert("HGPLAIN", "1");
    m_env.insert("HGUSER", "Tester <tester@example.org>");
    m_env.insert("BRZ_EMAIL", "Tester <tester@example.org>");
}

void TestScanVcsLines::breezy()
{
    const QString tree = m_dir.path() + "/brz";
    QCOMPARE(runProcess("brz", {"init", "-q", tree}, QString(), m_env).exitCode, 0);
    // The binary content starts with a NUL, so its length is given: built from the pointer alone,
    // the array would be empty.
    QVERIFY(writeTree(tree, {{"m.txt", "a\nb\n"}, {"moved.txt", "r\n"}, {"edited.txt", "q\n"}, {"gone.txt", "g\n"},
                             {"bin.dat", QByteArray("\0\1bin", 5)}}));
    run("brz", {"add", "-q"}, tree);
    run("brz", {"commit", "-q", "-m", "base"}, tree);
    QVERIFY(writeFile(tree + "/m.txt", "a\nB\n"));
    run("brz", {"mv", "-q", "moved.txt", "moved-to.txt"}, tree);
    // Two renames for two cases: moved.txt keeps its content, while this one is also edited in the
    // next step and so appears in two sections of brz status.
    run("brz", {"mv", "-q", "edited.txt", "edited-to.txt"}, tree);
    QVERIFY(writeFile(tree + "/edited-to.txt", "q\nz\n"));
    run("brz", {"rm", "-q", "gone.txt"}, tree);
    QVERIFY(writeFile(tree + "/added.txt", "new\n"));
    QVERIFY(writeFile(tree + "/bin.dat", QByteArray("\0\2bin", 5)));
    run("brz", {"add", "-q", "added.txt"}, tree);

    const QByteArray patch = run("brz", {"diff"}, tree);
    // Makes sure Breezy wrote the kind of line this test is about before the scan is judged by it.
    QVERIFY(patch.contains("=== renamed file 'moved.txt' => 'moved-to.txt'\n"));
    const ScanOutcome o = scanBytes(patch);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(listing(o), breezyStatus(run("brz", {"status"}, tree)));
    const DiffFile* moved = fileNamed(o, "moved-to.txt");
    QVERIFY(moved);
    QCOMPARE(moved->oldPath(), QStringLiteral("moved.txt"));
    // A rename without an edit has a heading but no hunks, and must still be listed as a file with
    // both of its paths.
    QCOMPARE(moved->hunkCount, 0);
    const DiffFile* edited = fileNamed(o, "edited-to.txt");
    QVERIFY(edited);
    QCOMPARE(edited->oldPath(), QStringLiteral("edited.txt"));
    QCOMPARE(edited->added, 1);
    QVERIFY(fileNamed(o, "bin.dat") && fileNamed(o, "bin.dat")->binary);
    // Each section begins at its "=== " line.
    for (const DiffFile& f : o.files)
        QVERIFY(patch.mid(f.sectionStart).startsWith("=== "));

    // The same change committed and sent as a merge directive: its patch
    // is read, the bundle's base64 after it is none of its files.
    const QByteArray status = run("brz", {"status"}, tree);
    // The status above is taken before this commit, since afterwards the tree has no changes left
    // to report.
    run("brz", {"commit", "-q", "-m", "change"}, tree);
    // The range starts at revision 1, the base commit, so the directive carries the second commit.
    // The dash sends it to standard output.
    const QByteArray sent = run("brz", {"send", "-q", "-r", "1..", "-o", "-", "."}, tree);
    // Both parts must be there, or the scan below would not show that the bundle after the patch
    // adds no files.
    QVERIFY(sent.contains("# Begin patch\n") && sent.contains("# Begin bundle\n"));
    const ScanOutcome directive = scanBytes(sent);
    QVERIFY2(!directive.failed, qPrintable(directive.message));
    QCOMPARE(listing(directive), breezyStatus(status));
}

void TestScanVcsLines::mercurial_data()
{
    QTest::addColumn<bool>("git");
    QTest::newRow("hg diff") << false;
    QTest::newRow("hg diff --git") << true;
}

void TestScanVcsLines::mercurial()
{
    QFETCH(bool, git);
    // Both rows run in the same temporary folder, so each needs its own repository: a second init
    // in the first one would fail.
    const QString repo = m_dir.path() + (git ? "/hg-git" : "/hg");
    QCOMPARE(runProcess("hg", {"init", repo}, QString(), m_env).exitCode, 0);
    QVERIFY(writeTree(repo, {{"m.txt", "a\nb\n"}, {"src.txt", "c\nd\n"}, {"sub/bin.dat", QByteArray("\0\1bin", 5)}}));
    run("hg", {"add", "-q"}, repo);
    run("hg", {"commit", "-q", "-m", "base"}, repo);
    run("hg", {"cp", "-q", "src.txt", "copy.txt"}, repo);
    // The copy gets one line more than its source, which stays as it was. That makes the line
    // count differ between the two forms of diff checked at the end.
    QVERIFY(writeTree(repo, {{"m.txt", "a\nB\n"}, {"copy.txt", "c\nd\ne\n"}, {"sub/bin.dat", QByteArray("\0\2bin", 5)}}));

    const QByteArray patch = run("hg", git ? QStringList{"diff", "--git"} : QStringList{"diff"}, repo);
    // The plain form names a binary file in a sentence, with no paths in header lines to fall back
    // on.
    if (!git)
        QVERIFY(patch.contains("Binary file sub/bin.dat has changed"));
    const ScanOutcome o = scanBytes(patch);
    QVERIFY2(!o.failed, qPrintable(o.message));
    // The flag doubles as the parser's choice of letter: copy.txt is expected as C in the git form
    // and as A in the plain one.
    QCOMPARE(listing(o), mercurialStatus(run("hg", {"status", "-C"}, repo), git));
    QVERIFY(fileNamed(o, "sub/bin.dat") && fileNamed(o, "sub/bin.dat")->binary);
    const DiffFile* copy = fileNamed(o, "copy.txt");
    QVERIFY(copy);
    if (git) {
        // The copy's diff is against its source.
        QCOMPARE(copy->oldPath(), QStringLiteral("src.txt"));
        QCOMPARE(fileDetailText(*copy), QStringLiteral("Copied from src.txt"));
        QCOMPARE(copy->added, 1);
        QVERIFY(copy->needsMaterializing());
    } else {
        // The plain form has no notion of a copy, so all three lines of copy.txt count as added,
        // against one in the git form.
        QCOMPARE(copy->added, 3);
    }
}

void TestScanVcsLines::mercurialRevisions()
{
    // "diff -r <hash> -r <hash> path" between two changesets: the hashes
    // are never a path.
    const QString repo = m_dir.path() + "/hg-revs";
    QCOMPARE(runProcess("hg", {"init", repo}, QString(), m_env).exitCode, 0);
    QVERIFY(writeTree(repo, {{"doc/pic.bin", QByteArray("\0\1pic", 5)}, {"doc/text.txt", "one\n"}}));
    run("hg", {"add", "-q"}, repo);
    run("hg", {"commit", "-q", "-m", "one"}, repo);
    QVERIFY(writeTree(repo, {{"doc/pic.bin", QByteArray("\0\2pic", 5)}, {"doc/text.txt", "two\n"}}));
    run("hg", {"commit", "-q", "-m", "two"}, repo);
    // Mercurial numbers local revisions from 0, so these are the two commits just made.
    const QByteArray patch = run("hg", {"diff", "-r", "0", "-r", "1"}, repo);
    QVERIFY(patch.startsWith("diff -r "));
    const ScanOutcome o = scanBytes(patch);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(listing(o), mercurialStatus(run("hg", {"status", "--rev", "0:1"}, repo), false));
    // The fixed list backs up the comparison above, which would also hold if the scan and the
    // status parser both came out empty.
    QCOMPARE(listing(o), sorted({"M doc/pic.bin", "M doc/text.txt"}));
}

void TestScanVcsLines::fossil_data()
{
    QTest::addColumn<bool>("newFiles");
    QTest::newRow("fossil diff") << false;
    QTest::newRow("fossil diff -N") << true;
}

void TestScanVcsLines::fossil()
{
    QFETCH(bool, newFiles);
    const QString name = newFiles ? "fossil-n" : "fossil";
    const QString checkout = m_dir.path() + '/' + name;
    // The folder has to exist first, because fossil opens a checkout in its working directory. The
    // repository itself is a single file beside it.
    QVERIFY(QDir().mkpath(checkout));
    run("fossil", {"init", m_dir.path() + '/' + name + ".fossil"}, m_dir.path());
    run("fossil", {"open", "--force", m_dir.path() + '/' + name + ".fossil"}, checkout);
    QVERIFY(writeTree(checkout, {{"m.txt", "a\nb\n"}, {"gone.txt", "g\n"}, {"bin.dat", QByteArray("\0\1bin", 5)}}));
    run("fossil", {"add", "m.txt", "gone.txt", "bin.dat"}, checkout);
    // Keeps the commit from stopping at a question about file contents, such as the binary file,
    // which no one is there to answer.
    run("fossil", {"commit", "-m", "base", "--no-warnings"}, checkout);
    // fossil trusts a file's time and size: within the second of the
    // commit, only a new size tells it the file changed.
    run("fossil", {"rm", "gone.txt"}, checkout);
    // Both edited files change in size, m.txt from 4 to 6 bytes and bin.dat from 5 to 6, so fossil
    // notices them however fast the test runs.
    QVERIFY(writeTree(checkout,
                      {{"m.txt", "a\nB\nc\n"}, {"added.txt", "new\n"}, {"bin.dat", QByteArray("\0\2bin2", 6)}}));
    run("fossil", {"add", "added.txt"}, checkout);

    const QByteArray patch = run("fossil", newFiles ? QStringList{"diff", "-N"} : QStringList{"diff"}, checkout);
    QVERIFY(patch.contains("ADDED    added.txt\n"));
    // The message stands in for the content of bin.dat, so the file must be recognised as changed
    // and binary without any hunk.
    QVERIFY2(patch.contains("cannot compute difference between binary files"), patch.constData());
    const ScanOutcome o = scanBytes(patch);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(listing(o), fossilChanges(run("fossil", {"changes"}, checkout)));
    QVERIFY(fileNamed(o, "bin.dat") && fileNamed(o, "bin.dat")->binary);
    const DiffFile* added = fileNamed(o, "added.txt");
    QVERIFY(added);
    QVERIFY(added->oldPath().isEmpty());
    // Without -N the diff has just the ADDED line for a new file, so there is nothing to count.
    // With it the one line of content follows.
    QCOMPARE(added->added, newFiles ? 1 : 0);
    // The section starts at the ADDED line and not at a header further down. There is one added
    // file, so the first match is the right one.
    QCOMPARE(added->sectionStart, patch.indexOf("ADDED "));
}

// No window system is needed here either. The programs brz, hg and fossil must be installed, as
// the tests run them for real.
QTEST_GUILESS_MAIN(TestScanVcsLines)
#include "test_scan_vcslines.moc"
