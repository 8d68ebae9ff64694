// MIME mails: multipart delimiters, attached and inline patches, quoted-
// printable and base64 parts and their charsets. The mails are written by
// git format-patch, git send-email (through a stand-in sendmail) and
// Mercurial's patchbomb at test time, and what the scan and the rows make of
// them is checked against what `git am` applies; the malformed mails are
// hand-made. Every mail is also scanned in pieces (support/fixtures.h).

#include "support/fixtures.h"
#include "support/outcomediff.h"

#include "materialize/materializejob.h"
#include "materialize/sectionfile.h"
#include "scan/encoding.h"
#include "scan/commitmessage.h"
#include "scan/partdevice.h"
#include "scan/scanner.h"
#include "scan/transferdecoding.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace patch;
using namespace patch::test;

namespace {

// The date is fixed, as in git's own mailboxes. It must stay defined before kMailHeader, which is
// built from it when the program starts.
const QByteArray kSeparator = "From 1234567890123456789012345678901234567890 Mon Sep 17 00:00:00 2001\n";
// Ends without the blank line that closes a mail's header, so a test can add header lines of its
// own. A test that adds none has to append "\n" itself, or the body would be read as more header.
const QByteArray kMailHeader = kSeparator
    + "From: A U Thor <author@example.com>\nDate: Tue, 2 Jan 2024 03:04:05 +0000\nSubject: [PATCH] x\n"
      "MIME-Version: 1.0\n";
// Closes the header, so the preamble or the first delimiter follows directly. The name BND is
// repeated in partHeader() and in the literal delimiters of the tests, and has to change in all of
// them together.
const QByteArray kMultipart = "Content-Type: multipart/mixed; boundary=\"BND\"\n\n";
// One line added and one removed, which the tables below expect as "f 1 1". It is 66 bytes, a
// multiple of three, so its base64 has no padding and more base64 may follow it in the same body.
const QByteArray kDiffF = "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1,2 +1,2 @@\n-one\n+One\n two\n";
// One line added and two removed, "g 1 2" in the tables. The counts differ from those of kDiffF,
// so files that were mixed up would show.
const QByteArray kDiffG = "diff --git a/g b/g\n--- a/g\n+++ b/g\n@@ -1,3 +1,2 @@\n-x\n-y\n+Y\n z\n";
// A hunk that declares one line more than the part holds.
const QByteArray kCutF = "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1,3 +1,3 @@\n-one\n+One\n two\n";

// Base64 in lines of 76 characters, as mailers write it.
QByteArray base64Lines(const QByteArray& bytes)
{
    // 76 characters are 19 whole quanta, or 57 bytes, so no quantum straddles a line end here. The
    // last line gets its newline too, and empty input gives empty output.
    const QByteArray text = bytes.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); i += 76)
        out += text.mid(i, 76) + '\n';
    return out;
}

// Starts with the delimiter line and ends with the blank line that closes the part's header, so
// the part's content follows directly. Whatever comes before must end in a newline, or "--BND"
// would not begin a line. Without `encoding` the part has no transfer encoding header at all.
QByteArray partHeader(const char* type, const char* encoding = nullptr)
{
    QByteArray h = QByteArray("--BND\nContent-Type: ") + type + '\n';
    if (encoding)
        h += QByteArray("Content-Transfer-Encoding: ") + encoding + '\n';
    return h + '\n';
}

struct BuiltFile {
    // Borrowed from the file list in the outcome of the same Built: it holds only as long as that
    // list lives unchanged.
    const DiffFile* file = nullptr;
    std::shared_ptr<FileRows> rows;  // null when the file needs none
};

// Scans the patch at `path` (in pieces too) and builds every file's rows
// through the rows job, as the viewer would.
struct Built {
    ScanOutcome outcome;
    QList<BuiltFile> files;
};

// `files` gets one entry for each file of the outcome, in the same order, so an index from
// CommitInfo::fileIndices fits both lists. compareWithAm() depends on that.
Built scanAndBuild(const QString& path)
{
    Built b;
    b.outcome = scanFile(path);
    for (int i = 0; i < b.outcome.files.size(); ++i) {
        BuiltFile f;
        f.file = &b.outcome.files.at(i);
        if (f.file->needsMaterializing())
            f.rows = runMaterialize(makeMaterializeJob(path, b.outcome, i, 0), nullptr);
        b.files.append(f);
    }
    return b;
}

// Keeps the order of the rows, so the result compares directly with lines listed in diff order.
QStringList rowTexts(const FileRows& rows, DiffRowKind kind)
{
    QStringList out;
    for (const DiffRow& r : rows.rows)
        if (r.kind == kind)
            out.append(r.text);
    return out;
}

// One file as `git am` committed it: its counts and its added and removed
// lines as `git show` prints them.
struct AppliedFile {
    QString path;
    int added = 0;
    int removed = 0;
    QStringList addedLines;
    QStringList removedLines;
};

// Applies `mbox` with `git am` in `repo` and reads back the commits it made
// after `base`, oldest first.
QList<QList<AppliedFile>> applyWithAm(const GitRepo& repo, const QString& mbox, const QString& base)
{
    // Stays empty when `git am` refuses the mailbox. compareWithAm() then fails on its first
    // check, as it expects two commits.
    QList<QList<AppliedFile>> commits;
    bool ok = false;
    repo.git({"am", "-q", mbox}, &ok);
    if (!ok)
        return commits;
    // The trim drops the newline after the last hash, which split() would turn into an empty entry
    // at the end.
    const QList<QByteArray> hashes = repo.git({"rev-list", "--reverse", base + "..HEAD"}).trimmed().split('\n');
    for (const QByteArray& hash : hashes) {
        QList<AppliedFile> files;
        const QString h = QString::fromLatin1(hash);
        // The empty format leaves out the commit's message, so only numstat lines reach the
        // parser. With core.quotePath off, a path outside ASCII comes as it is and not as quoted
        // octal escapes.
        for (const NumstatRow& row : parseNumstat(repo.git({"-c", "core.quotePath=false", "show", "--numstat", "--format=", h}))) {
            AppliedFile f;
            f.path = row.path;
            f.added = row.added;
            f.removed = row.removed;
            const QByteArray diff = repo.git({"show", "--format=", h, "--", row.path});
            // The "--- a/f" and "+++ b/f" lines start like removed and added lines, so nothing
            // counts before the first "@@". The flag never needs resetting: the diff is limited to
            // one path. Past that point a line such as "--- x" is content, the removed line "--
            // x".
            bool inHunk = false;
            for (const QByteArray& line : diff.split('\n')) {
                if (line.startsWith("@@"))
                    inHunk = true;
                else if (inHunk && line.startsWith('+'))
                    f.addedLines.append(QString::fromUtf8(line.mid(1)));
                else if (inHunk && line.startsWith('-'))
                    f.removedLines.append(QString::fromUtf8(line.mid(1)));
            }
            files.append(f);
        }
        commits.append(files);
    }
    return commits;
}

// Applies `mbox` with `git am` to a fresh repository holding `base`.
QList<QList<AppliedFile>> applyInFreshRepo(const QString& mbox, const QList<QPair<QString, QByteArray>>& base)
{
    // The files in `base` have to match what the first mail's diff starts from, or `git am`
    // refuses it. The commit is needed even when the mails create all their files, since its hash
    // marks where the applied commits begin.
    GitRepo am;
    bool ok = am.isValid();
    // After the first failed write the && skips the remaining ones, and the result is an empty
    // list, as it is when `git am` fails.
    for (const auto& file : base)
        ok = ok && am.write(file.first, file.second);
    if (!ok || !am.commitAll(QStringLiteral("base")))
        return {};
    return applyWithAm(am, mbox, QString::fromLatin1(am.git({"rev-parse", "HEAD"}).trimmed()));
}

// The scan's files, commit by commit, against what `git am` applied:
// paths, counts and the text of every added and removed row.
void compareWithAm(const Built& built, const QList<QList<AppliedFile>>& applied)
{
    // Also catches the empty list that applyInFreshRepo() returns on failure; without this check,
    // a scan that found nothing would match it.
    QCOMPARE(applied.size(), 2);  // every fixture mails two commits
    QCOMPARE(built.outcome.commits.size(), applied.size());
    for (int c = 0; c < applied.size(); ++c) {
        const CommitInfo& commit = built.outcome.commits.at(c);
        QCOMPARE(commit.fileIndices.size(), applied[c].size());
        for (int i = 0; i < applied[c].size(); ++i) {
            // The i-th file of a commit is looked up through its index into the whole patch. Files
            // are compared by position, so the scan must list them in the order in which `git show
            // --numstat` does.
            const BuiltFile& f = built.files.at(commit.fileIndices.at(i));
            const AppliedFile& want = applied[c][i];
            QCOMPARE(f.file->displayPath(), want.path);
            QCOMPARE(f.file->added, want.added);
            QCOMPARE(f.file->removed, want.removed);
            QVERIFY(!f.file->truncated);
            // Checked before the rows are read through the pointer below: in these fixtures no
            // file may come without rows.
            QVERIFY2(f.rows, qPrintable(want.path));
            QVERIFY2(!f.rows->parseFailed, qPrintable(f.rows->note));
            QCOMPARE(rowTexts(*f.rows, DiffRowKind::Added), want.addedLines);
            QCOMPARE(rowTexts(*f.rows, DiffRowKind::Removed), want.removedLines);
        }
    }
}

// The stand-in sendmail: each mail git send-email hands it goes into
// `mbox` behind a mailbox separator.
QString writeSendmail(const QString& folder, const QString& mbox)
{
    const QString script = folder + QStringLiteral("/sendmail");
    // The script appends because git runs it anew for each mail, and `cat` copies the mail from
    // standard input. The separator goes in front because a mail handed to sendmail has none, and
    // without one the scan and `git am` could not tell where the second mail begins.
    const QByteArray text = "#!/bin/sh\n{ printf 'From 0000000000000000000000000000000000000000 Mon Sep 17 00:00:00 2001\\n'; cat; } >> '"
        + mbox.toUtf8() + "'\n";
    // git runs the script as a command, so it needs the execute bit. An empty path tells the
    // caller that writing it or setting the bit failed.
    if (!writeFile(script, text) || !QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return script;
}

}  // namespace

// Qt Test runs the private slots, feeding each test the rows of the `_data` slot of the same name.
// The tests share only m_repo, with its two commits above m_base, and m_dir, where they write
// their mailboxes. m_repo is not changed after initTestCase(), so the tests do not depend on their
// order.
class TestScanMime : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void transferDecoding_data();
    void transferDecoding();
    void decodedPartSeeksBackAndOn();
    void gitMails_data();
    void gitMails();
    void mercurialEmail_data();
    void mercurialEmail();
    void badInput_data();
    void badInput();
    void declaredCharsetDecodesRows_data();
    void declaredCharsetDecodesRows();
    void mimeSeriesInPiecesFallsBack();
    void sectionsReadBackDecoded();
    void colouredPatchWithAnEncodedPart_data();
    void colouredPatchWithAnEncodedPart();

private:
    GitRepo m_repo;
    QString m_base;
    QTemporaryDir m_dir;
};

// Runs once before the tests. It builds the series that gitMails() mails in each form: a base
// commit, then two commits that both change f.txt, each along with one other file.
void TestScanMime::initTestCase()
{
    QVERIFY(m_repo.isValid());
    QVERIFY(m_dir.isValid());
    QVERIFY(m_repo.write("f.txt", "a\nb\n"));
    QVERIFY(m_repo.write("docs/old.txt", "old\n"));
    QVERIFY(m_repo.commitAll("base"));
    // Taken before the two commits below, so that m_base..HEAD is exactly the mailed series.
    m_base = QString::fromLatin1(m_repo.git({"rev-parse", "HEAD"}).trimmed());
    QVERIFY(m_repo.write("f.txt", "a\ncaf\xC3\xA9\nb\n"));
    QVERIFY(m_repo.write("g.txt", "new\n"));
    // The body has a character outside ASCII and a line that starts with ">From", and gitMails()
    // wants both back unchanged in the commit's message.
    QVERIFY(m_repo.commitAll("Change caf\xC3\xA9\n\nThe body says caf\xC3\xA9 too.\n>From a quoted line."));
    // A line longer than any mail line: quoted-printable breaks it softly.
    QVERIFY(m_repo.write("f.txt", "a\ncaf\xC3\xA9\nb\n" + QByteArray(1200, 'x') + "\n"));
    // The text holds a literal "=3D". Quoted-printable writes it as "=3D3D", which one decoding
    // turns back into "=3D"; decoding it twice would leave a bare "=".
    QVERIFY(m_repo.write("docs/old.txt", "old\nna\xC3\xAFve =3D equals\n"));
    QVERIFY(m_repo.commitAll("Long line"));
}

void TestScanMime::transferDecoding_data()
{
    QTest::addColumn<int>("encoding");
    // The lines are handed over without their newlines. Quoted-printable and identity put one back
    // after each line unless a soft break ends it; base64 adds none, as its newlines are part of
    // the encoded bytes.
    QTest::addColumn<QByteArrayList>("raw");
    QTest::addColumn<QByteArray>("decoded");
    QTest::addColumn<bool>("damaged");
    const int qp = int(TransferEncoding::QuotedPrintable);
    const int b64 = int(TransferEncoding::Base64);
    QTest::newRow("qp escapes") << qp << QByteArrayList{"caf=C3=A9 =3D x"} << QByteArray("caf\xC3\xA9 = x\n") << false;
    QTest::newRow("qp soft break") << qp << QByteArrayList{"ab=", "cd"} << QByteArray("abcd\n") << false;
    // Blanks at the end of a line and the CR of a CRLF ending are dropped, and "c=\r" is still a
    // soft break although the CR follows the equals sign.
    QTest::newRow("qp crlf and blanks") << qp << QByteArrayList{"ab  \r", "c=\r", "d"} << QByteArray("ab\ncd\n") << false;
    QTest::newRow("qp lower-case hex") << qp << QByteArrayList{"=c3=a9"} << QByteArray("\xC3\xA9\n") << false;
    // An equals sign without two hex digits behind it stays in the text and does not count as
    // damage, unlike garbage in base64.
    QTest::newRow("qp stray equals") << qp << QByteArrayList{"a=Zb =4"} << QByteArray("a=Zb =4\n") << false;
    QTest::newRow("qp equals ends the body") << qp << QByteArrayList{"two="} << QByteArray("two") << false;
    QTest::newRow("b64 quanta across lines") << b64 << QByteArrayList{"YWJj", "ZGVm", "Cg=="} << QByteArray("abcdef\n") << false;
    // The decoder keeps an unfinished quantum from one line to the next: "YW" and "Jj" together
    // make "YWJj", which is "abc".
    QTest::newRow("b64 quantum split by a line") << b64 << QByteArrayList{"YW", "JjZA=="} << QByteArray("abcd") << false;
    QTest::newRow("b64 one pad") << b64 << QByteArrayList{"YWI="} << QByteArray("ab") << false;
    QTest::newRow("b64 crlf") << b64 << QByteArrayList{"YWJj\r"} << QByteArray("abc") << false;
    // The quantum that garbage interrupts gives nothing: "ZG" before the star is dropped, and so
    // is everything after it.
    QTest::newRow("b64 garbage stops") << b64 << QByteArrayList{"YWJj", "ZG*Vm"} << QByteArray("abc") << true;
    QTest::newRow("b64 text after padding") << b64 << QByteArrayList{"YQ==", "YWJj"} << QByteArray("a") << true;
    // Two characters left over hold 12 bits, enough for one byte: "ZA" still gives "d". The text
    // is marked damaged all the same, because its padding is missing.
    QTest::newRow("b64 cut quantum, two left") << b64 << QByteArrayList{"YWJjZA"} << QByteArray("abcd") << true;
    // A single character left over holds six bits, less than a byte, so "Z" adds nothing.
    QTest::newRow("b64 cut quantum, one left") << b64 << QByteArrayList{"YWJjZ"} << QByteArray("abc") << true;
    QTest::newRow("identity") << int(TransferEncoding::Identity) << QByteArrayList{"a=3D"} << QByteArray("a=3D\n") << false;
}

void TestScanMime::transferDecoding()
{
    QFETCH(int, encoding);
    QFETCH(QByteArrayList, raw);
    QFETCH(QByteArray, decoded);
    QFETCH(bool, damaged);
    TransferDecoder decoder(static_cast<TransferEncoding>(encoding));
    QByteArray out;
    for (const QByteArray& line : raw)
        decoder.line(line, out);
    // Leftover characters of base64 can be judged only here, since another line might still have
    // completed the quantum. That is why damaged() is asked after finish().
    decoder.finish(out);
    QCOMPARE(out, decoded);
    QCOMPARE(decoder.damaged(), damaged);
}

// The device over a part gives the same bytes at every offset whichever
// way it is moved, without holding the part.
void TestScanMime::decodedPartSeeksBackAndOn()
{
    QByteArray text;
    // Makes 18890 decoded bytes, which take 25520 bytes as base64 lines. All the offsets read
    // below lie within the decoded length.
    for (int i = 0; i < 2000; ++i)
        text += "line " + QByteArray::number(i) + '\n';
    const QByteArray prefix = "header\n\n";
    QByteArray patch = prefix + base64Lines(text) + "--BND--\n";
    QBuffer raw(&patch);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    MimePart part;
    part.encoding = TransferEncoding::Base64;
    part.rawStart = int(prefix.size());
    // The 8 bytes taken off are the closing "--BND--\n", so the part ends just behind the newline
    // of its last base64 line.
    part.rawEnd = int(patch.size() - 8);
    DecodedPartDevice device(&raw, part);
    struct Read {
        qint64 at;
        qint64 n;
    };
    // The reads go ahead, back, nearly to the end, back to the start and ahead again. Offsets
    // 10000, 5 and 7000 are no multiples of three, so these reads begin in the middle of a
    // quantum.
    for (const Read r : {Read{10000, 40}, Read{5, 17}, Read{text.size() - 12, 12}, Read{0, 3}, Read{7000, 1}}) {
        QVERIFY(device.seek(r.at));
        QCOMPARE(device.read(r.n), text.mid(r.at, r.n));
    }
    QVERIFY(device.seek(text.size() - 4));
    QCOMPARE(device.readAll(), text.right(4));
    QVERIFY(device.atEnd());
    QVERIFY(!device.damaged());
    // The size is that of the decoded text, not of the raw lines.
    QCOMPARE(device.size(), text.size());
}

void TestScanMime::gitMails_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("format-patch --attach") << "attach";
    QTest::newRow("format-patch --inline") << "inline";
    QTest::newRow("send-email quoted-printable") << "quoted-printable";
    QTest::newRow("send-email base64") << "base64";
}

void TestScanMime::gitMails()
{
    QFETCH(QString, form);
    const QString mbox = m_dir.filePath(form + QStringLiteral(".mbox"));
    if (form == QLatin1String("attach") || form == QLatin1String("inline")) {
        bool ok = false;
        // The form doubles as the name of the option, --attach or --inline.
        const QByteArray series = m_repo.git({"format-patch", "--stdout", "--" + form, m_base + "..HEAD"}, &ok);
        QVERIFY(ok);
        QVERIFY(series.contains("Content-Type: multipart/mixed"));
        QVERIFY(writeFile(mbox, series));
    } else {
        // git keeps its subcommands in a folder of its own that need not be on the PATH, so the
        // usual place is tried as well.
        if (!haveTool(QStringLiteral("git-send-email")) && !QFile::exists(QStringLiteral("/usr/lib/git-core/git-send-email")))
            QSKIP("git send-email is not installed");
        const QString folder = m_dir.filePath(form);
        QVERIFY(QDir().mkpath(folder));
        bool ok = false;
        m_repo.git({"format-patch", "-q", "-o", folder, m_base + "..HEAD"}, &ok);
        QVERIFY(ok);
        const QString sendmail = writeSendmail(folder, mbox);
        QVERIFY(!sendmail.isEmpty());
        // Confirmation is switched off because nobody is there to answer a prompt. The form is
        // passed on as the name of the transfer encoding.
        QStringList args{"send-email", "--quiet", "--confirm=never", "--no-validate", "--to=list@example.org",
                         "--from=author@example.com", "--sendmail-cmd=" + sendmail, "--transfer-encoding=" + form};
        // format-patch numbers its files, so sorting by name sends the mails in commit order, the
        // order compareWithAm() expects. The filter also keeps out the sendmail script, which lies
        // in the same folder.
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.patch")}, QDir::Files, QDir::Name))
            args.append(folder + QLatin1Char('/') + name);
        m_repo.git(args, &ok);
        QVERIFY(ok);
        const QByteArray sent = readFile(mbox);
        QVERIFY(sent.contains("Content-Transfer-Encoding: " + form.toLatin1()));
        QVERIFY(!sent.contains("caf\xC3\xA9"));  // the text is really encoded
    }
    const Built built = scanAndBuild(mbox);
    QVERIFY2(!built.outcome.failed, qPrintable(built.outcome.message));

    // The same files as in the base commit of initTestCase(), so that the first mail applies.
    compareWithAm(built, applyInFreshRepo(mbox, {{"f.txt", "a\nb\n"}, {"docs/old.txt", "old\n"}}));
    // Rows read decoded text, and the long line whole.
    QVERIFY(rowTexts(*built.files.at(0).rows, DiffRowKind::Added).contains(QStringLiteral("caf\u00E9")));
    // The second commit changes docs/old.txt and f.txt. Git lists them by path, so f.txt is at
    // index 1, which the next line confirms.
    const int longLine = built.outcome.commits.at(1).fileIndices.at(1);
    QCOMPARE(built.files.at(longLine).file->displayPath(), QStringLiteral("f.txt"));
    QVERIFY(rowTexts(*built.files.at(longLine).rows, DiffRowKind::Added).contains(QString(1200, QLatin1Char('x'))));
    QCOMPARE(built.files.at(0).rows->encoding, QStringLiteral("UTF-8"));
    // An encoded mail's message lies in its encoded body: the commit names
    // the part, and the part reads back decoded through the one decoder.
    const bool encoded = form == QLatin1String("quoted-printable") || form == QLatin1String("base64");
    QFile raw(mbox);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Each message reads back as the commit's body, decoded, and never as
    // the MIME preamble or a part's header.
    const QList<QByteArray> hashes = m_repo.git({"rev-list", "--reverse", m_base + "..HEAD"}).trimmed().split('\n');
    QCOMPARE(built.outcome.commits.size(), hashes.size());
    for (int c = 0; c < hashes.size(); ++c) {
        // %b is the message without its subject. For the second commit it is empty, so its mail
        // must give an empty text and not the start of the diff.
        const QByteArray body = m_repo.git({"show", "-s", "--format=%b", QString::fromLatin1(hashes.at(c))});
        QCOMPARE(commitMessageText(&raw, built.outcome.commits.at(c).message), QString::fromUtf8(body.trimmed()));
    }
    for (const CommitInfo& c : built.outcome.commits) {
        QCOMPARE(c.message.part.isEncoded(), encoded);
        if (!encoded)
            continue;
        QVERIFY(c.message.part.rawStart > 0 && c.message.part.rawEnd > c.message.part.rawStart);
        DecodedPartDevice body(&raw, c.message.part);
        const QByteArray text = body.readAll();
        QVERIFY(!body.damaged());
        // The part covers the mail's whole body, from the message over the "---" line to the
        // diffs, and not just the message.
        QVERIFY(text.contains("\n---\n"));
        QVERIFY(text.contains("diff --git a/f.txt b/f.txt\n"));
    }
}

void TestScanMime::mercurialEmail_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("hg email") << QString();
    QTest::newRow("hg email --attach") << QStringLiteral("--attach");
    QTest::newRow("hg email --inline") << QStringLiteral("--inline");
}

// Patchbomb picks base64 for UTF-8 content, in the mail's body or in the
// attached or inline part. Its mailbox separators are not git's; they are
// written in git's form here, which `git am` reads alike.
void TestScanMime::mercurialEmail()
{
    QFETCH(QString, option);
    if (!haveTool(QStringLiteral("hg")))
        QSKIP("Mercurial is not installed");
    // Each row gets its own folder, "hg", "hg--attach" or "hg--inline", since `hg init` would fail
    // in a folder that already holds a repository.
    const QString repo = m_dir.filePath(QStringLiteral("hg") + option);
    QVERIFY(QDir().mkpath(repo));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty HGRCPATH keeps the configuration of the user and the system out, so that the mails
    // do not depend on the machine.
    env.insert(QStringLiteral("HGRCPATH"), QString());
    env.insert(QStringLiteral("HGPLAIN"), QStringLiteral("1"));
    env.insert(QStringLiteral("HGENCODING"), QStringLiteral("utf-8"));
    // Mercurial writes the author into the "# User" line of each patch. So the first changeset's
    // mail has text outside ASCII too, though its files have none.
    env.insert(QStringLiteral("HGUSER"), QStringLiteral("Zo\u00E9 <zoe@example.org>"));
    env.insert(QStringLiteral("HGEDITOR"), QStringLiteral("true"));
    const auto hg = [&](const QStringList& args) {
        const ProcessResult r = runProcess(QStringLiteral("hg"), args, repo, env);
        if (r.exitCode != 0)
            qWarning("hg %s: %s", qPrintable(args.join(QLatin1Char(' '))), r.err.constData());
        return r.started && r.exitCode == 0;
    };
    QVERIFY(hg({"init"}));
    QVERIFY(writeFile(repo + "/f.txt", "a\nb\n"));
    QVERIFY(writeFile(repo + "/two.txt", "1\n2\n3\n"));
    QVERIFY(hg({"add", "-q", "f.txt", "two.txt"}));
    QVERIFY(hg({"commit", "-q", "-d", "1704164645 0", "-m", "init"}));
    QVERIFY(writeFile(repo + "/f.txt", "a\ncaf\xC3\xA9\nb\n"));
    QVERIFY(writeFile(repo + "/two.txt", "1\n3\n"));
    QVERIFY(writeFile(repo + "/g.txt", "n\n"));
    QVERIFY(hg({"add", "-q", "g.txt"}));
    QVERIFY(hg({"commit", "-q", "-d", "1704164646 0", "-m", "Change caf\u00E9"}));
    // With -m the mails go into this file and nothing is sent.
    const QString out = m_dir.filePath(QStringLiteral("hg%1.mbox").arg(option));
    // The introductory mail is turned off, as it would add a mail without a diff to the series.
    // The range 0:1 mails both changesets, the two commits that compareWithAm() expects.
    QStringList email{"--config", "extensions.patchbomb=", "--config", "patchbomb.intro=never", "--config",
                      "ui.interactive=false", "email", "-q", "-m", out, "--to", "list@example.org", "--from",
                      "zoe@example.org", "-r", "0:1"};
    if (!option.isEmpty())
        email.append(option);
    QVERIFY(hg(email));
    QByteArray mails;
    // The space after the address keeps the "From:" header out of the match. The separator loses
    // its own newline here because each line gets one again.
    for (const QByteArray& line : readFile(out).split('\n'))
        mails += (line.startsWith("From zoe@example.org ") ? kSeparator.chopped(1) : line) + '\n';
    // split() also returns what follows the last newline, so the loop has added one newline more
    // than the file had.
    mails.chop(1);
    QVERIFY(mails.contains("Content-Transfer-Encoding: base64"));
    // Only the two options make a multipart mail; plain `hg email` encodes the mail's own body.
    QCOMPARE(mails.contains("Content-Type: multipart/mixed"), !option.isEmpty());
    const QString mbox = m_dir.filePath(QStringLiteral("hg-git%1.mbox").arg(option));
    QVERIFY(writeFile(mbox, mails));
    const Built built = scanAndBuild(mbox);
    QVERIFY2(!built.outcome.failed, qPrintable(built.outcome.message));

    // The first mail creates f.txt and two.txt itself, so the base must not hold them. README is
    // there only to give the repository a first commit.
    compareWithAm(built, applyInFreshRepo(mbox, {{"README", "r\n"}}));
    // Several files in one base64 part: each is read back from inside it.
    QVERIFY(built.outcome.commits.at(1).fileIndices.size() >= 2);
    for (const BuiltFile& f : built.files)
        QVERIFY(f.file->mimePart().isEncoded());
}

void TestScanMime::badInput_data()
{
    QTest::addColumn<QByteArray>("patch");
    // Per file: "path added removed" and "truncated" or "-", then its note.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("notes");

    // The expected notes come from the scan's own constants, so rewording a message needs no
    // change in this table.
    const QString unclosed = QString::fromLatin1(kPartUnclosed);
    const QString damaged = QString::fromLatin1(kBase64Damaged);
    const QByteArray mp = kMailHeader + kMultipart;

    // The delimiter starts with a minus sign, but the hunk already has the two old and two new
    // lines it declares, so it must not count as a removal.
    QTest::newRow("closing delimiter after a hunk is no removed line")
        << mp + "preamble\n" + partHeader("text/x-patch") + kDiffF + "\n--BND--\n"
        << QStringList{"f 1 1 -"} << QStringList{""};
    // The hunk still lacks a line when the delimiter comes. Its file is truncated, and the lines
    // of the cut hunk are not counted, hence "0 0". The next part reads as usual.
    QTest::newRow("delimiter cuts a hunk short")
        << mp + partHeader("text/x-patch") + kCutF + "--BND\nContent-Type: text/x-patch\n\n" + kDiffG + "--BND--\n"
        << QStringList{"f 0 0 truncated", "g 1 2 -"} << QStringList{"", ""};
    QTest::newRow("delimiter after the mail's last line, padded")
        << mp + partHeader("text/x-patch") + kDiffF + "--BND--  \n"
        << QStringList{"f 1 1 -"} << QStringList{""};
    // A missing closing delimiter alone is no fault to report. The next two rows show that the
    // note appears only on a file whose hunk is cut by it.
    QTest::newRow("boundary never closed, the diff complete")
        << mp + partHeader("text/x-diff") + kDiffF << QStringList{"f 1 1 -"} << QStringList{""};
    QTest::newRow("boundary never closed, a hunk cut by the end")
        << mp + partHeader("text/x-diff") + kDiffG + kCutF << QStringList{"g 1 2 -", "f 0 0 truncated"}
        << QStringList{"", unclosed};
    QTest::newRow("boundary never closed, a hunk cut by the next mail")
        << mp + partHeader("text/x-diff") + kCutF + kMailHeader + "\n" + kDiffG
        << QStringList{"f 0 0 truncated", "g 1 2 -"} << QStringList{unclosed, ""};
    QTest::newRow("boundary never opened")
        << mp + "---\n" + kDiffF << QStringList{"f 1 1 -"} << QStringList{""};
    QTest::newRow("nested multiparts")
        << kMailHeader + "Content-Type: multipart/mixed; boundary=OUT\n\n--OUT\nContent-Type: multipart/alternative;\n"
                         " boundary=\"IN\"\n\n--IN\nContent-Type: text/plain\n\nmessage\n--IN\nContent-Type: text/x-diff\n\n"
            + kDiffF + "--IN--\n--OUT\nContent-Type: text/x-patch\n\n" + kDiffG + "--OUT--\n"
        << QStringList{"f 1 1 -", "g 1 2 -"} << QStringList{"", ""};
    // The inner boundary is never closed, yet there is no note: the outer delimiter ends both
    // parts in the regular way.
    QTest::newRow("an outer delimiter closes the inner part")
        << kMailHeader + "Content-Type: multipart/mixed; boundary=OUT\n\n--OUT\nContent-Type: multipart/mixed; boundary=IN\n\n"
                         "--IN\n\n" + kCutF + "--OUT\n\n" + kDiffG + "--OUT--\n"
        << QStringList{"f 0 0 truncated", "g 1 2 -"} << QStringList{"", ""};
    QTest::newRow("unknown transfer encoding reads as it stands")
        << kMailHeader + "Content-Transfer-Encoding: x-rot13\n\n---\n" + kDiffF << QStringList{"f 1 1 -"} << QStringList{""};
    // Both counts are right, yet the file is marked: it is the one being read when the damage
    // comes, and more of it might have followed. Nothing after the garbage is decoded, so g does
    // not appear.
    QTest::newRow("base64 with garbage")
        << kMailHeader + "Content-Transfer-Encoding: base64\n\n" + base64Lines(kDiffF) + "*garbage*\n" + base64Lines(kDiffG)
        << QStringList{"f 1 1 truncated"} << QStringList{damaged};
    // With no file to carry the note, the scan makes an entry that has the message as its path and
    // no counts.
    QTest::newRow("base64 damaged before any file")
        << kMailHeader + "Content-Transfer-Encoding: base64\n\n" + base64Lines("message\n---\n") + "*garbage*\n"
            + base64Lines(kDiffF)
        << QStringList{damaged + " 0 0 -"} << QStringList{damaged};
    QTest::newRow("base64 damaged before any file, a later mail whole")
        << kMailHeader + "Content-Transfer-Encoding: base64\n\n" + base64Lines("message\n---\n") + "*garbage*\n"
            + base64Lines(kDiffF) + "\n" + kMailHeader + "\n---\n" + kDiffG
        << QStringList{damaged + " 0 0 -", "g 1 2 -"} << QStringList{damaged, ""};
    // The 129 bytes make 172 characters. The star comes after 165 of them, which is 41 whole
    // quanta or 123 bytes: all 66 of f and 57 of g. So g ends right after "-y" and its hunk is cut
    // short.
    QByteArray cutInG = base64Lines(kDiffF + kDiffG);
    cutInG.insert(cutInG.size() - 8, '*');
    QTest::newRow("base64 with garbage inside a file")
        << kMailHeader + "Content-Transfer-Encoding: base64\n\n" + cutInG << QStringList{"f 1 1 -", "g 0 0 truncated"}
        << QStringList{"", damaged};
    // The trim comes first so that the three bytes chopped off are characters and not the newline.
    // 169 remain, 42 quanta and one character over: g loses its last line " z", and the odd
    // character marks the damage.
    QByteArray cutQuantum = base64Lines(kDiffF + kDiffG).trimmed();
    cutQuantum.chop(3);
    QTest::newRow("base64 with a cut quantum")
        << kMailHeader + "Content-Transfer-Encoding: base64\n\n" + cutQuantum + "\n"
        << QStringList{"f 1 1 -", "g 0 0 truncated"} << QStringList{"", damaged};
    // Boundaries are looked for in the raw lines only. Here "--BND" appears after decoding, where
    // it is the removed line "-BND".
    QTest::newRow("a delimiter inside base64 text is a removed line")
        << mp + partHeader("text/x-patch", "base64")
            + base64Lines("diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1,2 +1,1 @@\n--BND\n keep\n") + "--BND--\n"
        << QStringList{"f 0 1 -"} << QStringList{""};
    QTest::newRow("quoted-printable body ends in a soft break")
        << kMailHeader + "Content-Transfer-Encoding: quoted-printable\n\n---\n"
            + "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1,2 +1,2 @@\n-one\n+caf=C3=A9\n two="
        << QStringList{"f 1 1 -"} << QStringList{""};
    // The picture's content is really a diff of g, so g would show up if the part were read in
    // spite of its type.
    QTest::newRow("a picture part is skipped")
        << mp + partHeader("image/png", "base64") + base64Lines(kDiffG) + partHeader("text/x-patch", "base64")
            + base64Lines(kDiffF) + "--BND--\n"
        << QStringList{"f 1 1 -"} << QStringList{""};
    // The base64 ends on a whole quantum, so it is not damaged. The file is truncated only because
    // its hunk declares a line too many, and it has no note.
    QTest::newRow("a separator ends an encoded part")
        << kMailHeader + "Content-Transfer-Encoding: base64\n\n" + base64Lines(kCutF) + kMailHeader + "\n" + kDiffG
        << QStringList{"f 0 0 truncated", "g 1 2 -"} << QStringList{"", ""};
    QByteArray crlf = mp + partHeader("text/plain") + "message\n" + partHeader("text/x-patch", "base64")
        + base64Lines(kDiffF + kDiffG) + "--BND--\n";
    // Replaced after encoding, so the header, the delimiters and the base64 lines end in CRLF
    // while the diff inside the base64 keeps its plain newlines.
    crlf.replace("\n", "\r\n");
    QTest::newRow("a mail saved with CRLF line ends")
        << crlf << QStringList{"f 1 1 -", "g 1 2 -"} << QStringList{"", ""};
    // The line gives a file entry of its own with no counts, and its path must be decoded like any
    // other text of the part.
    QTest::newRow("an Only in line inside an encoded part")
        << kMailHeader + "Content-Transfer-Encoding: quoted-printable\n\n" + kDiffF + "Only in a: caf=C3=A9\n" + kDiffG
        << QStringList{"f 1 1 -", QStringLiteral("a/caf\u00E9 0 0 -"), "g 1 2 -"}
        << QStringList{"", QStringLiteral("Only in a"), ""};
    QTest::newRow("decoded From lines begin no mail")
        << kMailHeader + "Content-Transfer-Encoding: quoted-printable\n\n"
            + "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1,2 +1,2 @@\n-one\n+One\n two\n\n" + kSeparator
        << QStringList{"f 1 1 -"} << QStringList{""};
}

void TestScanMime::badInput()
{
    QFETCH(QByteArray, patch);
    QFETCH(QStringList, files);
    QFETCH(QStringList, notes);
    const QString path = m_dir.filePath(QStringLiteral("bad.mbox"));
    QVERIFY(writeFile(path, patch));
    const Built built = scanAndBuild(path);
    QVERIFY2(!built.outcome.failed, qPrintable(built.outcome.message));
    QStringList got;
    QStringList gotNotes;
    // Sections follow one another: in the patch, and in an encoded part's
    // decoded bytes, whose raw text follows what came before.
    std::int64_t rawEnd = 0;
    std::int64_t partStart = -1;
    std::int64_t decodedEnd = 0;
    for (const BuiltFile& f : built.files) {
        const MimePart& part = f.file->mimePart();
        if (part.isEncoded()) {
            // Files in the same part share its raw start, so the raw order is checked only on
            // entering a new part.
            if (part.rawStart != partStart) {
                QVERIFY(part.rawStart >= rawEnd);
                partStart = part.rawStart;
                decodedEnd = 0;
            }
            // Decoded text is not longer than its raw text, except for the newline that the
            // decoder may add to a last line without one, hence the 1.
            QVERIFY(part.rawEnd <= patch.size() && f.file->sectionEnd <= part.rawEnd - part.rawStart + 1);
            QVERIFY(f.file->sectionStart >= decodedEnd);
            decodedEnd = f.file->sectionEnd;
            rawEnd = part.rawEnd;
        } else {
            QVERIFY(f.file->sectionStart >= rawEnd);
            rawEnd = f.file->sectionEnd;
            partStart = -1;
        }
        got.append(QStringLiteral("%1 %2 %3 %4")
                       .arg(f.file->displayPath())
                       .arg(f.file->added)
                       .arg(f.file->removed)
                       .arg(f.file->truncated ? QStringLiteral("truncated") : QStringLiteral("-")));
        gotNotes.append(f.file->note());
        if (!f.rows)
            continue;
        // The detail shown names the fault the scan found, whatever the rows say.
        QVERIFY2(fileDetailText(*f.file, f.rows.get()).contains(f.file->note()),
                 qPrintable(fileDetailText(*f.file, f.rows.get())));
        // Rows come from the file's own lines: never a delimiter, never
        // text the decoder made up. A hunk cut short is no hunk of rows.
        QVERIFY2(!f.rows->parseFailed || f.file->truncated, qPrintable(f.rows->note));
        for (const DiffRow& r : f.rows->rows) {
            // Only the removed line of the row with a delimiter inside base64 may contain BND. A
            // star could come only from the garbage, and "=C3" only from quoted-printable that was
            // not decoded.
            QVERIFY2(!r.text.contains(QLatin1String("BND")) || r.kind == DiffRowKind::Removed, qPrintable(r.text));
            QVERIFY2(!r.text.contains(QLatin1Char('*')), qPrintable(r.text));
            QVERIFY2(!r.text.contains(QLatin1String("=C3")), qPrintable(r.text));
        }
        // A truncated file is left out, as the scan does not count the lines of a cut hunk and the
        // rows need not agree with it.
        if (!f.file->truncated) {
            QCOMPARE(rowTexts(*f.rows, DiffRowKind::Added).size(), f.file->added);
            QCOMPARE(rowTexts(*f.rows, DiffRowKind::Removed).size(), f.file->removed);
        }
    }
    QCOMPARE(got, files);
    QCOMPARE(gotNotes, notes);
}

void TestScanMime::declaredCharsetDecodesRows_data()
{
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("added");
    // Stops right after the plus sign, so that each row adds the bytes of its one added line in
    // its own charset.
    const QByteArray hunk = "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1 +1 @@\n-one\n+";
    QTest::newRow("ISO-8859-1, 8bit") << partHeader("text/x-patch; charset=ISO-8859-1") + hunk + "caf\xE9\n"
                                      << "ISO-8859-1" << QStringLiteral("caf\u00E9");
    // Byte 80 is the euro sign in windows-1252 but a control character in ISO-8859-1, so this row
    // fails if one is taken for the other.
    QTest::newRow("windows-1252, quoted-printable")
        << partHeader("text/plain; charset=\"windows-1252\"", "quoted-printable") + hunk + "=80 caf=E9\n"
        << "windows-1252" << QStringLiteral("\u20AC caf\u00E9");
    QTest::newRow("UTF-8, base64") << partHeader("text/x-diff; charset=utf-8", "base64") + base64Lines(hunk + "caf\xC3\xA9\n")
                                   << "UTF-8" << QStringLiteral("caf\u00E9");
    // The declared charset is passed over here and the bytes themselves decide: they are valid
    // UTF-8, and that is the name the rows report.
    QTest::newRow("a charset not decoded is detected")
        << partHeader("text/x-patch; charset=koi8-r") + hunk + "caf\xC3\xA9\n" << "UTF-8" << QStringLiteral("caf\u00E9");
}

void TestScanMime::declaredCharsetDecodesRows()
{
    QFETCH(QByteArray, part);
    QFETCH(QString, encoding);
    QFETCH(QString, added);
    const QString path = m_dir.filePath(QStringLiteral("charset.mbox"));
    QVERIFY(writeFile(path, kMailHeader + kMultipart + part + "--BND--\n"));
    const Built built = scanAndBuild(path);
    QCOMPARE(built.files.size(), 1);
    QVERIFY(built.files.at(0).rows);
    QCOMPARE(built.files.at(0).rows->encoding, encoding);
    QCOMPARE(rowTexts(*built.files.at(0).rows, DiffRowKind::Added), QStringList{added});
}

// A series of MIME mails cut into pieces goes to the one-thread scan, and
// comes out the same.
void TestScanMime::mimeSeriesInPiecesFallsBack()
{
    QByteArray series;
    // Odd mails are base64 and even ones plain. With two files in each of the 40 mails, the scan
    // must find 80 files and 40 commits.
    for (int i = 0; i < 40; ++i) {
        series += kMailHeader + kMultipart + partHeader("text/x-patch", i % 2 ? "base64" : nullptr);
        const QByteArray diff = kDiffF + kDiffG;
        series += (i % 2 ? base64Lines(diff) : diff) + "--BND--\n\n";
    }
    PieceReport report;
    const ScanOutcome pieces = scanBytesInPieces(series, finePieces(8), &report);
    QBuffer device(&series);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const ScanOutcome whole = scanPatch(&device, series.size(), nullptr, {});
    // Shows that the series was really cut. With a single piece the comparison below would prove
    // nothing about falling back.
    QVERIFY(report.pieces > 1);
    QVERIFY(report.fellBack);
    // An empty string means that the two outcomes agree; otherwise the failure prints where they
    // differ.
    QCOMPARE(outcomeDifference(pieces, whole), QString());
    QCOMPARE(whole.files.size(), 80);
    QCOMPARE(whole.commits.size(), 40);
}

// What Copy file section and the rows read of a section: its own decoded
// text, for each of several files in one base64 part and for a file of a
// plain part after it.
void TestScanMime::sectionsReadBackDecoded()
{
    const QByteArray plain = "diff --git a/h b/h\n--- a/h\n+++ b/h\n@@ -1 +1 @@\n-h\n+H\n";
    const QString path = m_dir.filePath(QStringLiteral("sections.mbox"));
    QVERIFY(writeFile(path, kMailHeader + kMultipart + partHeader("text/x-patch", "base64") + base64Lines(kDiffF + kDiffG)
                                + partHeader("text/x-patch") + plain + "--BND--\n"));
    const ScanOutcome o = scanFile(path);
    QCOMPARE(o.files.size(), 3);
    const QByteArrayList want{kDiffF, kDiffG, plain};
    for (int i = 0; i < 3; ++i) {
        const DiffFile& f = o.files.at(i);
        QCOMPARE(f.mimePart().isEncoded(), i < 2);
        OpenedSection section;
        QCOMPARE(openSection(path, o.stamp, sectionPlaceOf(f), section), SectionOpen::Opened);
        // Start and end are offsets in the decoded text for the first two files and in the patch
        // for the third. Either way their difference is the section's length, and the opened
        // device already stands at its start.
        QCOMPARE(section.device()->read(f.sectionEnd - f.sectionStart), want.at(i));
    }
    OpenedSection changed;
    platform::FileStamp grown = o.stamp;
    // The file on disk is untouched. A stamp that is off by one byte in size stands for a patch
    // changed since its scan, and openSection() must refuse it, because the recorded offsets may
    // no longer fit.
    ++grown.size;
    QCOMPARE(openSection(path, grown, sectionPlaceOf(o.files.at(1)), changed), SectionOpen::Changed);
}

void TestScanMime::colouredPatchWithAnEncodedPart_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("base64") << QByteArray("base64");
    QTest::newRow("quoted-printable") << QByteArray("quoted-printable");
}

// A coloured patch (git's terminal output) with a mail after it whose body
// is encoded: the decoded lines are stripped of their colours as the raw
// lines are, by the scan and by the rows, which fold to the scan's digest.
void TestScanMime::colouredPatchWithAnEncodedPart()
{
    QFETCH(QByteArray, encoding);
    GitRepo repo;
    QVERIFY(repo.isValid());
    QVERIFY(repo.write("a.txt", "a\n"));
    QVERIFY(repo.write("b.txt", "b\n"));
    QVERIFY(repo.commitAll("base"));
    QVERIFY(repo.write("a.txt", "A\n"));
    QVERIFY(repo.write("b.txt", "b\nb two\n"));
    bool ok = false;
    // Colour is forced because git writes none when its output is not a terminal. The checks after
    // each diff make sure that the escapes are really there.
    const QByteArray first = repo.git({"diff", "--color=always", "--", "a.txt"}, &ok);
    QVERIFY(ok && first.startsWith("\x1b["));
    const QByteArray second = "---\n" + repo.git({"diff", "--color=always", "--", "b.txt"}, &ok);
    QVERIFY(ok && second.contains("\x1b[32m+"));
    QByteArray body;
    if (encoding == "base64") {
        body = base64Lines(second);
    } else {
        // A small quoted-printable encoder, enough for this input: the rest is short ASCII lines,
        // so only the escape character and the equals sign need encoding, and no soft breaks are
        // needed.
        for (const char c : second)
            body += c == '\x1b' ? QByteArray("=1B") : c == '=' ? QByteArray("=3D") : QByteArray(1, c);
    }
    // The raw diff of a.txt comes first, so the patch is known to be coloured before the encoded
    // body is reached. Its hunk is complete, so the separator after it begins a mail.
    const QByteArray patch = first + kSeparator + "From: A U Thor <author@example.com>\nSubject: [PATCH] b\n"
        + "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: " + encoding
        + "\n\n" + body;
    const QString path = m_dir.filePath(QStringLiteral("coloured-") + encoding + ".patch");
    QVERIFY(writeFile(path, patch));

    const Built built = scanAndBuild(path);
    QVERIFY2(!built.outcome.failed, qPrintable(built.outcome.message));
    QVERIFY(built.outcome.coloured);
    QCOMPARE(built.files.size(), 2);
    const BuiltFile& b = built.files.at(1);
    QCOMPARE(b.file->displayPath(), QStringLiteral("b.txt"));
    QVERIFY(b.file->mimePart().isEncoded());
    QCOMPARE(b.file->added, 1);
    QVERIFY(b.rows);
    QVERIFY2(!b.rows->parseFailed, qPrintable(b.rows->note));
    QCOMPARE(rowTexts(*b.rows, DiffRowKind::Added), QStringList{QStringLiteral("b two")});
}

// The guiless main creates a core application only, so no display is needed. The generated moc
// file is included below because the class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestScanMime)
#include "test_scan_mime.moc"
