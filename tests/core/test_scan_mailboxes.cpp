// Mailboxes as mail programs and archives write them (Python's mailbox
// module, mboxrd writers such as b4 and public-inbox), git's own series with
// a cover letter, and single saved mails: the commits, files, counts and
// messages the scan finds, against what `git am` applies. Then hand-made
// mails with separator lookalikes.

#include "support/fixtures.h"

#include "scan/commitmessage.h"
#include "scan/commitmeta.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

using namespace patch;
using namespace patch::test;

namespace {

// Writes the mails of git's series `src` again as `form` into `dst`:
//   mboxo SENDER-AND-DATE   Python's mailbox.mbox, which quotes "From " body lines
//   mboxrd SEPARATOR        the mboxrd rule: every ">*From " line gains a '>'
//   eml                     the first mail alone, without a separator
const char kWriter[] = R"PY(
import email, mailbox, re, sys
form, arg, src, dst = sys.argv[1:5]
# git's series split at git's own separators: a reader of mbox would also
# split at the body's unquoted "From " lines.
parts = re.split(rb'(?m)^From [0-9a-f]{40} Mon Sep 17 00:00:00 2001\n', open(src, 'rb').read())
mails = [mailbox.mboxMessage(email.message_from_bytes(p)) for p in parts if p]
if form == 'mboxo':
    box = mailbox.mbox(dst, create=True)
    for m in mails:
        m.set_from(arg)
        box.add(m)
    box.flush()
    box.close()
elif form == 'mboxrd':
    with open(dst, 'wb') as out:
        for m in mails:
            raw = m.as_bytes()
            raw = re.sub(rb'(?m)^(>*From )', rb'>\1', raw)
            out.write(arg.encode() + b'\n' + raw.rstrip(b'\n') + b'\n\n')
else:
    with open(dst, 'wb') as out:
        out.write(mails[0].as_bytes())
)PY";

// One commit made by git am, as git then describes it. The files keep git's order, which the
// scan's files are compared with one by one.
struct Applied {
    QString subject;
    QList<NumstatRow> files;
};

// The commits `git am` makes of `mbox` on top of `base`, oldest first.
QList<Applied> applyWithGitAm(const GitRepo& repo, const QString& base, const QString& mbox, const QStringList& options,
                              bool* ok)
{
    QList<Applied> applied;
    // Works on a detached HEAD so that the applied commits never move main, whose three commits
    // the other tests rely on. If the checkout fails, nothing has changed yet and the function can
    // return at once.
    repo.git({"checkout", "-q", "--detach", base}, ok);
    if (!*ok)
        return applied;
    repo.git(QStringList{"am", "-q"} + options + QStringList{mbox}, ok);
    if (*ok) {
        // --reverse puts the oldest first, the order of the mails. The output ends with a newline,
        // so the split leaves an empty last piece, which the loop skips.
        const QList<QByteArray> commits = repo.git({"rev-list", "--reverse", base + "..HEAD"}).split('\n');
        for (const QByteArray& c : commits) {
            if (c.isEmpty())
                continue;
            Applied a;
            a.subject = QString::fromUtf8(repo.git({"log", "-1", "--format=%s", QString::fromLatin1(c)})).trimmed();
            // The empty format suppresses the commit's header, leaving nothing but numstat rows
            // for the parser.
            a.files = parseNumstat(repo.git({"show", "--numstat", "--format=", QString::fromLatin1(c)}));
            applied.append(a);
        }
    } else {
        // A failed am leaves its session open, and the next row's am would then refuse to start.
        // The result goes into a variable of its own so that a working abort cannot turn *ok back
        // to true.
        bool aborted = false;
        repo.git({"am", "--abort"}, &aborted);
    }
    // Returning to main is tried after success and failure alike. It has its own flag for the same
    // reason as the abort, and *ok ends up true only if both the am and the way back worked.
    bool back = false;
    repo.git({"checkout", "-q", "main"}, &back);
    *ok = *ok && back;
    return applied;
}

// Reads the message through the range that the scan recorded, so `patchPath` must be the file that
// `c` came from. A file that cannot be opened yields a text that matches none of the expected
// messages, so the comparison fails with a readable reason.
QString messageOf(const QString& patchPath, const CommitInfo& c)
{
    QFile file(patchPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(cannot open)");
    return commitMessageText(&file, c.message);
}

// A message as mboxo keeps it: a ">From " line of the original is read
// back with one '>' less, like the "From " line the writer quoted.
QString mboxoLoss(const QString& message)
{
    // The writer quotes only lines that start with "From ", but a reader takes one '>' off every
    // line of the form ">From ". So "From the start" comes back whole, ">From a quoted line"
    // returns as "From a quoted line", and ">>From one" as ">From one".
    QStringList lines = message.split(QLatin1Char('\n'));
    for (QString& l : lines) {
        qsizetype i = 0;
        while (i < l.size() && l.at(i) == QLatin1Char('>'))
            ++i;
        // The i > 0 test spares an unquoted "From " line, which would otherwise lose its "F".
        // Lines with '>' before any other text are left alone too.
        if (i > 0 && l.mid(i).startsWith(QLatin1String("From ")))
            l.remove(0, 1);
    }
    return lines.join(QLatin1Char('\n'));
}

QByteArray scanOf(const QByteArray& bytes, ScanOutcome& o)
{
    o = scanBytes(bytes);
    return bytes;
}

}  // namespace

// The repository holds a base and three commits, from which git writes one series. The tests scan
// that series, rewritten forms of it or hand-made mails, and compare the result with git's own
// account or with values written in the rows.
class TestScanMailboxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void againstGitAm_data();
    void againstGitAm();
    void coverLetterSeries();
    void singlePatchInterdiff();
    void handMade_data();
    void handMade();
    void coverLetterFilesGoWhenTheScanStops();
    void longMessageIsCut();

private:
    GitRepo m_repo;
    QString m_gitSeries;  // git format-patch base..main
    // Oldest first, like the mails of the series, so one index serves m_shas, m_bodies and the
    // scan's commits.
    QStringList m_shas;
    QStringList m_bodies;  // each commit's message after its subject, as git keeps it
};

void TestScanMailboxes::initTestCase()
{
    QVERIFY(haveTool(QStringLiteral("python3")));
    QVERIFY(m_repo.isValid());
    QVERIFY(m_repo.write("f.txt", "a\nb\n"));
    QVERIFY(m_repo.commitAll("base"));
    bool ok = false;
    // Marks where the series starts. The same tag is the point to which applyWithGitAm goes back
    // before it applies anything, so each row starts from an equal state.
    m_repo.git({"tag", "base"}, &ok);
    QVERIFY(ok);
    // An earlier version of the first commit, for the interdiff.
    QVERIFY(m_repo.write("f.txt", "a\nB\n"));
    QVERIFY(m_repo.commitAll("Change b"));
    // The tag keeps this commit reachable once main is reset, and gives --interdiff and
    // --range-diff a name to compare with.
    m_repo.git({"tag", "v1"}, &ok);
    QVERIFY(ok);
    // Takes main and f.txt back to the base, so v1 becomes a sibling of the new first commit
    // instead of its parent.
    m_repo.git({"reset", "-q", "--hard", "base"}, &ok);
    QVERIFY(ok);

    QVERIFY(m_repo.write("f.txt", "a\nBB\n"));
    // The body has one line for each case of quoting: a bare "From ", one with a single '>' and
    // one with two. It also holds a dash outside ASCII, so decoding is checked along with the
    // quoting.
    QVERIFY(m_repo.commitAll(QStringLiteral("Change b\n\nFrom the start, this was wrong \u2014 b is BB.\n"
                                            ">From a quoted line, and\n>>From one quoted twice.\n\nThe end.")));
    QVERIFY(m_repo.write("g.txt", "g\n"));
    QVERIFY(m_repo.commitAll("Add g"));
    QVERIFY(m_repo.write("f.txt", "a\nBB\nc\n"));
    QVERIFY(m_repo.write("h/i.txt", "1\n2\n3\n"));
    QVERIFY(m_repo.commitAll("Grow f and add h/i.txt\n\nTwo files."));
    for (const QByteArray& sha : m_repo.git({"rev-list", "--reverse", "base..main"}).trimmed().split('\n')) {
        m_shas.append(QString::fromLatin1(sha));
        m_bodies.append(QString::fromUtf8(m_repo.git({"log", "-1", "--format=%b", QString::fromLatin1(sha)})).trimmed());
    }
    // The tests index both lists by mail number up to 3, so a different count has to stop
    // everything here.
    QCOMPARE(m_shas.size(), 3);
    m_gitSeries = m_repo.scratch("series.mbox");
    QVERIFY(writeFile(m_gitSeries, m_repo.git({"format-patch", "--stdout", "base..main"}, &ok)));
    QVERIFY(ok);
}

void TestScanMailboxes::againstGitAm_data()
{
    QTest::addColumn<QString>("form");      // the writer's form, or "git" for git's own output
    QTest::addColumn<QString>("argument");  // the writer's separator or sender
    QTest::addColumn<QStringList>("amOptions");
    QTest::addColumn<bool>("gitHashes");  // the separators carry git's hashes
    QTest::addColumn<bool>("mboxoLoss");  // ">From " lines are read back one '>' short
    QTest::addColumn<int>("mails");

    // The only row that scans git's output as it stands, and the only one that expects hashes: the
    // other writers' separators carry none.
    QTest::newRow("git format-patch") << "git" << QString() << QStringList() << true << false << 3;
    QTest::newRow("mboxo, mail client") << "mboxo" << "zoe@example.org Sat Jan  2 00:00:00 2027" << QStringList()
                                        << false << true << 3;
    QTest::newRow("mboxo, time zone after the year")
        << "mboxo" << "zoe@example.org Sat Jan  2 00:00:00 2027 +0100" << QStringList() << false << true << 3;
    // git am takes the extra '>' off only when told that the format is mboxrd. Without the option
    // its commits would keep the added quoting.
    QTest::newRow("mboxrd archive") << "mboxrd" << "From mboxrd@z Thu Jan  1 00:00:00 1970"
                                    << QStringList{"--patch-format=mboxrd"} << false << false << 3;
    QTest::newRow("b4 am") << "mboxrd" << "From git@z Thu Jan  1 00:00:00 1970"
                           << QStringList{"--patch-format=mboxrd"} << false << false << 3;
    // A single mail without a separator line. The scan must recognise it by its headers and report
    // one commit without a hash.
    QTest::newRow("saved .eml") << "eml" << QString() << QStringList() << false << false << 1;
}

void TestScanMailboxes::againstGitAm()
{
    QFETCH(QString, form);
    QFETCH(QString, argument);
    QFETCH(QStringList, amOptions);
    QFETCH(bool, gitHashes);
    QFETCH(bool, mboxoLoss);
    QFETCH(int, mails);

    // The row for git's own form scans the shared series directly. The others first have the
    // Python script write it anew, always from that same series.
    QString path = m_gitSeries;
    if (form != QLatin1String("git")) {
        path = m_repo.scratch(QStringLiteral("written-%1.mbox").arg(QString::fromLatin1(QTest::currentDataTag())));
        // Python's mbox class opens an existing file and adds to it, so mails left from an earlier
        // run would be counted again.
        QFile::remove(path);
        // After "-c" and the script, Python passes the remaining four arguments as sys.argv[1] to
        // [4], in the order in which the script unpacks them.
        const ProcessResult r =
            runProcess(QStringLiteral("python3"), {"-c", QString::fromLatin1(kWriter), form, argument, m_gitSeries, path});
        QVERIFY2(r.started && r.exitCode == 0, r.err.constData());
    }
    const QByteArray bytes = readFile(path);
    if (form == QLatin1String("mboxo"))
        QVERIFY(bytes.contains("\n>From the start"));  // the writer quoted the body's "From " line
    // The line had two '>' in the commit and gains a third. This proves that the file really is
    // quoted by the mboxrd rule, without which the row would show nothing about unquoting.
    if (form == QLatin1String("mboxrd"))
        QVERIFY(bytes.contains("\n>>>From one quoted twice"));

    const ScanOutcome o = scanFile(path);
    QVERIFY2(!o.failed, qPrintable(o.message));
    bool ok = false;
    const QList<Applied> applied = applyWithGitAm(m_repo, QStringLiteral("base"), path, amOptions, &ok);
    QVERIFY(ok);
    QCOMPARE(applied.size(), mails);
    QCOMPARE(o.commits.size(), mails);
    // Summed up to be compared with the scan's whole list at the end, which catches a file that
    // belongs to no commit. The loop alone would not see one.
    int fileCount = 0;
    for (int i = 0; i < mails; ++i) {
        const CommitInfo& c = o.commits[i];
        // The scan keeps the subject as mailed, with its "[PATCH n/m]" prefix. cleanSubject has to
        // take it off the way git am does for the two to match.
        QCOMPARE(cleanSubject(c.subject), applied[i].subject);
        QCOMPARE(c.author, QStringLiteral("A U Thor <author@example.com>"));
        QCOMPARE(c.sha, gitHashes ? m_shas[i] : QString());
        QVERIFY(!c.coverLetter);
        // Checked before the loop below uses the same index in both lists.
        QCOMPARE(c.fileIndices.size(), applied[i].files.size());
        for (int k = 0; k < c.fileIndices.size(); ++k) {
            const DiffFile& f = o.files[c.fileIndices[k]];
            QCOMPARE(f.displayPath(), applied[i].files[k].path);
            QCOMPARE(f.added, applied[i].files[k].added);
            QCOMPARE(f.removed, applied[i].files[k].removed);
            QVERIFY(!f.truncated);
            QCOMPARE(f.commitIndex, i);
        }
        fileCount += int(c.fileIndices.size());
        // The leading "::" is needed because the fetched column of the same name hides the
        // function. For the mboxo rows the expected text is the commit's body with the '>' that is
        // lost in reading; for the others it is the body itself.
        QCOMPARE(messageOf(path, c), mboxoLoss ? ::mboxoLoss(m_bodies[i]) : m_bodies[i]);
    }
    QCOMPARE(o.files.size(), fileCount);
}

// git's series with a cover letter that holds an interdiff and a
// range-diff: the cover letter is a commit without files, hash or counts,
// and the series' files are those of the series without it.
void TestScanMailboxes::coverLetterSeries()
{
    bool ok = false;
    // Both options compare with v1, so the cover letter contains a true diff of f.txt. That is
    // what tempts a scan to report a file too many.
    const QByteArray mails = m_repo.git(
        {"format-patch", "--stdout", "--cover-letter", "--interdiff=v1", "--range-diff=v1", "base..main"}, &ok);
    QVERIFY(ok);
    // Without these two blocks in the mail the test would pass and prove nothing, so their
    // presence is checked first.
    QVERIFY(mails.contains("\nInterdiff"));
    QVERIFY(mails.contains("\nRange-diff"));
    const QString path = m_repo.scratch("cover.mbox");
    QVERIFY(writeFile(path, mails));
    const ScanOutcome o = scanFile(path);
    QVERIFY2(!o.failed, qPrintable(o.message));
    // The same series without a cover letter serves as the measure: apart from the one extra
    // commit in front, both scans must agree.
    const ScanOutcome plain = scanFile(m_gitSeries);
    QCOMPARE(o.commits.size(), plain.commits.size() + 1);
    const CommitInfo& cover = o.commits.first();
    QVERIFY(cover.coverLetter);
    QVERIFY(isCoverLetterSubject(cover.subject));
    // No hash is expected even if the separator carries one. The cover letter row of handMade_data
    // spells this out: its separator has a hash and the expected sha is empty.
    QCOMPARE(cover.sha, QString());
    QVERIFY(cover.fileIndices.isEmpty());
    // The interdiff has added and removed lines, and they must not be counted, as they are text of
    // the message here.
    QCOMPARE(cover.added, 0);
    QCOMPARE(cover.removed, 0);
    const QString message = messageOf(path, cover);
    QVERIFY(message.contains(QLatin1String("*** BLURB HERE ***")));
    QVERIFY(message.contains(QLatin1String("diff --git a/f.txt b/f.txt")));  // the interdiff
    QVERIFY(message.contains(QLatin1String("Range-diff")));
    QVERIFY(!message.contains(QLatin1String("\n-- \n")));  // the signature is not the message's

    // The files are the series' own, linked to the commits after the cover letter.
    QCOMPARE(o.files.size(), plain.files.size());
    // The files keep their positions, but each commit stands one place later because of the cover
    // letter: a file of commit 0 in the plain series belongs to commit 1 here.
    for (qsizetype i = 0; i < o.files.size(); ++i) {
        QCOMPARE(o.files[i].displayPath(), plain.files[i].displayPath());
        QCOMPARE(o.files[i].added, plain.files[i].added);
        QCOMPARE(o.files[i].removed, plain.files[i].removed);
        QCOMPARE(o.files[i].commitIndex, plain.files[i].commitIndex + 1);
    }
    for (qsizetype c = 0; c < plain.commits.size(); ++c) {
        QCOMPARE(o.commits[c + 1].sha, plain.commits[c].sha);
        // Compared without a shift: the cover letter adds a commit but no file, so the indices
        // into the file list stay the same.
        QCOMPARE(o.commits[c + 1].fileIndices, plain.commits[c].fileIndices);
        QCOMPARE(messageOf(path, o.commits[c + 1]), m_bodies[c]);
    }
    // What git am applies of the series without its cover letter.
    const QList<Applied> applied = applyWithGitAm(m_repo, QStringLiteral("base"), m_gitSeries, {}, &ok);
    QVERIFY(ok);
    QCOMPARE(applied.size(), o.commits.size() - 1);
}

// A single patch mailed with --interdiff: git indents the interdiff after
// the "---", so it is neither a file nor counted, and the message ends
// where git am ends it.
void TestScanMailboxes::singlePatchInterdiff()
{
    bool ok = false;
    const QString first = m_shas.first();
    // "-1" with the hash of the first commit mails that commit alone, the one that v1 is an
    // earlier form of.
    const QByteArray mail = m_repo.git({"format-patch", "--stdout", "--interdiff=v1", "-1", first}, &ok);
    QVERIFY(ok);
    QVERIFY(mail.contains("\nInterdiff"));
    const QString path = m_repo.scratch("interdiff.patch");
    QVERIFY(writeFile(path, mail));
    const ScanOutcome o = scanFile(path);
    QVERIFY2(!o.failed, qPrintable(o.message));
    // git apply reads the mail itself and skips the indented interdiff, so its rows give the
    // number of files and lines that the scan should find.
    const QList<NumstatRow> numstat = parseNumstat(m_repo.git({"apply", "--numstat", path}, &ok));
    QVERIFY(ok);
    QCOMPARE(o.files.size(), numstat.size());
    QCOMPARE(o.files.size(), 1);
    QCOMPARE(o.files[0].added, numstat[0].added);
    QCOMPARE(o.files[0].removed, numstat[0].removed);
    QCOMPARE(o.commits.size(), 1);
    QCOMPARE(o.commits[0].sha, first);
    // The body ends before "---", so text from the interdiff at the end of the message would show
    // up as a difference.
    QCOMPARE(messageOf(path, o.commits[0]), m_bodies.first());
}

void TestScanMailboxes::handMade_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<int>("commits");
    QTest::addColumn<QList<bool>>("truncated");  // per file
    QTest::addColumn<QString>("message");        // of the first commit
    QTest::addColumn<QString>("sha");            // of the first commit

    // Goes both into the separator and into the expected sha column, so the rows need no real
    // commit.
    const QByteArray sha = "8d7c2f3e4b5a69788796a5b4c3d2e1f00f1e2d3c";
    const QByteArray gitSep = "From " + sha + " Mon Sep 17 00:00:00 2001\n";
    const QByteArray rd = "From mboxrd@z Thu Jan  1 00:00:00 1970\n";
    // The hunk header announces three lines on each side, but only one context line follows.
    // Whatever comes next therefore cuts the hunk short, and the rows that use this piece expect
    // it to be marked truncated. fileG below has all its lines and stays whole.
    const QByteArray fileF = lines({"diff --git a/f b/f", "--- a/f", "+++ b/f", "@@ -1,3 +1,3 @@", " a"});
    const QByteArray fileG = lines({"diff --git a/g b/g", "--- a/g", "+++ b/g", "@@ -1 +1 @@", "-x", "+y"});

    // Here the lookalike has the full shape of a separator, but "Text" stands directly above it. A
    // mailbox's separator follows a blank line, so this one is part of the message.
    QTest::newRow("separator lookalike in a message, not after a blank line")
        << gitSep + lines({"Subject: [PATCH] a", "", "Text", "From zoe@example.org Sat Jan  2 00:00:00 2027", "more",
                           "---"})
               + fileG
        << 1 << QList<bool>{false} << "Text\nFrom zoe@example.org Sat Jan  2 00:00:00 2027\nmore" << QString(sha);
    QTest::newRow("a message line From the start")
        << gitSep + lines({"Subject: [PATCH] a", "", "Why:", "", "From the start, it was wrong.", "---"}) + fileG << 1
        << QList<bool>{false} << "Why:\n\nFrom the start, it was wrong." << QString(sha);
    // The added newline is the blank line that a separator needs. The hunk still expects lines at
    // that point, yet the separator wins: the first file is cut and a second commit begins.
    QTest::newRow("separator after a blank context line cuts the hunk")
        << rd + lines({"Subject: [PATCH 1/2] a", ""}) + fileF + "\n" + rd + lines({"Subject: [PATCH 2/2] b", ""})
               + fileG
        << 2 << QList<bool>{true, false} << QString() << QString();
    // Almost the same input without the blank line. The hunk is still cut, but no new mail starts,
    // so both files belong to the one commit.
    QTest::newRow("mbox From line in a hunk, not after a blank line")
        << rd + lines({"Subject: [PATCH] a", ""}) + fileF + "From zoe@example.org Sat Jan  2 00:00:00 2027\n" + fileG
        << 1 << QList<bool>{true, false} << QString() << QString();
    // A line with git's hash and fixed date needs no blank line before it and starts a new commit
    // even in the middle of a hunk.
    QTest::newRow("git's separator in a hunk, anywhere")
        << gitSep + lines({"Subject: [PATCH 1/2] a", ""}) + fileF + gitSep + lines({"Subject: [PATCH 2/2] b", ""})
               + fileG
        << 2 << QList<bool>{true, false} << QString() << QString(sha);
    // The complete diff in mail 0/1 is text of the message, which ends before the "-- " signature.
    // Only the diff of mail 1/1 is a file, hence a single entry in the list.
    QTest::newRow("cover letter whose message holds a real-looking diff")
        << gitSep + lines({"Subject: [PATCH 0/1] The series", "", "See:", ""}) + fileG + lines({"-- ", "2.39.5", ""})
               + gitSep + lines({"Subject: [PATCH 1/1] b", "", "Body", "---"}) + fileG
        << 2 << QList<bool>{false} << "See:\n\n" + QString::fromLatin1(fileG).trimmed() << QString();
    // One '>' is taken off ">From" and ">>From". "> From" keeps its own, as a blank stands between
    // the sign and the word.
    QTest::newRow("mboxrd body unquoted once")
        << rd + lines({"Subject: [PATCH] a", "", ">From here", ">>From there", "> From no quote", "---"}) + fileG << 1
        << QList<bool>{false} << "From here\n>From there\n> From no quote" << QString();
    // The counterpart to the row above: after a separator with git's hash the body is taken as
    // written, because git does not quote when it writes this form.
    QTest::newRow("git's own form is not unquoted")
        << gitSep + lines({"Subject: [PATCH] a", "", ">From here", "---"}) + fileG << 1 << QList<bool>{false}
        << ">From here" << QString(sha);
    QTest::newRow("saved mail, no blank line before the diff")
        << lines({"Message-ID: <1@example.org>", "From: A <a@example.org>", "Subject: [PATCH] a"}) + fileG << 1
        << QList<bool>{false} << QString() << QString();
    // The second "From:" stands in the body and names the real author, so it is not part of the
    // message. The mail's lines end in CRLF, and the expected text has no carriage return left.
    QTest::newRow("saved mail with in-body headers and CRLF")
        << QByteArray("From: A <a@example.org>\r\nSubject: [PATCH] a\r\n\r\nFrom: B <b@example.org>\r\n\r\n"
                      "Body\r\n---\r\n")
               + fileG
        << 1 << QList<bool>{false} << "Body" << QString();
    QTest::newRow("a refused section ends the message")
        << rd + lines({"Subject: [PATCH] a", "", "Text", "***************", "*** 1 ****", "Only in a: x"}) << 1
        << QList<bool>{false} << "Text" << QString();
    // "Index: g" has the shape of a mail header, a name, a colon and a value. It opens a diff all
    // the same, so no commit may come of it.
    QTest::newRow("an Index line first is no mail") << lines({"Index: g", "===="}) + fileG.mid(fileG.indexOf("---"))
                                                    << 0 << QList<bool>{false} << QString() << QString();
    // The input does not start as a mail, so the From line cuts the unfinished hunk but creates no
    // commit.
    QTest::newRow("a From line in the middle of a plain diff")
        << fileF + "From zoe@example.org Sat Jan  2 00:00:00 2027\n" + fileG << 0 << QList<bool>{true, false}
        << QString() << QString();
}

void TestScanMailboxes::handMade()
{
    QFETCH(QByteArray, patch);
    QFETCH(int, commits);
    QFETCH(QList<bool>, truncated);
    QFETCH(QString, message);
    QFETCH(QString, sha);
    ScanOutcome o;
    scanOf(patch, o);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(o.commits.size(), commits);
    QCOMPARE(o.files.size(), truncated.size());
    for (qsizetype i = 0; i < truncated.size(); ++i)
        QCOMPARE(bool(o.files[i].truncated), truncated[i]);
    // Rows without commits have nothing more to compare, and the lines below would read the first
    // entry of an empty list.
    if (commits == 0)
        return;
    QCOMPARE(o.commits[0].sha, sha);
    // The message is a range of offsets into the patch, so it is read back from a device over the
    // same bytes.
    QBuffer device(&patch);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(commitMessageText(&device, o.commits[0].message), message);
    for (const CommitInfo& c : o.commits) {
        // A message lies before its mail's files, never inside one.
        for (int index : c.fileIndices)
            QVERIFY(c.message.end <= o.files[index].sectionStart);
    }
}

// A scan that stops at a refusal keeps what it read, but not the cover
// letter's diff as a file.
void TestScanMailboxes::coverLetterFilesGoWhenTheScanStops()
{
    const QByteArray sep = "From 8d7c2f3e4b5a69788796a5b4c3d2e1f00f1e2d3c Mon Sep 17 00:00:00 2001\n";
    const QByteArray file = lines({"diff --git a/x b/x", "--- a/x", "+++ b/x", "@@ -1 +1 @@", "-a", "+b"});
    // The second mail holds a good file followed by a combined hunk header, which stops the scan.
    // By then the cover letter has been read in full, while the second mail is still open.
    const QByteArray patch = sep + lines({"Subject: [PATCH 0/1] Cover", ""}) + file + sep
        + lines({"Subject: [PATCH 1/1] x", ""}) + file + lines({"@@@ -1 -1 +1 @@@", " a"});
    ScanOutcome o;
    scanOf(patch, o);
    QVERIFY(o.failed);
    QCOMPARE(o.message, QStringLiteral("Combined diffs (@@@) are not supported"));
    QCOMPARE(o.files.size(), 0);  // the open file of the stop is not recorded
    // Just the cover letter remains, and its list of indices must be empty as well: the file list
    // is empty, so an index kept there would point to nothing.
    QCOMPARE(o.commits.size(), 1);
    QVERIFY(o.commits[0].coverLetter);
    QVERIFY(o.commits[0].fileIndices.isEmpty());
}

// A message beyond the limit is cut at its last whole line before it, and
// the record says so.
void TestScanMailboxes::longMessageIsCut()
{
    QByteArray body;
    // Goes on until the body is at least 4096 bytes over the limit, so the cut falls well before
    // the "---". Each line is 45 bytes long, since the accented letter takes two.
    while (body.size() < kMaxCommitMessage + 4096)
        body += "Caf\xC3\xA9 line of a very long message, repeated.\n";
    QByteArray patch = "From: A <a@example.org>\nSubject: [PATCH] long\n\n" + body + "---\n"
        + lines({"--- a/g", "+++ b/g", "@@ -1 +1 @@", "-x", "+y"});
    ScanOutcome o;
    scanOf(patch, o);
    QCOMPARE(o.commits.size(), 1);
    const CommitMessage& m = o.commits[0].message;
    QVERIFY(m.cut);
    // The recorded range stops exactly at the limit, which may be in the middle of a line or of a
    // character. Falling back to a whole line is left to commitMessageText.
    QCOMPARE(m.end - m.start, kMaxCommitMessage);
    QBuffer device(&patch);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const QString text = commitMessageText(&device, m);
    QVERIFY(text.startsWith(QStringLiteral("Caf\u00E9 line")));
    QVERIFY(text.endsWith(QLatin1String("repeated.")));
    // Measured in UTF-8 because the limit counts bytes, and an accented letter is one unit in a
    // QString but two bytes in the patch.
    QVERIFY(text.toUtf8().size() <= kMaxCommitMessage);
    // Dropping a partial line costs at most one line of 45 bytes, so more than 100 bytes lost
    // would mean that whole lines went too.
    QVERIFY(text.toUtf8().size() > kMaxCommitMessage - 100);
    // The cut applies to the message alone. The scan has to read on past the rest of the body and
    // still find the file behind it.
    QCOMPARE(o.files.size(), 1);
    QCOMPARE(o.files[0].added, 1);
}

QTEST_GUILESS_MAIN(TestScanMailboxes)
#include "test_scan_mailboxes.moc"
