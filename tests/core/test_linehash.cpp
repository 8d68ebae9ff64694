// The line hash of the digests, and the proof that it draws every verdict
// the byte-serial FNV-1a did: the same texts told apart, the same hunk sides
// equal under each rule, the same files called unchanged, line endings only
// or whitespace only.

#include "scan/linehash.h"
#include "scan/records.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include "support/digestreference.h"
#include "support/fixtures.h"

#include <vector>

using namespace patch;
using namespace patch::test;

namespace {

std::uint64_t hashOf(const QByteArray& text) { return textHash(text.constData(), static_cast<std::size_t>(text.size())); }

// The fixtures of the fuzz seed corpus, made by git, GNU diff and Subversion
// at run time, with their CRLF and byte-order-mark variants and the
// hand-made malformed ones.
QStringList seedCorpus(const QTemporaryDir& dir)
{
    const QString script = QStringLiteral(QUILLMERE_SOURCE_DIR "/fuzz/make-seeds");
    const ProcessResult made = runProcess(QStringLiteral("bash"), {script, dir.path()});
    if (!made.started || made.exitCode != 0)
        return {};
    QStringList paths;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

}  // namespace

class TestLineHash : public QObject {
    Q_OBJECT
private slots:
    void wideProductIsThePortableOne_data();
    void wideProductIsThePortableOne();
    void readsNothingPastTheText();
    void partsMakeTheText();
    void nearTextsDiffer_data();
    void nearTextsDiffer();
    void everyFixtureVerdict();
    void whitespaceHeavyVerdicts();
    void comparisonSeesAChangedVerdict();
};

void TestLineHash::wideProductIsThePortableOne_data()
{
    QTest::addColumn<quint64>("a");
    QTest::addColumn<quint64>("b");
    QTest::newRow("zero") << quint64(0) << quint64(0x8ebc6af09c88c6e3ULL);
    QTest::newRow("ones") << quint64(1) << quint64(1);
    QTest::newRow("all bits") << ~quint64(0) << ~quint64(0);
    QTest::newRow("carry through the middle") << quint64(0xffffffffULL) << quint64(0xffffffffffffffffULL);
    QTest::newRow("high halves") << quint64(0xffffffff00000000ULL) << quint64(0x80000000ffffffffULL);
    QTest::newRow("constants") << quint64(0xa0761d6478bd642fULL) << quint64(0xe7037ed1a0b428dbULL);
}

// The product by the compiler's wide integers and by 32-bit halves give
// one value, so the digests are the same on every machine.
void TestLineHash::wideProductIsThePortableOne()
{
    QFETCH(quint64, a);
    QFETCH(quint64, b);
    QCOMPARE(mixProduct(a, b), mixProductPortable(a, b));
    QCOMPARE(mixProduct(b, a), mixProductPortable(a, b));
    QRandomGenerator random(a ^ b);
    for (int i = 0; i < 2000; ++i) {
        const quint64 x = random.generate64() >> random.bounded(64);
        const quint64 y = random.generate64() >> random.bounded(64);
        QCOMPARE(mixProduct(x, y), mixProductPortable(x, y));
    }
}

// The readers of a section hand their own buffers: the hash of a text of
// every length up to past two steps is the same whatever follows it.
void TestLineHash::readsNothingPastTheText()
{
    QRandomGenerator random(7);
    for (int length = 0; length <= 40; ++length) {
        QByteArray text(length, '\0');
        for (char& c : text)
            c = static_cast<char>(random.bounded(256));
        std::vector<char> zeros(static_cast<std::size_t>(length) + 16, '\0');
        std::vector<char> ones(static_cast<std::size_t>(length) + 16, '\xff');
        std::memcpy(zeros.data(), text.constData(), static_cast<std::size_t>(length));
        std::memcpy(ones.data(), text.constData(), static_cast<std::size_t>(length));
        const std::size_t n = static_cast<std::size_t>(length);
        QCOMPARE(restHash(zeros.data(), n), restHash(ones.data(), n));
        QCOMPARE(textHash(zeros.data(), n), textHash(ones.data(), n));
        QCOMPARE(hashOf(text), textHash(ones.data(), n));
    }
}

// A text's hash is its parts': the rest's bytes, the indentation's runs in
// order and the count of carriage returns that end it, however the text is
// made of them.
void TestLineHash::partsMakeTheText()
{
    const QByteArray indents[] = {"", " ", "\t", "    ", "\t\t", " \t ", "\f\v", QByteArray(70, ' ')};
    const QByteArray rests[] = {"", "x", "a b", "return value;", "\ra", QByteArray(33, 'w') + " z", "a\r\rb"};
    for (const QByteArray& indent : indents) {
        for (const QByteArray& rest : rests) {
            for (int returns = 0; returns <= 3; ++returns) {
                const QByteArray text = indent + rest + QByteArray(returns, '\r');
                const std::uint64_t runs = indentRunsOf(indent.constData(), static_cast<std::size_t>(indent.size()));
                const std::uint64_t parts = textHashOf(
                    restHash(rest.constData(), static_cast<std::size_t>(rest.size())),
                    runs, static_cast<std::size_t>(returns));
                QCOMPARE(hashOf(text), parts);
            }
        }
    }
    // One run is one fold, as the scan takes a one-byte indentation.
    QCOMPARE(indentRunsOf("    ", 4), foldIndentRun(0, ' ', 4));
    QCOMPARE(indentRunsOf(" \t", 2), foldIndentRun(foldIndentRun(0, ' ', 1), '\t', 1));
}

void TestLineHash::nearTextsDiffer_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::newRow("nothing and a NUL") << QByteArray() << QByteArray(1, '\0');
    QTest::newRow("a trailing NUL") << QByteArray("a") << QByteArray("a", 2);
    QTest::newRow("nothing and a carriage return") << QByteArray() << QByteArray("\r");
    QTest::newRow("one carriage return more") << QByteArray("a\r") << QByteArray("a\r\r");
    QTest::newRow("carriage return inside, at the end") << QByteArray("\ra") << QByteArray("a\r");
    QTest::newRow("space and tab") << QByteArray(" a") << QByteArray("\ta");
    QTest::newRow("one space more") << QByteArray(" a") << QByteArray("  a");
    QTest::newRow("the same runs, other order") << QByteArray(" \ta") << QByteArray("\t a");
    QTest::newRow("indentation or inside") << QByteArray(" ab") << QByteArray("a b");
    QTest::newRow("indentation only, carriage return") << QByteArray("  \r") << QByteArray("\r  ");
    QTest::newRow("blanks and nothing") << QByteArray("  ") << QByteArray();
    QTest::newRow("a byte in the last step") << QByteArray(15, 'a') << QByteArray(14, 'a') + 'b';
    QTest::newRow("a byte in the first step") << QByteArray(17, 'a') << QByteArray("b") + QByteArray(16, 'a');
    QTest::newRow("eight and nine") << QByteArray(8, 'x') << QByteArray(8, 'x') + '\0';
    QTest::newRow("three bytes") << QByteArray("abc") << QByteArray("acc");
    QTest::newRow("two bytes") << QByteArray("ab") << QByteArray("ba");
}

void TestLineHash::nearTextsDiffer()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QVERIFY(hashOf(a) != hashOf(b));
    // And every shorter run of zero bytes from every other.
    QSet<std::uint64_t> seen;
    for (int n = 0; n <= 64; ++n)
        seen.insert(hashOf(QByteArray(n, '\0')));
    QCOMPARE(seen.size(), 65);
}

void TestLineHash::everyFixtureVerdict()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList paths = seedCorpus(dir);
    QVERIFY(paths.size() > 20);
    VerdictComparison all;
    for (const QString& path : paths) {
        const QByteArray patch = readFile(path);
        const VerdictComparison c = compareVerdicts(patch, scanBytes(patch));
        QVERIFY2(c.same(), qPrintable(path + QLatin1String(": ") + c.firstProblems.join(QLatin1String("; "))));
        QCOMPARE(c.unwalked, qint64(0));
        all.lines += c.lines;
        all.hunks += c.hunks;
        all.files += c.files;
        all.verdictFiles += c.verdictFiles;
    }
    qInfo("%lld lines, %lld hunks, %lld files, %lld of them with a verdict", all.lines, all.hunks, all.files,
          all.verdictFiles);
    QVERIFY(all.hunks > 50 && all.verdictFiles > 0);
}

// Whitespace edits over indentation, carriage returns and trailing blanks:
// many files with each verdict, all drawn alike.
void TestLineHash::whitespaceHeavyVerdicts()
{
    const QByteArray patch = whitespaceHeavyPatch();
    QVERIFY(!patch.isEmpty());
    const VerdictComparison c = compareVerdicts(patch, scanBytes(patch));
    QVERIFY2(c.same(), qPrintable(c.firstProblems.join(QLatin1String("; "))));
    QCOMPARE(c.unwalked, qint64(0));
    qInfo("%lld lines, %lld distinct texts, %lld hunks, %lld sides equal under a tier", c.lines, c.texts, c.hunks,
          c.equalSides);
    QVERIFY(c.lines > 2000 && c.hunks > 100 && c.equalSides > 20);

    // Files made to take each verdict: line endings, whitespace, nothing.
    GitRepo repo;
    QVERIFY(repo.isValid());
    QRandomGenerator random(3);
    const QByteArray base = "int f(int a)\n{\n\treturn a  +  1;\n}\n    indented\n\tlast line\n";
    for (int i = 0; i < 3; ++i)
        repo.write(QStringLiteral("v%1.c").arg(i), base);
    QVERIFY(repo.commitAll(QStringLiteral("Before")));
    repo.write(QStringLiteral("v0.c"), QByteArray(base).replace("\n", "\r\n"));
    repo.write(QStringLiteral("v1.c"), QByteArray(base).replace("\t", "    ").replace("  +  ", " + "));
    repo.write(QStringLiteral("v2.c"), QByteArray(base).replace("a  +", "a +"));
    bool ok = false;
    const QByteArray edits = repo.git({QStringLiteral("diff")}, &ok);
    QVERIFY(ok);
    const ScanOutcome o = scanBytes(edits);
    QCOMPARE(o.files.size(), 3);
    QVERIFY(o.files[0].lineEndingOnly);
    QVERIFY(o.files[1].whitespaceOnly && o.files[2].whitespaceOnly);
    const VerdictComparison v = compareVerdicts(edits, o);
    QVERIFY2(v.same(), qPrintable(v.firstProblems.join(QLatin1String("; "))));
    QCOMPARE(v.verdictFiles, qint64(3));
}

// The comparison has teeth: a scanned digest that calls a hunk's sides
// equal where the texts differ is reported.
void TestLineHash::comparisonSeesAChangedVerdict()
{
    const QByteArray patch = "--- a/f\n+++ b/f\n@@ -1,2 +1,2 @@\n a\n-b\n+b \n";
    ScanOutcome o = scanBytes(patch);
    QCOMPARE(o.files.size(), 1);
    QVERIFY(compareVerdicts(patch, o).same());
    QVERIFY(o.files[0].whitespaceOnly);
    QList<HunkDigest> digests = o.files[0].hunkDigests();
    QCOMPARE(digests.size(), 1);
    digests[0].squeezedNew.hash ^= 1;
    o.files[0].setHunkDigests(digests);
    const VerdictComparison c = compareVerdicts(patch, o);
    QVERIFY(!c.same());
    QCOMPARE(c.hunkMismatches, qint64(1));
    QCOMPARE(c.fileMismatches, qint64(1));
}

QTEST_GUILESS_MAIN(TestLineHash)
#include "test_linehash.moc"
