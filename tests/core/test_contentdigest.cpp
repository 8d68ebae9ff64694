// A file's content digest: the sign and text of every hunk line in order,
// never the hunk headers' numbers; the same in pieces as on one thread; and
// the same again from the readers that take a section back (the rows walk,
// the section copy's walk) when the lines are the scanned ones.

#include "support/fixtures.h"
#include "support/outcomediff.h"

#include "materialize/materializer.h"
#include "materialize/sectiondigest.h"
#include "materialize/sectionfile.h"
#include "scan/ansistrip.h"
#include "scan/contentdigest.h"
#include "scan/hunkfold.h"

#include <QBuffer>
#include <QSet>

#include <QTest>

using namespace patch;
using namespace patch::test;

namespace {

const QByteArray kHeader = "--- a/f\n+++ b/f\n";
// A hunk of every kind of line, followed by a second hunk.
const QByteArray kBase = kHeader
    + lines({"@@ -1,4 +1,4 @@ heading", " one", "-two", "+TWO", " three", " four", "@@ -10,2 +10,2 @@", "-ten",
             "+TEN", " eleven"});

std::uint64_t digestOf(const QByteArray& patch, int hunks)
{
    const ScanOutcome o = scanBytes(patch);
    if (o.files.size() != 1 || o.files.at(0).hunkCount != hunks || o.files.at(0).truncated)
        return 0;
    return o.files.at(0).contentDigest;
}

// The section's bytes of file `index` of the scanned patch at `path`, read
// back as the readers read them.
QByteArray sectionBytes(const QString& path, const ScanOutcome& o, int index)
{
    const DiffFile& f = o.files.at(index);
    OpenedSection section;
    if (openSection(path, o.stamp, sectionPlaceOf(f), section) != SectionOpen::Opened)
        return {};
    return section.device()->read(f.sectionEnd - f.sectionStart);
}

}  // namespace

class TestContentDigest : public QObject {
    Q_OBJECT
private slots:
    void scanFoldIsTheReadersFold_data();
    void scanFoldIsTheReadersFold();
    void variants_data();
    void variants();
    void everyTextByteCounts();
    void everySignOrderCounts();
    void movedByALaterCommit();
    void readersAgreeWithTheScan_data();
    void readersAgreeWithTheScan();
    void copyWalkRefusesWhatRowsRefuse_data();
    void copyWalkRefusesWhatRowsRefuse();
    void piecesComparisonSeesTheDigest();
};

// The scan folds a line's text hash as its fast paths make it (plain,
// indented by one byte, irregular): the same fold as the readers' from the
// line hash of the whole text, for each sign.
void TestContentDigest::scanFoldIsTheReadersFold_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain") << QByteArray("int x = 1;");
    QTest::newRow("carriage return") << QByteArray("int x = 1;\r");
    QTest::newRow("indented by spaces") << QByteArray("        return 0;");
    QTest::newRow("indented by tabs") << QByteArray("\t\treturn 0;");
    QTest::newRow("indented past the tables") << QByteArray(70, ' ') + "deep";
    QTest::newRow("mixed indentation") << QByteArray(" \t \tmixed");
    QTest::newRow("irregular") << QByteArray("a  b\tc ");
    QTest::newRow("blanks only") << QByteArray(" \t  ");
    QTest::newRow("long") << QByteArray(300, 'x') + "\r";
}

void TestContentDigest::scanFoldIsTheReadersFold()
{
    QFETCH(QByteArray, text);
    // The scan's fold may read past the text, as into the line reader's slack.
    const QByteArray buffer = text + QByteArray(kFoldReadAhead + 1, 'z');
    QSet<std::uint64_t> seen;
    for (const char sign : {' ', '-', '+'}) {
        HunkDigest d;
        foldHunkLine(d, buffer.constData(), static_cast<std::size_t>(text.size()), sign != '+', sign != '-');
        ContentDigestBuilder reader;
        reader.line(sign, text.constData(), static_cast<std::size_t>(text.size()));
        reader.endHunk();
        QCOMPARE(foldContentHunk(0, d.signedLines), reader.value());
        seen.insert(d.signedLines);
    }
    QCOMPARE(seen.size(), 3);
}

// Each variant of the base patch, with its hunk count: does the digest stay?
void TestContentDigest::variants_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<int>("hunks");
    QTest::addColumn<bool>("same");
    const auto variant = [](const char* from, const char* to) {
        QByteArray p = kBase;
        return p.replace(from, to);
    };
    QTest::newRow("other numbers") << variant("@@ -10,2 +10,2 @@", "@@ -30,2 +31,2 @@") << 2 << true;
    QTest::newRow("other first numbers") << variant("@@ -1,4 +1,4 @@", "@@ -5,4 +7,4 @@") << 2 << true;
    QTest::newRow("other heading") << variant(" @@ heading", " @@ another") << 2 << true;
    QTest::newRow("no heading") << variant(" @@ heading", " @@") << 2 << true;
    QTest::newRow("context text") << variant(" three", " thrEe") << 2 << false;
    QTest::newRow("removed text") << variant("-two", "-twO") << 2 << false;
    QTest::newRow("added text") << variant("+TWO", "+TWo") << 2 << false;
    QTest::newRow("removed and added swapped") << variant("-two\n+TWO", "+TWO\n-two") << 2 << false;
    QTest::newRow("texts swapped between signs") << variant("-two\n+TWO", "-TWO\n+two") << 2 << false;
    // The same old and new lines, with the same header: only the signs differ.
    QTest::newRow("context as removed and added") << variant("\n three\n", "\n-three\n+three\n") << 2 << false;
    QTest::newRow("carriage return") << variant(" four\n", " four\r\n") << 2 << false;
    QTest::newRow("trailing blank") << variant(" four\n", " four \n") << 2 << false;
    QTest::newRow("no newline at end") << kBase + "\\ No newline at end of file\n" << 2 << false;
    QTest::newRow("one hunk in two") << variant("@@ -1,4 +1,4 @@ heading\n one\n-two\n+TWO\n three\n four",
                                                "@@ -1,2 +1,2 @@ heading\n one\n-two\n+TWO\n@@ -3,2 +3,2 @@\n three\n four")
                                     << 3 << false;
    QTest::newRow("a hunk fewer") << kHeader + lines({"@@ -1,4 +1,4 @@ heading", " one", "-two", "+TWO", " three", " four"})
                                  << 1 << false;
}

void TestContentDigest::variants()
{
    QFETCH(QByteArray, patch);
    QFETCH(int, hunks);
    QFETCH(bool, same);
    const std::uint64_t base = digestOf(kBase, 2);
    QVERIFY(base != 0);
    const std::uint64_t other = digestOf(patch, hunks);
    QVERIFY2(other != 0, "the variant reads as hunks of its own");
    QCOMPARE(other == base, same);
}

// Any one byte of any line's text, changed, changes the digest.
void TestContentDigest::everyTextByteCounts()
{
    const std::uint64_t base = digestOf(kBase, 2);
    QVERIFY(base != 0);
    const qsizetype bodyStart = kBase.indexOf("\n one") + 1;
    int changed = 0;
    for (qsizetype at = bodyStart; at < kBase.size(); ++at) {
        const char c = kBase.at(at);
        const bool lineStart = kBase.at(at - 1) == '\n';
        if (c == '\n' || lineStart || kBase.mid(kBase.lastIndexOf('\n', at) + 1, 2) == "@@")
            continue;
        QByteArray p = kBase;
        p[at] = c == 'x' ? 'y' : 'x';
        QVERIFY2(digestOf(p, 2) != base, qPrintable(QStringLiteral("byte %1").arg(at)));
        ++changed;
    }
    QCOMPARE(changed, 30);  // the letters of the eight lines' texts
}

// Two neighbouring lines of different signs, swapped, change the digest
// (the hunk still reads: it takes the same lines on each side).
void TestContentDigest::everySignOrderCounts()
{
    const std::uint64_t base = digestOf(kBase, 2);
    const QList<QByteArray> lineList = kBase.split('\n');
    int swapped = 0;
    for (int i = 0; i + 1 < lineList.size(); ++i) {
        const QByteArray a = lineList.at(i);
        const QByteArray b = lineList.at(i + 1);
        if (a.isEmpty() || b.isEmpty() || a.startsWith("@@") || b.startsWith("@@") || a.startsWith("---")
            || a.startsWith("+++") || b.startsWith("+++") || a.at(0) == b.at(0))
            continue;
        QList<QByteArray> l = lineList;
        l.swapItemsAt(i, i + 1);
        QVERIFY2(digestOf(l.join('\n'), 2) != base, qPrintable(QStringLiteral("lines %1 and %2").arg(i).arg(i + 1)));
        ++swapped;
    }
    QCOMPARE(swapped, 5);
}

// The same change mailed twice, the second time after a commit that moved
// it down: other hunk numbers, the same lines, the same digest.
void TestContentDigest::movedByALaterCommit()
{
    GitRepo repo;
    QVERIFY(repo.isValid());
    const QByteArray base = numberedLines(30, "line");
    QVERIFY(repo.write("f.txt", base));
    QVERIFY(repo.commitAll("base"));
    QByteArray changed = base;
    changed.replace("line 15\n", "line fifteen\n");
    QVERIFY(repo.write("f.txt", changed));
    QVERIFY(repo.commitAll("change"));
    const QByteArray first = repo.git({"format-patch", "--stdout", "-1", "HEAD"});
    // Lines put before it, then the same change again, mailed as a series.
    bool ok = false;
    repo.git({"reset", "--hard", "HEAD~1"}, &ok);
    QVERIFY(ok);
    QVERIFY(repo.write("f.txt", numberedLines(12, "new") + base));
    QVERIFY(repo.commitAll("insert"));
    QVERIFY(repo.write("f.txt", numberedLines(12, "new") + changed));
    QVERIFY(repo.commitAll("change again"));
    const QByteArray series = repo.git({"format-patch", "--stdout", "HEAD~2..HEAD"});

    const ScanOutcome one = scanFile(repo.writeScratch("first.patch", first));
    const ScanOutcome two = scanFile(repo.writeScratch("series.patch", series));
    QCOMPARE(one.files.size(), 1);
    QCOMPARE(two.files.size(), 2);
    const QByteArray firstHunk = first.mid(first.indexOf("\n@@ ") + 1, 20);
    const QByteArray movedHunk = series.mid(series.lastIndexOf("\n@@ ") + 1, 20);
    QVERIFY2(firstHunk.left(firstHunk.indexOf(" @@")) != movedHunk.left(movedHunk.indexOf(" @@")),
             (firstHunk + " / " + movedHunk).constData());
    QVERIFY(one.files.at(0).contentDigest != 0);
    QCOMPARE(two.files.at(1).contentDigest, one.files.at(0).contentDigest);
    QVERIFY(two.files.at(0).contentDigest != one.files.at(0).contentDigest);
}

// Patches of the real tools: the rows walk and the section copy's walk fold
// each file's section to the scan's digest.
void TestContentDigest::readersAgreeWithTheScan_data()
{
    QTest::addColumn<QByteArray>("patch");
    GitRepo repo;
    QVERIFY(repo.isValid());
    QVERIFY(repo.write("a.txt", numberedLines(40, "alpha")));
    QVERIFY(repo.write("crlf.txt", "one\r\ntwo\r\nthree\r\n"));
    QVERIFY(repo.write("end.txt", "no newline"));
    QVERIFY(repo.write("gone.txt", "going\n"));
    QVERIFY(repo.commitAll("base"));
    QByteArray a = numberedLines(40, "alpha");
    a.replace("alpha 3\n", "alpha three\n").replace("alpha 30\n", "").replace("alpha 38\n", "alpha 38\n\n  \t\n");
    QVERIFY(repo.write("a.txt", a));
    QVERIFY(repo.write("crlf.txt", "one\r\nTWO\r\nthree\n"));
    QVERIFY(repo.write("end.txt", "no newline, still"));
    QVERIFY(repo.write("new.txt", "fresh\n\n\\ not a marker\n"));
    QVERIFY(QFile::remove(repo.file("gone.txt")));
    QVERIFY(repo.commitAll("change"));
    QTest::newRow("git diff") << repo.git({"diff", "HEAD~1", "HEAD"});
    QTest::newRow("git format-patch") << repo.git({"format-patch", "--stdout", "-1", "HEAD"});
    QTest::newRow("git diff, coloured") << repo.git({"diff", "--color=always", "HEAD~1", "HEAD"});
    QTest::newRow("git diff -U0") << repo.git({"diff", "-U0", "HEAD~1", "HEAD"});
    if (haveTool(QStringLiteral("diff"))) {
        QVERIFY(writeFile(repo.scratch("old/a.txt"), numberedLines(40, "alpha")));
        QVERIFY(writeFile(repo.scratch("new/a.txt"), a));
        QVERIFY(writeFile(repo.scratch("old/end.txt"), "no newline"));
        QVERIFY(writeFile(repo.scratch("new/end.txt"), "no newline, still"));
        const ProcessResult d = runProcess(QStringLiteral("diff"), {"-ru", "old", "new"}, repo.scratch(QString()));
        QCOMPARE(d.exitCode, 1);
        QTest::newRow("diff -ru") << d.out;
    }
}

void TestContentDigest::readersAgreeWithTheScan()
{
    QFETCH(QByteArray, patch);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixture.patch"));
    QVERIFY(writeFile(path, patch));
    const ScanOutcome o = scanFile(path);
    QVERIFY(!o.failed);
    QVERIFY(o.stamp.known);
    QCOMPARE(o.contentDigestVersion, kContentDigestVersion);
    int withHunks = 0;
    QSet<std::uint64_t> seen;
    for (int i = 0; i < o.files.size(); ++i) {
        const DiffFile& f = o.files.at(i);
        if (f.hunkCount == 0) {
            QCOMPARE(f.contentDigest, std::uint64_t(0));
            continue;
        }
        ++withHunks;
        QVERIFY2(!seen.contains(f.contentDigest), qPrintable(f.displayPath()));
        seen.insert(f.contentDigest);

        const QByteArray bytes = sectionBytes(path, o, i);
        QVERIFY(!bytes.isEmpty());
        const std::optional<std::uint64_t> copied = sectionContentDigest(o.coloured ? withoutColourSequences(bytes) : bytes);
        QVERIFY(copied);
        QCOMPARE(*copied, f.contentDigest);

        OpenedSection section;
        QCOMPARE(openSection(path, o.stamp, sectionPlaceOf(f), section), SectionOpen::Opened);
        FileRows rows;
        const MaterializeResult r = materializeFile(section.device(), f.sectionEnd - f.sectionStart, &rows, nullptr, o.coloured);
        QVERIFY2(r.ok && r.digested, qPrintable(r.message));
        QVERIFY(!rows.rows.isEmpty());
        QCOMPARE(r.contentDigest, f.contentDigest);
    }
    QVERIFY(withHunks >= 2);
}

// The section copy's walk has a digest exactly for the sections the rows
// walk accepts, and it is the rows' digest; refused sections (which have no
// rows to misread) have none to compare.
void TestContentDigest::copyWalkRefusesWhatRowsRefuse_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<bool>("digested");
    QTest::newRow("two hunks") << kBase << true;
    QTest::newRow("property block after the hunks")
        << kBase + lines({"", "Property changes on: f", "___", "Added: svn:eol-style", "## -0,0 +1 ##", "+native"}) << true;
    QTest::newRow("mail signature after the hunks") << kBase + lines({"-- ", "2.39.5", ""}) << true;
    QTest::newRow("header unreadable") << kHeader + lines({"@@ -x +1 @@", "+a"}) << false;
    QTest::newRow("header of no lines") << kHeader + lines({"@@ -0,0 +0,0 @@"}) << false;
    QTest::newRow("hunk cut short") << kHeader + lines({"@@ -1,2 +1,2 @@", " a"}) << false;
    QTest::newRow("hunk cut by a header") << kHeader + lines({"@@ -1,2 +1,2 @@", " a", "@@ -5 +5 @@", "-e", "+E"}) << false;
    QTest::newRow("no-newline marker first")
        << kHeader + lines({"@@ -1 +1 @@", "\\ No newline at end of file", "-a", "+b"}) << false;
    QTest::newRow("change lines after the hunks") << kBase + "-stray\n" << false;
    QTest::newRow("overlapping hunks") << kHeader + lines({"@@ -1,2 +1,2 @@", " a", " b", "@@ -2 +2 @@", "-b", "+c"}) << false;
    // The bytes after a signature that a section spans in a damaged mail.
    QTest::newRow("message lines after a signature")
        << kHeader + lines({"@@ -0,0 +1 @@", "+one", "-- ", "2.39.5", "", " line 17", "-line twenty"}) << false;
}

void TestContentDigest::copyWalkRefusesWhatRowsRefuse()
{
    QFETCH(QByteArray, section);
    QFETCH(bool, digested);
    QBuffer device(&section);
    QVERIFY(device.open(QIODevice::ReadOnly));
    FileRows rows;
    const MaterializeResult r = materializeFile(&device, section.size(), &rows, nullptr);
    QCOMPARE(r.digested, digested);
    const std::optional<std::uint64_t> copied = sectionContentDigest(section);
    QCOMPARE(copied.has_value(), digested);
    if (!digested)
        return;
    QCOMPARE(*copied, r.contentDigest);
    const ScanOutcome o = scanBytes(section);
    QCOMPARE(o.files.size(), 1);
    QCOMPARE(*copied, o.files.at(0).contentDigest);
}

// The comparison the pieces are held to names a content digest that differs.
void TestContentDigest::piecesComparisonSeesTheDigest()
{
    const ScanOutcome a = scanBytes(kBase);
    ScanOutcome b = a;
    QVERIFY(outcomeDifference(a, b).isEmpty());
    b.files[0].contentDigest ^= 1;
    QVERIFY2(outcomeDifference(a, b).contains(QStringLiteral("contentDigest")), qPrintable(outcomeDifference(a, b)));
}

QTEST_GUILESS_MAIN(TestContentDigest)
#include "test_contentdigest.moc"
