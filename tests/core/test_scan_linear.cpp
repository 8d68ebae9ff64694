// Inputs that once cost quadratic time: a "diff --git" line with a great
// many " b/" in it, and a subject with a long run of blanks after an encoded
// word. Each line is over a megabyte; ctest's timeout for this test guards
// against the slow paths coming back (no timing is asserted here).

#include "support/fixtures.h"

#include "scan/commitmeta.h"

#include <QTest>

using namespace patch;
using patch::test::scanBytes;

namespace {

constexpr int kMegabyte = 1024 * 1024;

QByteArray repeated(const QByteArray& piece, int times)
{
    QByteArray out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

}  // namespace

class TestScanLinear : public QObject {
    Q_OBJECT
private slots:
    void gitLineOfSeparators_data();
    void gitLineOfSeparators();
    void blanksAfterEncodedWord();
};

void TestScanLinear::gitLineOfSeparators_data()
{
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("path");
    // An even count has no split into equal halves: the first two pieces
    // name the file. An odd one splits in the middle.
    const int even = kMegabyte / 4 + 2;
    const int odd = even + 1;
    QTest::newRow("no equal halves") << even << "x";
    QTest::newRow("equal halves") << odd << "x" + QString::fromLatin1(repeated(" b/x", (odd - 1) / 2));
}

void TestScanLinear::gitLineOfSeparators()
{
    QFETCH(int, times);
    QFETCH(QString, path);
    const QByteArray line = "diff --git a/x" + repeated(" b/x", times);
    QVERIFY(line.size() > kMegabyte);
    const ScanOutcome o = scanBytes(line + "\nnew file mode 100644\n");
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(o.files.size(), 1);
    QCOMPARE(o.files[0].displayPath().size(), path.size());
    QCOMPARE(o.files[0].displayPath(), path);
    QCOMPARE(o.files[0].status, FileStatus::Added);
}

void TestScanLinear::blanksAfterEncodedWord()
{
    const QByteArray blanks(kMegabyte, ' ');
    const QByteArray subject = "[PATCH] =?UTF-8?q?caf=C3=A9?=" + blanks + "=?UTF-8?q?_au_lait?=" + blanks + "end";
    const QByteArray mail = "From 1234567890abcdef1234567890abcdef12345678 Mon Sep 17 00:00:00 2001\nSubject: "
                            + subject + "\n\n---\n--- a/x\n+++ b/x\n@@ -1 +1 @@\n-a\n+b\n";
    const ScanOutcome o = scanBytes(mail);
    QVERIFY2(!o.failed, qPrintable(o.message));
    QCOMPARE(o.commits.size(), 1);
    QCOMPARE(o.commits[0].subject, QString::fromLatin1(subject));
    QCOMPARE(cleanSubject(o.commits[0].subject), QStringLiteral("caf\u00E9 au lait end"));
}

QTEST_GUILESS_MAIN(TestScanLinear)
#include "test_scan_linear.moc"
