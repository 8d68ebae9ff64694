// Commit logs without mail headers, written at test time by git (`log -p` in
// each format that prints "commit <hash>", with --stat and --decorate, and
// `show`), Mercurial (`export` of several changesets) and Breezy (`log -p`).
// Each commit, its files, letters and counts are compared with what the
// tool itself says of them; every fixture is also scanned in pieces.

#include "support/committext.h"
#include "support/fixtures.h"
#include "support/toolrepo.h"

#include "scan/labels.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

using namespace patch;
using namespace patch::test;

namespace {

// What the tool says of one commit.
struct ExpectedFile {
    QString letter;  // empty: the letter and the binary flag are left unchecked
    QString path;
    int added = 0;
    int removed = 0;
    bool binary = false;
};

// One commit as the tool itself reports it. The order of files matters, because compareCommits
// pairs them by position with the scan's file indices. An empty sha, author or date is still
// compared, so it means that the scan must find none, unlike an empty letter in ExpectedFile,
// which turns a check off.
struct ExpectedCommit {
    QString sha;
    QString author;
    QString date;
    QString subject;
    QString message;  // as the tool prints its whole text, trailing blank lines dropped
    QList<ExpectedFile> files;
};

// Drops white space from the end only, so the indentation of a message's first line survives,
// which trimmed() would take away. "  a\n\n" becomes "  a", and a text of nothing but blanks
// becomes empty.
QString trimmedEnd(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// The commits of `o` against the tool's, in order: hash, author, date,
// subject, message and every file of each.
void compareCommits(const QByteArray& patch, const ScanOutcome& o, const QList<ExpectedCommit>& expected)
{
    // A failed check returns from this function alone, not from the test that called it. The tests
    // here call it as their last step, so nothing runs on after a failure.
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(o.commits.size(), expected.size());
    for (int c = 0; c < expected.size(); ++c) {
        const CommitInfo& got = o.commits[c];
        const ExpectedCommit& want = expected[c];
        // Put in front of each failure text, since one call compares many commits and a bare
        // mismatch would not tell which one it was.
        const QByteArray where = "commit " + QByteArray::number(c) + " " + want.subject.toUtf8();
        QVERIFY2(got.sha == want.sha, where + ": sha " + got.sha.toUtf8());
        QVERIFY2(got.author == want.author, where + ": author " + got.author.toUtf8());
        QVERIFY2(got.date == want.date, where + ": date " + got.date.toUtf8());
        QVERIFY2(got.subject == want.subject, where + ": subject " + got.subject.toUtf8());
        // The scan records the message as a range of offsets, so `patch` must be the very bytes
        // that were scanned. Other bytes would give the wrong text even for a right range.
        QVERIFY2(messageText(patch, got.message) == want.message,
                 where + ": message " + messageText(patch, got.message).toUtf8());
        QVERIFY(!got.message.cut);
        // Has to come before the loop below, which indexes got.fileIndices by the expected files'
        // positions and would run past its end if the scan found fewer.
        QVERIFY2(got.fileIndices.size() == want.files.size(),
                 where + ": " + QByteArray::number(got.fileIndices.size()) + " files");
        int added = 0;
        int removed = 0;
        for (int i = 0; i < want.files.size(); ++i) {
            // The link is checked both ways: the commit's index leads to the file here, and the
            // file's commitIndex must lead back to this commit.
            const DiffFile& f = o.files[got.fileIndices[i]];
            const ExpectedFile& w = want.files[i];
            const QByteArray file = where + " file " + w.path.toUtf8();
            QVERIFY2(f.displayPath() == w.path, file + ": shown as " + f.displayPath().toUtf8());
            QVERIFY2(f.commitIndex == c, file);
            if (!w.letter.isEmpty()) {
                QVERIFY2(statusLetter(f.status) == w.letter, file + ": letter " + statusLetter(f.status).toUtf8());
                QVERIFY2(f.binary == w.binary, file);
            }
            QVERIFY2(f.added == w.added && f.removed == w.removed,
                     file + ": counts " + QByteArray::number(f.added) + " " + QByteArray::number(f.removed));
            QVERIFY2(!f.truncated, file + ": truncated");
            added += f.added;
            removed += f.removed;
        }
        // The commit keeps totals of its own, so they are compared with the sums over its files.
        // Right files with a wrong total would otherwise pass.
        QCOMPARE(got.added, added);
        QCOMPARE(got.removed, removed);
    }
    // A log's header and message lie outside every file section.
    for (const CommitInfo& c : o.commits) {
        // A negative start stands for a commit without a message, which has no range to check.
        // Otherwise the ranges must not overlap: the message ends at or before the section's
        // start, or starts at or after its end. Each message is held against the files of all
        // commits, not just its own.
        for (const DiffFile& f : o.files)
            QVERIFY(c.message.start < 0 || c.message.end <= f.sectionStart || c.message.start >= f.sectionEnd);
    }
}

// Git's own account of the commits `log` shows with `options`: hash,
// author, date, subject and message from --format, files from
// --name-status and counts from --numstat.
QList<ExpectedCommit> gitCommits(const GitRepo& repo, const QStringList& options, const QString& dateFormat)
{
    QList<ExpectedCommit> commits;
    const auto field = [&](const QString& format) {
        // Every record starts with byte 1, which lets a message span many lines without being
        // split. For two commits the output is "\x01A\n\x01B\n", which splits into "", "A\n" and
        // "B\n"; mid(1) drops the empty piece in front, so index c is the commit's position in the
        // log.
        return repo.git(QStringList{"log", "--no-decorate", "--format=%x01" + format} + options).split('\x01').mid(1);
    };
    // Each field comes from its own run of git and the lists are paired by position. This works
    // because the same options select the same commits in the same order each time.
    const QByteArrayList shas = field("%H");
    const QByteArrayList authors = field("%an <%ae>");
    const QByteArrayList dates = field(dateFormat);
    const QByteArrayList messages = field("%B");
    const QByteArrayList numstat = repo.git(QStringList{"log", "--numstat", "--format=%x01"} + options).split('\x01').mid(1);
    const QByteArrayList names = repo.git(QStringList{"log", "--name-status", "--format=%x01"} + options).split('\x01').mid(1);
    for (qsizetype c = 0; c < shas.size(); ++c) {
        ExpectedCommit e;
        e.sha = QString::fromLatin1(shas[c].trimmed());
        e.author = QString::fromUtf8(authors[c].trimmed());
        e.date = QString::fromUtf8(dates[c].trimmed());
        // Only the end is trimmed, since white space at the start of a message would belong to it.
        // The other fields are single values, where the newline that git adds is all there is to
        // remove.
        e.message = trimmedEnd(QString::fromUtf8(messages[c]));
        // The subject is the first line alone. Git's %s would join all lines of the first
        // paragraph, which is not what the scan is asked for.
        e.subject = e.message.section(QLatin1Char('\n'), 0, 0);
        // Both listings give the files in the same order, so row i of one describes the same file
        // as row i of the other. value() yields an empty entry where a list is too short.
        const QByteArrayList counts = numstat.value(c).trimmed().split('\n');
        const QByteArrayList letters = names.value(c).trimmed().split('\n');
        for (qsizetype i = 0; i < letters.size(); ++i) {
            // A commit for which git lists no files, such as the merge, leaves an empty string,
            // and splitting that gives one empty piece rather than none. Without this test it
            // would count as a file without a name.
            if (letters[i].isEmpty())
                continue;
            const QByteArrayList n = letters[i].split('\t');
            const QByteArrayList s = counts.value(i).split('\t');
            ExpectedFile f;
            // A rename reads "R100\told.txt\tnew.txt": the first character drops the similarity
            // score and the last column is the new name. For "M\ta.txt" the last column is the
            // only name, so both shapes go through the same two lines.
            f.letter = QString::fromLatin1(n[0].left(1));
            f.path = QString::fromUtf8(n.last());
            // Git prints "-" in place of both counts for a binary file. They are taken as 0, which
            // is what the scan has to report.
            f.binary = s.value(0) == "-";
            f.added = f.binary ? 0 : s.value(0).toInt();
            f.removed = f.binary ? 0 : s.value(1).toInt();
            e.files.append(f);
        }
        commits.append(e);
    }
    return commits;
}


// Lines that look like a log's and a diff's headers, as a message and a
// file may hold them.
const char kLookalikes[] =
    "commit 0123456789abcdef0123456789abcdef01234567\n"
    "Author: Quoted Person <quoted@example.com>\n"
    "diff --git a/x b/x\n"
    "--- a/x\n"
    "+++ b/x\n"
    "@@ -1 +1 @@\n";

}  // namespace

// Each test lets a tool write a log, builds the ExpectedCommit list from the tool's other commands
// and hands both to compareCommits; hgExportInAMail instead compares one hash with the outcome of
// an import. The git rows share one repository, while the Mercurial and Breezy tests make their
// own on each run.
class TestScanLogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void gitLog_data();
    void gitLog();
    void hgExport_data();
    void hgExport();
    void hgExportInAMail_data();
    void hgExportInAMail();
    void brzLog();

private:
    // Filled once by initTestCase. The rows of gitLog only read its history and overwrite one
    // scratch file, so they do not depend on their order.
    GitRepo m_git;
};

// Builds the history that every row of gitLog prints: two commits up to the tag v1, then "Edit a
// again" on main and "Side file" on a branch, then a merge of both. Qt Test runs this first and
// skips the tests if it fails. The rows name v1 and main~1, so a commit added on main after "Edit
// a again" would shift what they select.
void TestScanLogs::initTestCase()
{
    QVERIFY(m_git.isValid());
    QVERIFY(m_git.write("a.txt", numberedLines(6, "a")));
    QVERIFY(m_git.write("gone.txt", "to be removed\n"));
    QVERIFY(m_git.write("old.txt", numberedLines(12, "old")));
    // The length is given because the data starts with a NUL byte; built from the bare literal,
    // the array would be empty. The NUL is also what makes git treat the file as binary.
    QVERIFY(m_git.write("bin.dat", QByteArray("\x00\x01\x02one", 6)));
    QVERIFY(m_git.write("looks-like-a-log.txt", kLookalikes));
    QVERIFY(m_git.commitAll("Add the files"));
    QByteArray a = numberedLines(6, "a");
    a.replace("a 3\n", "a three\n");
    QVERIFY(m_git.write("a.txt", a));
    QVERIFY(QFile::remove(m_git.file("gone.txt")));
    // The content stays the same, so git reports a rename instead of one file deleted and another
    // added.
    QVERIFY(QDir(m_git.path()).rename("old.txt", "new.txt"));
    QVERIFY(m_git.write("bin.dat", QByteArray("\x00\x01\x02two", 6)));
    // The body quotes a whole log and diff. Git indents messages in these formats, so the quoted
    // "commit" and "diff --git" lines must stay part of the text and start neither a commit nor a
    // file.
    QVERIFY(m_git.commitAll(QStringLiteral("Change, delete, rename and retype\n\nA body that quotes a log:\n\n")
                            + QString::fromLatin1(kLookalikes) + QStringLiteral("\nCaf\u00E9 au lait.")));
    bool ok = false;
    m_git.git({"tag", "v1"}, &ok);
    QVERIFY(ok);
    m_git.git({"checkout", "-q", "-b", "side"}, &ok);
    QVERIFY(ok);
    QVERIFY(m_git.write("side.txt", "side\n"));
    QVERIFY(m_git.commitAll("Side file"));
    // The branch must be left before the next edit. `a` still holds the text as of v1, so the edit
    // below builds on main's own a.txt.
    m_git.git({"checkout", "-q", "main"}, &ok);
    QVERIFY(ok);
    a.replace("a 6\n", "a six\n");
    QVERIFY(m_git.write("a.txt", a));
    QVERIFY(m_git.commitAll("Edit a again"));
    // --no-ff asks for a real merge commit. It gives the log a commit that has a header and a
    // message but no diff of its own.
    m_git.git({"merge", "-q", "--no-ff", "-m", "Merge side", "side"}, &ok);
    QVERIFY(ok);
}

// The command makes the log under test, and the selection asks for the same commits in the same
// order through gitCommits. An empty selection means the whole history of main, which is also what
// the plain log commands print.
void TestScanLogs::gitLog_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QStringList>("selection");  // what git log is asked for the expected commits
    QTest::addColumn<QString>("dateFormat");     // the --format field of the date the header shows
    const QStringList all;
    QTest::newRow("log -p") << QStringList{"log", "-p"} << all << "%ad";
    QTest::newRow("medium, --stat") << QStringList{"log", "-p", "--stat"} << all << "%ad";
    // The full format prints author and committer but no date. The empty field makes gitLog expect
    // an empty date.
    QTest::newRow("full") << QStringList{"log", "-p", "--format=full"} << all << "";
    QTest::newRow("fuller, --decorate") << QStringList{"log", "-p", "--format=fuller", "--decorate"} << all << "%ad";
    QTest::newRow("fuller, --stat, --decorate")
        << QStringList{"log", "-p", "--stat", "--format=fuller", "--decorate"} << all << "%ad";
    // Raw shows seconds and an offset, which no single field used here supplies. Both are fetched,
    // and gitLog joins the two parts it needs.
    QTest::newRow("raw") << QStringList{"log", "-p", "--format=raw"} << all << "%at %ad";
    QTest::newRow("medium, --abbrev-commit, --parents")
        << QStringList{"log", "-p", "--abbrev-commit", "--parents"} << all << "%ad";
    QTest::newRow("show") << QStringList{"show", "main~1"} << QStringList{"-1", "main~1"} << "%ad";
    // "unsorted" keeps the order of the arguments, v1 before main~1, as show prints them. Plain
    // --no-walk would sort by commit time and put the newer one first.
    QTest::newRow("show, --stat, of two")
        << QStringList{"show", "--stat", "-p", "v1", "main~1"} << QStringList{"--no-walk=unsorted", "v1", "main~1"}
        << "%ad";
}

void TestScanLogs::gitLog()
{
    QFETCH(QStringList, command);
    QFETCH(QStringList, selection);
    QFETCH(QString, dateFormat);
    bool ok = false;
    // Set on the command line so that a user's own configuration cannot put signature lines into
    // the log.
    const QByteArray log = m_git.git(QStringList{"-c", "log.showSignature=false"} + command, &ok);
    QVERIFY(ok);
    QList<ExpectedCommit> expected = gitCommits(m_git, selection, dateFormat.isEmpty() ? "" : dateFormat);
    if (dateFormat.isEmpty()) {
        for (ExpectedCommit& e : expected)
            e.date.clear();
    }
    if (dateFormat.startsWith(QLatin1String("%at"))) {
        // raw prints the time as "<epoch> <offset>": the offset is %ad's last word.
        for (ExpectedCommit& e : expected)
            e.date = e.date.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + e.date.section(QLatin1Char(' '), -1);
    }
    // Git chooses how many digits to print, so the length is read from the log. The first line is
    // "commit <hash> <parents>", whose second word is the commit's own hash even with --parents.
    // The range check makes sure that the hash really came out shortened, as 40 digits would leave
    // this row testing nothing new.
    if (command.contains(QLatin1String("--abbrev-commit"))) {
        const QByteArray first = log.left(log.indexOf('\n'));
        const int digits = first.split(' ').value(1).size();
        QVERIFY(digits >= 7 && digits < 40);
        for (ExpectedCommit& e : expected)
            e.sha = e.sha.left(digits);
    }
    // The scan reads the file while compareCommits reads `log`. They hold the same bytes, so the
    // offsets found in one are valid in the other.
    QVERIFY(writeFile(m_git.scratch("log.patch"), log));
    const ScanOutcome scanned = scanFile(m_git.scratch("log.patch"));
    compareCommits(log, scanned, expected);
}

void TestScanLogs::hgExport_data()
{
    QTest::addColumn<bool>("gitForm");
    QTest::newRow("hg export") << false;
    QTest::newRow("hg export --git") << true;
}

// Exports three changesets and works out what to expect from three sources: hg log for the header
// fields, hg status for names and letters, and git apply for the line counts. The git form shows a
// rename as one file, the plain form as a removal and an addition, so the expected list depends on
// gitForm.
void TestScanLogs::hgExport()
{
    QFETCH(bool, gitForm);
    const ToolRepo repo(ToolRepo::Tool::Mercurial);
    QVERIFY2(repo.isValid(), "Mercurial is not installed, or made no repository; run scripts/install-deps");
    const auto hg = [&](const QStringList& args) { return repo.run(args); };
    QVERIFY(repo.write("a.txt", numberedLines(5, "a")));
    QVERIFY(repo.write("gone.txt", "gone\n"));
    QVERIFY(repo.write("old.txt", numberedLines(4, "old")));
    // The file's lines are those that open a changeset in an export. In the patch they carry a
    // "+", and the scan must not start a fourth commit there.
    QVERIFY(repo.write("looks-like-a-log.txt", "# HG changeset patch\n# User Somebody Else\n"));
    hg({"add", "-q"});
    // Mercurial takes the date as seconds and an offset counted westward, so -28800 is eight hours
    // east of UTC. {date|hgdate} prints the same two numbers again below.
    hg({"commit", "-m", "Add the files", "-d", "1714042620 -28800"});
    QByteArray a = numberedLines(5, "a");
    a.replace("a 2\n", "a two\n");
    QVERIFY(repo.write("a.txt", a));
    hg({"rm", "-q", "gone.txt"});
    hg({"mv", "-q", "old.txt", "new.txt"});
    QVERIFY(repo.write("bin.dat", QByteArray("\x00\x01\x02bin", 6)));
    hg({"add", "-q", "bin.dat"});
    hg({"commit", "-m", "Change, delete, rename and add a binary\n\nThe body, with a line\n# that looks like a header.",
        "-d", "1714042620 0"});
    QVERIFY(repo.write("a.txt", a + "a 6\n"));
    hg({"commit", "-m", QStringLiteral("Caf\u00E9 grows a"), "-d", "1798867123 3600"});

    // The range runs upward, so the oldest changeset comes first, whereas git log and brz log
    // start with the newest.
    const QByteArray patch = hg(gitForm ? QStringList{"export", "--git", "-r", "0:2"} : QStringList{"export", "-r", "0:2"});
    // The first header opens the output and has no newline before it, so it is counted apart: two
    // found by count() and one by startsWith() make 3.
    QCOMPARE(patch.count("\n# HG changeset patch\n") + int(patch.startsWith("# HG changeset patch\n")), 3);
    QCOMPARE(patch.count("\n+# HG changeset patch\n"), 1);
    QList<ExpectedCommit> expected;
    // The doubled backslashes leave the escapes for hg to expand. Byte 1 parts the fields and byte
    // 2 ends each changeset, so a {desc} of several lines stays whole. The split leaves an empty
    // piece after the last byte 2, which the loop up to 3 never reads.
    const QByteArrayList revs =
        hg({"log", "-r", "0:2", "-T", "{node}\\x01{author}\\x01{date|hgdate}\\x01{desc}\\x01{diffstat}\\x02"}).split('\x02');
    for (int r = 0; r < 3; ++r) {
        const QByteArrayList f = revs[r].split('\x01');
        ExpectedCommit e;
        e.sha = QString::fromLatin1(f[0]);
        e.author = QString::fromUtf8(f[1]);
        e.date = QString::fromLatin1(f[2]);
        e.message = QString::fromUtf8(f[3]);
        e.subject = e.message.section(QLatin1Char('\n'), 0, 0);
        // "hg status --change" in its order (by path); a rename of the git
        // form is one file under the new name, with the old name's removal.
        const QByteArrayList status =
            hg({"status", "--change", QString::number(r), "-C"}).trimmed().split('\n');
        // With -C, hg prints the source of a copied file on a line of its own, indented by two
        // spaces, below the new name. These old names are gathered first, because the "R" line of
        // an old name has to be recognised wherever it stands.
        QStringList copied;
        for (qsizetype i = 0; i < status.size(); ++i) {
            if (status[i].startsWith("  "))
                copied.append(QString::fromUtf8(status[i].trimmed()));
        }
        for (qsizetype i = 0; i < status.size(); ++i) {
            const QByteArray& line = status[i];
            if (line.startsWith("  "))
                continue;
            ExpectedFile file;
            file.path = QString::fromUtf8(line.mid(2));
            const char letter = line.at(0);
            // In the git form the removal of old.txt is part of the rename and has no section of
            // its own. The plain form writes it as a deleted file, so there it stays.
            if (gitForm && letter == 'R' && copied.contains(file.path))
                continue;
            // An added file counts as renamed when the next line is its indented source. The bound
            // on i matters for the last line, which has no line after it.
            const bool renamed = gitForm && letter == 'A' && i + 1 < status.size() && status[i + 1].startsWith("  ");
            // The letters do not mean the same in both tools: "R" in hg status is a removed file,
            // which the scan calls "D", while the scan's own "R" is a rename. "A" and "M" pass
            // through unchanged.
            file.letter = renamed ? "R" : letter == 'R' ? "D" : QString(QLatin1Char(letter));
            file.binary = file.path == "bin.dat";
            // What the plain form's "Binary file x has changed" makes is
            // not this test's concern.
            if (file.binary && !gitForm)
                file.letter.clear();
            e.files.append(file);
        }
        // Export writes the files by path.
        std::sort(e.files.begin(), e.files.end(),
                  [](const ExpectedFile& x, const ExpectedFile& y) { return x.path < y.path; });
        // Counts: each file's from the changeset's own diff in the same
        // form, read by git apply; their sums must equal hg's diffstat,
        // which counts in the plain form.
        const QByteArray diff = hg(gitForm ? QStringList{"diff", "--git", "-c", QString::number(r)}
                                           : QStringList{"diff", "-c", QString::number(r)});
        QVERIFY(writeFile(repo.scratch("one.diff"), diff));
        bool ok = false;
        // Git serves only as a second reader of the diff. With --numstat, apply counts lines and
        // changes nothing, so an empty repository is enough.
        GitRepo peer;
        const QList<NumstatRow> rows = parseNumstat(peer.git({"apply", "--numstat", repo.scratch("one.diff")}, &ok));
        QVERIFY(ok);
        for (ExpectedFile& file : e.files) {
            for (const NumstatRow& row : rows) {
                // Git may write a renamed file as "old.txt => new.txt", while the expected path is
                // the new name alone, hence the comparison of the end.
                if (row.path == file.path || row.path.endsWith(QLatin1String(" => ") + file.path)) {
                    file.added = row.added;
                    file.removed = row.removed;
                }
            }
        }
        int added = 0;
        int removed = 0;
        for (const ExpectedFile& file : e.files) {
            added += file.added;
            removed += file.removed;
        }
        // {diffstat} reads like "4: +12/-0", so the second word holds both sums. A rename is why
        // the git form is left out: moving four lines counts +4/-4 in the plain form and nothing
        // in the git form.
        if (!gitForm)
            QCOMPARE(QString::fromLatin1(f[4].split(' ').value(1)), QStringLiteral("+%1/-%2").arg(added).arg(removed));
        expected.append(e);
    }
    QVERIFY(writeFile(repo.scratch("export.patch"), patch));
    compareCommits(patch, scanFile(repo.scratch("export.patch")), expected);
}

void TestScanLogs::hgExportInAMail_data()
{
    // Where the export's "# " header lines stand in the mail's body.
    QTest::addColumn<QString>("form");
    QTest::newRow("header first") << "first";
    QTest::newRow("header after the message's first lines") << "later";
    QTest::newRow("header ended by a blank line before its Node ID") << "blank";
    QTest::newRow("Node ID after the files") << "after";
}

// A mail's "# Node ID" names its changeset exactly where `hg import --exact`
// takes it as the changeset's (it refuses a mail it finds none in), and the
// scan in pieces agrees.
void TestScanLogs::hgExportInAMail()
{
    QFETCH(QString, form);
    const ToolRepo repo(ToolRepo::Tool::Mercurial);
    QVERIFY2(repo.isValid(), "Mercurial is not installed, or made no repository; run scripts/install-deps");
    QVERIFY(repo.write("a.txt", numberedLines(3, "a")));
    repo.run({"add", "-q"});
    repo.run({"commit", "-m", "base", "-d", "1714042620 0"});
    QVERIFY(repo.write("a.txt", numberedLines(4, "a")));
    repo.run({"commit", "-m", "grow", "-d", "1714042621 0"});
    const QByteArray node = repo.run({"log", "-r", "1", "-T", "{node}"}).trimmed();
    const QByteArray exported = repo.run({"export", "-r", "1"});
    // Adding 1 steps over the newline to the start of the line. It also turns indexOf's -1 into 0,
    // which the check below rejects.
    const qsizetype diff = exported.indexOf("\ndiff ") + 1;
    const qsizetype message = exported.indexOf("\n# Parent ") + 1;
    QVERIFY(node.size() == 40 && diff > 0 && message > 0);
    // Everything up to and including the "# Parent" line. The Node ID line stands before it, so
    // the forms below can move or split off that line.
    const QByteArray header = exported.left(exported.indexOf('\n', message) + 1);
    const QByteArray files = exported.mid(diff);

    // Four placements of the same header. "blank" puts an empty line before the Node ID, which
    // cuts it off from the lines above. "after" drops the header from the front and puts its lines
    // from the Node ID on behind the files, with an "Only in" line between them and the last hunk.
    QByteArray body;
    if (form == QLatin1String("first"))
        body = exported;
    else if (form == QLatin1String("later"))
        body = "Text before it.\n\n" + exported;
    else if (form == QLatin1String("blank"))
        body = QByteArray(header).replace("\n# Node ID", "\n\n# Node ID") + "grow\n\n" + files;
    else
        body = "grow\n\n" + files + "Only in b: c\n" + header.mid(header.indexOf("# Node ID"));
    const QString mbox = repo.scratch(form + ".mbox");
    QVERIFY(writeFile(mbox, "From zoe@example.org Sat Jan  2 00:00:00 2027\nFrom: Zoe <zoe@example.org>\n"
                            "Subject: grow\n\n" + body));

    const QString clone = repo.scratch(form + "-clone");
    // The clone holds just the base revision: the parent that the mail's change needs is there,
    // while the change itself can only arrive through the import.
    repo.run({"clone", "-q", "-r", "0", ".", clone});
    bool imported = false;  // hg warns of the refusal
    repo.run({"-R", clone, "import", "-q", "--exact", mbox}, &imported);
    const QByteArray tip = repo.run({"-R", clone, "log", "-r", "tip", "-T", "{node}"}).trimmed();
    // Checks the measure before it is used: the exit status and the clone's tip must tell the same
    // story. After a refusal the tip is still the base revision, which has another hash.
    QCOMPARE(imported, tip == node);

    const ScanOutcome o = scanBytes(readFile(mbox));
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(o.commits.size(), 1);
    // The expected hash follows from what hg did, not from the form's name, so the rows need no
    // column for it.
    QCOMPARE(o.commits[0].sha, imported ? QString::fromLatin1(node) : QString());
}

void TestScanLogs::brzLog()
{
    const ToolRepo repo(ToolRepo::Tool::Breezy);
    QVERIFY2(repo.isValid(), "Breezy is not installed, or made no branch; run scripts/install-deps");
    const auto brz = [&](const QStringList& args) { return repo.run(args); };
    QVERIFY(repo.write("a.txt", numberedLines(5, "a")));
    QVERIFY(repo.write("gone.txt", "gone\n"));
    // A line of dashes inside a file: 59 of them after a hunk's sign.
    QVERIFY(repo.write("rule.txt", QByteArray(59, '-') + "\n" + QByteArray(60, '-') + "\nrevno: 9\n"));
    brz({"add", "-q"});
    brz({"commit", "-q", "-m", "Add the files", "--commit-time", "2027-01-02 04:05:23 +0000"});
    QByteArray a = numberedLines(5, "a");
    a.replace("a 2\n", "a two\n");
    QVERIFY(repo.write("a.txt", a));
    brz({"rm", "-q", "gone.txt"});
    QVERIFY(repo.write("rule.txt", "ruled\n"));
    QVERIFY(repo.write("added.txt", "added\n"));
    brz({"add", "-q", "added.txt"});
    // The message's last line is as long as the dashes between revisions. It has to stay in the
    // message, as nothing but the end of the text follows it.
    brz({"commit", "-q", "-m", QStringLiteral("Change, delete and add\n\nCaf\u00E9 body,\n  indented.\n") + QByteArray(60, '-'),
         "--commit-time", "2027-01-02 05:06:07 +0100", "--author", "Other Author <other@example.com>"});
    QVERIFY(repo.write("a.txt", a + "a 6\n"));
    brz({"commit", "-q", "-m", "Grow a", "--commit-time", "2027-01-03 00:00:00 +0000"});
    // A merge: the log ends with dashes that no revision follows.
    const QString side = repo.scratch("side");
    brz({"branch", "-q", ".", side});
    QVERIFY(writeFile(side + "/side.txt", "side\n"));
    brz({"add", "-q", side + "/side.txt"});
    brz({"commit", "-q", "-m", "On the side", side});
    brz({"merge", "-q", side});
    brz({"commit", "-q", "-m", "Merge the side", "--commit-time", "2027-01-04 00:00:00 +0000"});

    const QByteArray log = brz({"log", "-p"});
    // Four revisions are on the main line. The lookalike in rule.txt is not counted, since in the
    // diff its "revno: " line starts with a sign and so never directly follows the newline.
    QCOMPARE(log.count(QByteArray(60, '-') + "\nrevno: "), 4);
    QVERIFY(log.endsWith(QByteArray(60, '-') + "\nUse --include-merged or -n0 to see merged revisions.\n"));
    struct Revision {
        const char* author;
        QString message;
        const char* date;
    };
    const char* const user = "Brz User <brz@example.com>";
    const QList<Revision> revisions{
        {user, QStringLiteral("Merge the side"), "Mon 2027-01-04 00:00:00 +0000"},
        {user, QStringLiteral("Grow a"), "Sun 2027-01-03 00:00:00 +0000"},
        {"Other Author <other@example.com>",
         QStringLiteral("Change, delete and add\n\nCaf\u00E9 body,\n  indented.\n") + QString(60, QLatin1Char('-')),
         "Sat 2027-01-02 05:06:07 +0100"},
        {user, QStringLiteral("Add the files"), "Sat 2027-01-02 04:05:23 +0000"},
    };
    QList<ExpectedCommit> expected;
    // Goes downward because the log starts with the newest revision. The list above has the same
    // order, so revno 4 is entry 0 and revno 1 is entry 3. The sha is left empty: this log names
    // revisions by number, and the scan must not make up a hash.
    for (int revno = 4; revno >= 1; --revno) {
        const QString r = QString::number(revno);
        const Revision& revision = revisions[4 - revno];
        ExpectedCommit e;
        e.author = QString::fromUtf8(revision.author);
        e.message = revision.message;
        e.subject = e.message.section(QLatin1Char('\n'), 0, 0);
        // For "Sat 2027-01-02 05:06:07 +0100" the check below takes ten characters from position
        // 4, which is "2027-01-02".
        e.date = QString::fromLatin1(revision.date);
        // The day as `brz log --short` gives it, in the log's own zone.
        QVERIFY(brz({"log", "--short", "-r", r}).contains(e.date.mid(4, 10).toUtf8()));
        // Files with rows, as `brz status -c` names them; counts from git
        // apply's reading of `brz diff -c`.
        bool ok = false;
        const QByteArray diff = repo.run({"diff", "-c", r}, &ok, 1);  // 1: there are differences
        QVERIFY(ok);
        QVERIFY(writeFile(repo.scratch("one.diff"), diff));
        GitRepo peer;
        const QList<NumstatRow> rows =
            parseNumstat(peer.git({"apply", "--numstat", "-p1", repo.scratch("one.diff")}, &ok));
        QVERIFY(ok);
        const QByteArrayList status = brz({"status", "--short", "-c", r}).split('\n');
        for (const NumstatRow& row : rows) {
            ExpectedFile file;
            file.path = row.path;
            file.added = row.added;
            file.removed = row.removed;
            // The flags fill the first four columns and the path follows, as in "+N  added.txt".
            // New files become "A", deleted ones "D" and the rest "M".
            for (const QByteArray& s : status) {
                if (s.mid(4) == row.path.toUtf8())
                    file.letter = s.contains('N') ? "A" : s.contains('D') ? "D" : "M";
            }
            // An empty letter would switch off compareCommits' check of letter and binary flag
            // without a word, so a file that the status does not name has to fail here.
            QVERIFY2(!file.letter.isEmpty(), qPrintable(row.path));
            e.files.append(file);
        }
        expected.append(e);
    }
    QVERIFY(writeFile(repo.scratch("log.patch"), log));
    compareCommits(log, scanFile(repo.scratch("log.patch")), expected);
}

// These tests need no window system, so a core application is enough. The include below it is
// needed because a class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestScanLogs)
#include "test_scan_logs.moc"
