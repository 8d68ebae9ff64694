// The digests of hunk lines. The scanner takes shortcuts by the shape of a
// line (a text the squeeze leaves alone, one it only strips of its
// indentation) and hashes each line's bytes once; every digest must still
// be, bit for bit, the plain fold of the three texts, each built in full and
// hashed on its own: as written, without its carriage return, and squeezed.

#include "scan/bytes.h"
#include "scan/hunkfold.h"
#include "scan/hunkheader.h"
#include "scan/widebytes.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include "support/digestreference.h"
#include "support/fixtures.h"

#include <vector>

using namespace patch;
using namespace patch::test;

namespace {

bool sameShape(const LineShape& a, const LineShape& b)
{
    return a.kind == b.kind && a.indent == b.indent && a.indentByte == b.indentByte;
}

bool sameDigest(const HunkDigest& a, const HunkDigest& b)
{
    return a.rawOld == b.rawOld && a.rawNew == b.rawNew && a.crOld == b.crOld && a.crNew == b.crNew
        && a.squeezedOld == b.squeezedOld && a.squeezedNew == b.squeezedNew && a.oldStart == b.oldStart
        && a.oldCount == b.oldCount && a.newStart == b.newStart && a.newCount == b.newCount
        && a.added == b.added && a.removed == b.removed && a.oldLeft == b.oldLeft && a.newLeft == b.newLeft;
}

// Scans `patch` and checks every hunk of every file against the reference;
// returns how many hunks were compared.
int compareWithReference(const QByteArray& patch, ShapeCounts& shapes, const QString& what)
{
    const ScanOutcome o = scanBytes(patch);
    int hunks = 0;
    for (const DiffFile& f : o.files) {
        if (f.truncated)
            continue;  // an unreadable hunk ends what the scan digests
        const QList<HunkDigest> expected = walkHunks(sectionAsRead(patch, o, f), foldByDefinition, &shapes);
        const QString where = what + QLatin1String(": ") + f.displayPath();
        if (expected.size() != f.hunkDigests().size()) {
            qWarning("%s: %lld hunks scanned, %lld by the reference", qPrintable(where),
                     static_cast<long long>(f.hunkDigests().size()), static_cast<long long>(expected.size()));
            return -1;
        }
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (!sameDigest(expected[i], f.hunkDigests()[i])) {
                qWarning("%s: hunk %lld differs from the reference", qPrintable(where), static_cast<long long>(i));
                return -1;
            }
        }
        hunks += static_cast<int>(expected.size());
    }
    return hunks;
}

// Lines of random length over an alphabet heavy in blanks and carriage
// returns, with words, one non-ASCII byte and a line feed-free NUL.
QByteArray randomText(QRandomGenerator& random, int maxLength)
{
    static const char kAlphabet[] = {' ', ' ', ' ', '\t', '\v', '\f', '\r', 'a', 'b', 'x', '(', '\x80', '\0'};
    const int length = static_cast<int>(random.bounded(maxLength + 1));
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text += kAlphabet[random.bounded(static_cast<int>(sizeof kAlphabet))];
    return text;
}

// A line of code, mostly regular: an indentation of up to 80 blanks, words
// with single spaces up to 200 bytes, and now and then one irregular blank.
QByteArray randomCodeText(QRandomGenerator& random)
{
    static const char kIndent[] = {' ', ' ', '\t', '\f'};
    const int kind = static_cast<int>(random.bounded(3));  // all spaces, all tabs, mixed
    QByteArray text;
    for (int i = static_cast<int>(random.bounded(81)); i > 0; --i)
        text += kind == 2 ? kIndent[random.bounded(4)] : (kind == 0 ? ' ' : '\t');
    const int length = static_cast<int>(random.bounded(201));
    while (text.size() < length)
        text += QByteArray(static_cast<int>(random.bounded(1, 12)), 'w') + ' ';
    text.chop(1);
    if (random.bounded(3) == 0 && !text.isEmpty())
        text.insert(static_cast<qsizetype>(random.bounded(static_cast<int>(text.size()))),
                    kIndent[random.bounded(4)]);
    if (random.bounded(4) == 0)
        text += '\r';
    return text;
}

}  // namespace

class TestHunkFold : public QObject {
    Q_OBJECT
private slots:
    void blankBitsAgree();
    void shapesAndDigestsOfRandomLines();
    void shapes_data();
    void shapes();
    void everyFixtureHunk();
    void generatedWhitespacePatch();
};

// The wide test and its portable form mark the same bytes, for every byte
// value at every place of a block.
void TestHunkFold::blankBitsAgree()
{
    char block[16];
    for (int value = 0; value < 256; ++value) {
        for (int at = 0; at < 16; ++at) {
            std::memset(block, 'a', sizeof block);
            block[at] = static_cast<char>(value);
            block[(at + 7) % 16] = ' ';
            const BlankBits wide = blankBits(block);
            const BlankBits portable = blankBitsPortable(block);
            QCOMPARE(wide.spaces, portable.spaces);
            QCOMPARE(wide.blanks, portable.blanks);
            QCOMPARE((portable.blanks >> at) & 1u, isSqueezeSpace(static_cast<char>(value)) ? 1u : 0u);
        }
    }
}

// Lines of every length around the block size, each placed so that exactly
// the promised read-ahead follows it, and that read-ahead full of blanks:
// nothing past the end may change a shape or a digest.
void TestHunkFold::shapesAndDigestsOfRandomLines()
{
    QRandomGenerator random(2024);
    ShapeCounts seen;
    for (int n = 0; n < 20000; ++n) {
        const QByteArray text = n % 2 ? randomText(random, 150) : randomCodeText(random);
        std::vector<char> buffer(static_cast<std::size_t>(text.size()) + kFoldReadAhead, ' ');
        for (std::size_t k = text.size(); k < buffer.size(); k += 2)
            buffer[k] = '\t';
        std::memcpy(buffer.data(), text.constData(), static_cast<std::size_t>(text.size()));

        const QByteArray bare = text.endsWith('\r') ? text.chopped(1) : text;
        const LineShape shape = lineShape(buffer.data(), static_cast<std::size_t>(bare.size()));
        QVERIFY2(sameShape(shape, shapeByDefinition(bare)), text.toHex().constData());
        seen.plain += shape.kind == ShapeKind::Plain;
        seen.indented += shape.kind == ShapeKind::Indented;
        seen.irregular += shape.kind == ShapeKind::Irregular;

        const bool oldSide = n % 3 != 1;
        const bool newSide = n % 3 != 2;
        HunkDigest fast, expected;
        foldHunkLine(fast, buffer.data(), static_cast<std::size_t>(text.size()), oldSide, newSide);
        foldByDefinition(expected, text, oldSide, newSide);
        QVERIFY2(sameDigest(fast, expected), text.toHex().constData());
    }
    QVERIFY(seen.plain > 100 && seen.indented > 100 && seen.irregular > 100);
}

void TestHunkFold::shapes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("indent");
    const int plain = int(ShapeKind::Plain), indented = int(ShapeKind::Indented), odd = int(ShapeKind::Irregular);
    QTest::newRow("empty") << QByteArray() << plain << 0;
    QTest::newRow("words") << QByteArray("return a + b;") << plain << 0;
    QTest::newRow("carriage return inside") << QByteArray("a\rb c") << plain << 0;
    QTest::newRow("indented by spaces") << QByteArray("    x = 1;") << indented << 4;
    QTest::newRow("indented by tabs") << QByteArray("\t\tx = 1;") << indented << 2;
    QTest::newRow("indentation past a block") << QByteArray(20, '\t') + "x y" << indented << 20;
    QTest::newRow("indentation past a round") << QByteArray(70, ' ') + "x" << indented << 70;
    QTest::newRow("mixed indentation") << QByteArray(" \t x") << indented << 3;
    QTest::newRow("blanks only") << QByteArray(" \t \f") << indented << 4;
    QTest::newRow("blanks only, two blocks") << QByteArray(33, ' ') << indented << 33;
    QTest::newRow("trailing space") << QByteArray("x = 1; ") << odd << 0;
    QTest::newRow("trailing space after indentation") << QByteArray("\tx ") << odd << 0;
    QTest::newRow("double space") << QByteArray("x  = 1;") << odd << 0;
    QTest::newRow("double space across blocks") << QByteArray(15, 'a') + "  b" << odd << 0;
    QTest::newRow("double space across rounds") << QByteArray(63, 'a') + "  b" << odd << 0;
    QTest::newRow("trailing space after a round") << QByteArray(64, 'a') + " " << odd << 0;
    QTest::newRow("space at block end, word after") << QByteArray(15, 'a') + " b" << plain << 0;
    QTest::newRow("inner tab") << QByteArray("x\t= 1;") << odd << 0;
    QTest::newRow("vertical tab late") << QByteArray(40, 'a') + "\vb" << odd << 0;
    QTest::newRow("form feed after indentation") << QByteArray("  a\fb") << odd << 0;
}

void TestHunkFold::shapes()
{
    QFETCH(QByteArray, text);
    QFETCH(int, shape);
    QFETCH(int, indent);
    std::vector<char> buffer(static_cast<std::size_t>(text.size()) + kFoldReadAhead, '\t');
    std::memcpy(buffer.data(), text.constData(), static_cast<std::size_t>(text.size()));
    const LineShape found = lineShape(buffer.data(), static_cast<std::size_t>(text.size()));
    QCOMPARE(int(found.kind), shape);
    QCOMPARE(int(found.indent), indent);
    QVERIFY(sameShape(found, shapeByDefinition(text)));
}

// Every hunk of every patch of the fuzz seed corpus: patches made by git,
// GNU diff and Subversion at run time, their CRLF and byte-order-mark
// variants, and the hand-made malformed ones.
void TestHunkFold::everyFixtureHunk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = QStringLiteral(QUILLMERE_SOURCE_DIR "/fuzz/make-seeds");
    const ProcessResult made = runProcess(QStringLiteral("bash"), {script, dir.path()});
    QVERIFY2(made.started && made.exitCode == 0, made.err.constData());
    const QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QVERIFY(names.size() > 20);
    ShapeCounts shapes;
    int hunks = 0;
    for (const QString& name : names) {
        const int compared = compareWithReference(readFile(dir.filePath(name)), shapes, name);
        QVERIFY2(compared >= 0, qPrintable(name));
        hunks += compared;
    }
    qInfo("%d hunks; lines: %d plain, %d indented, %d irregular", hunks, shapes.plain, shapes.indented,
          shapes.irregular);
    QVERIFY(hunks > 50);
}

// A patch of whitespace edits made by git over files full of indentation,
// carriage returns and blanks at line ends.
void TestHunkFold::generatedWhitespacePatch()
{
    const QByteArray patch = whitespaceHeavyPatch();
    QVERIFY(!patch.isEmpty());
    QVERIFY(patch.contains("\r\n") && patch.contains("\t") && patch.contains("\f"));
    ShapeCounts shapes;
    const int hunks = compareWithReference(patch, shapes, QStringLiteral("generated"));
    qInfo("%d hunks; lines: %d plain, %d indented, %d irregular", hunks, shapes.plain, shapes.indented,
          shapes.irregular);
    QVERIFY2(hunks >= 0, "a digest differs from the reference");
    QVERIFY(hunks > 100);
    QVERIFY(shapes.plain > 300 && shapes.indented > 300 && shapes.irregular > 300);
    for (const DiffFile& f : scanBytes(patch).files)
        QVERIFY(!f.truncated);
}

QTEST_GUILESS_MAIN(TestHunkFold)
#include "test_hunkfold.moc"
