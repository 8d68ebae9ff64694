// What a binary file and a mode change tell about themselves: the sizes a
// git binary patch's "literal" blocks give (a "delta" block gives none),
// and "mode 100644 → 100755" for a file that only became executable.
// Fixtures are made by git; the sizes are compared with what git says of
// the blobs, and which block kind git wrote is read from its patch.

#include "fixtures.h"

#include "scan/labels.h"

#include <QFile>
#include <QTest>

using namespace patch;
using patch::test::GitRepo;
using patch::test::fileNamed;
using patch::test::scanFile;

namespace {

// Bytes that deflate poorly, the same on every run; the first is a NUL,
// so git takes them for binary.
QByteArray noise(int size, quint32 seed)
{
    QByteArray out(size, '\0');
    for (int i = 1; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        out[i] = char(seed >> 24);
    }
    return out;
}

// The keywords of the two blocks git wrote for `path` in `patch`
// ("literal"/"delta"), in order.
QStringList blockKinds(const QByteArray& patch, const QByteArray& path)
{
    QStringList kinds;
    const qsizetype start = patch.indexOf("diff --git a/" + path + " ");
    if (start < 0)
        return kinds;
    qsizetype end = patch.indexOf("\ndiff --git ", start + 1);
    if (end < 0)
        end = patch.size();
    const QList<QByteArray> lines = patch.mid(start, end - start).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("literal "))
            kinds << QStringLiteral("literal");
        else if (line.startsWith("delta "))
            kinds << QStringLiteral("delta");
    }
    return kinds;
}

// The size git gives the blob `rev`:`path`; 0 when there is none.
qint64 blobSize(const GitRepo& repo, const QString& rev, const QString& path)
{
    bool ok = false;
    const QByteArray out = repo.git({"cat-file", "-s", rev + QLatin1Char(':') + path}, &ok);
    return ok ? out.trimmed().toLongLong() : 0;
}

}  // namespace

class TestScanBinarySizes : public QObject {
    Q_OBJECT
    GitRepo m_repo;

private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        QVERIFY(m_repo.write("replaced.bin", noise(4000, 1)));
        QVERIFY(m_repo.write("touched.bin", noise(6000, 2)));
        QVERIFY(m_repo.write("gone.bin", noise(300, 3)));
        QVERIFY(m_repo.write("tool.sh", "echo tool\n"));
        QVERIFY(m_repo.commitAll("base"));
        QVERIFY(m_repo.write("replaced.bin", noise(4100, 4)));
        QByteArray touched = noise(6000, 2);
        touched.replace(3000, 8, "CHANGED!");
        QVERIFY(m_repo.write("touched.bin", touched));
        QVERIFY(QFile::remove(m_repo.file("gone.bin")));
        QVERIFY(m_repo.write("new.bin", noise(777, 5)));
        QFile tool(m_repo.file("tool.sh"));
        QVERIFY(tool.setPermissions(tool.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        QVERIFY(m_repo.commitAll("binary changes and an executable bit"));
    }

    void sizesAsGitGivesThem_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("git diff --binary") << QStringList{"diff", "--binary", "HEAD~1", "HEAD"};
        QTest::newRow("git format-patch --binary") << QStringList{"format-patch", "--binary", "--stdout", "-1", "HEAD"};
    }

    // For each binary file: a side whose block is a "literal" has the size
    // git gives its blob, a side whose block is a "delta" has none.
    void sizesAsGitGivesThem()
    {
        QFETCH(QStringList, command);
        bool ok = false;
        const QByteArray diff = m_repo.git(command, &ok);
        QVERIFY(ok);
        const ScanOutcome o = scanFile(m_repo.writeScratch(QStringLiteral("binary.patch"), diff));
        QVERIFY(!o.failed);
        int literals = 0;
        int deltas = 0;
        for (const char* name : {"replaced.bin", "touched.bin", "gone.bin", "new.bin"}) {
            const DiffFile* f = fileNamed(o, QString::fromLatin1(name));
            QVERIFY2(f, name);
            QVERIFY2(f->binary, name);
            const QStringList kinds = blockKinds(diff, name);
            QCOMPARE(kinds.size(), 2);
            // The first block is the new contents, the second the old.
            const qint64 newSize = kinds[0] == QLatin1String("literal") ? blobSize(m_repo, "HEAD", name) : -1;
            const qint64 oldSize = kinds[1] == QLatin1String("literal") ? blobSize(m_repo, "HEAD~1", name) : -1;
            QCOMPARE(f->newBinarySize(), newSize);
            QCOMPARE(f->oldBinarySize(), oldSize);
            literals += int(kinds.count(QStringLiteral("literal")));
            deltas += int(kinds.count(QStringLiteral("delta")));
        }
        // The fixture holds both kinds of block.
        QVERIFY(literals > 0);
        QVERIFY(deltas > 0);
        // The small change to a large file is a delta both ways: no size.
        QCOMPARE(blockKinds(diff, "touched.bin"), QStringList({"delta", "delta"}));
        QCOMPARE(binarySizeText(*fileNamed(o, "touched.bin")), QString());
        // A one-sided file shows the size of its one side.
        QCOMPARE(binarySizeText(*fileNamed(o, "new.bin")), QStringLiteral("777 bytes"));
        QCOMPARE(binarySizeText(*fileNamed(o, "gone.bin")), QStringLiteral("300 bytes"));
        // A text file has none.
        QCOMPARE(fileNamed(o, "tool.sh")->newBinarySize(), -1);
    }

    void modeOnlyChange()
    {
        bool ok = false;
        const QByteArray diff = m_repo.git({"format-patch", "--stdout", "-1", "HEAD", "--", "tool.sh"}, &ok);
        QVERIFY(ok);
        QVERIFY(diff.contains("old mode 100644\nnew mode 100755\n"));
        const ScanOutcome o = scanFile(m_repo.writeScratch(QStringLiteral("mode.patch"), diff));
        const DiffFile* f = fileNamed(o, QStringLiteral("tool.sh"));
        QVERIFY(f);
        QCOMPARE(f->added + f->removed, 0);
        QCOMPARE(modeChangeText(*f), QStringLiteral("mode 100644 \u2192 100755"));
        QCOMPARE(headerDetailText(*f), QStringLiteral("mode 100644 \u2192 100755"));
        QCOMPARE(fileDetailText(*f), QStringLiteral("mode 100644 \u2192 100755"));
    }

    // Block lines are read only in a git binary patch, and only as a
    // keyword, one blank and digits.
    void blockLinesElsewhere_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("newSize");
        QTest::addColumn<qint64>("oldSize");
        const QByteArray head = "diff --git a/x.bin b/x.bin\nindex 1234567..89abcde 100644\n";
        QTest::newRow("no binary patch line") << head + "literal 5\n" << qint64(-1) << qint64(-1);
        QTest::newRow("literal and delta") << head + "GIT binary patch\nliteral 12\nHcmV?d00001\n\ndelta 3\nHcmV?d00001\n\n"
                                           << qint64(12) << qint64(-1);
        QTest::newRow("a third block is none") << head + "GIT binary patch\nliteral 1\nHcmV?d00001\n\nliteral 2\nHcmV?d00001\n\nliteral 3\n"
                                               << qint64(1) << qint64(2);
        QTest::newRow("not digits") << head + "GIT binary patch\nliteral 1x\n\nliteral +2\n" << qint64(-1) << qint64(-1);
        QTest::newRow("too many digits") << head + "GIT binary patch\nliteral 1234567890123456789\n" << qint64(-1)
                                         << qint64(-1);
    }

    void blockLinesElsewhere()
    {
        QFETCH(QByteArray, text);
        const ScanOutcome o = patch::test::scanBytes(text);
        QCOMPARE(o.files.size(), 1);
        QTEST(qint64(o.files[0].newBinarySize()), "newSize");
        QTEST(qint64(o.files[0].oldBinarySize()), "oldSize");
    }
};

QTEST_MAIN(TestScanBinarySizes)
#include "test_scan_binarysizes.moc"
