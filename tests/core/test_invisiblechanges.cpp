// Changed pairs that differ only in whitespace or in the line ending, made
// by git: their rows, and only theirs, are noted to be drawn with marks,
// whitespace ones with spans at the changed blanks.
#include "support/fixtures.h"

#include "materialize/materializer.h"

#include <QBuffer>
#include <QTest>

using namespace patch;
using namespace patch::test;

namespace {

// "row:w" for a whitespace change, "row:cr" for a carriage return, with
// the row's spans: "3:w[0,4)".
QString describe(const FileRows& file)
{
    QStringList out;
    for (const InvisibleChange& c : file.invisibleChanges) {
        QString entry = QString::number(c.row) + QLatin1Char(':') + (c.whitespace ? QStringLiteral("w") : QString())
            + (c.carriageReturn ? QStringLiteral("cr") : QString());
        for (const auto& [start, end] : file.spansOf(c.row))
            entry += QStringLiteral("[%1,%2)").arg(start).arg(end);
        out << entry;
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

class TestInvisibleChanges : public QObject {
    Q_OBJECT
private slots:
    void marksOnChangedRows_data();
    void marksOnChangedRows();
};

void TestInvisibleChanges::marksOnChangedRows_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("marks");
    // Rows: context "keep" (0), the removed rows, then the added rows.
    QTest::newRow("tab to spaces") << QByteArray("keep\n\tindented\nkeep\n") << QByteArray("keep\n    indented\nkeep\n")
                                   << QStringLiteral("1:w[0,1) 2:w[0,4)");
    QTest::newRow("CRLF to LF") << QByteArray("keep\nwindows line\r\nkeep\n") << QByteArray("keep\nwindows line\nkeep\n")
                                << QStringLiteral("1:cr");
    QTest::newRow("LF to CRLF") << QByteArray("keep\nunix line\nkeep\n") << QByteArray("keep\nunix line\r\nkeep\n")
                                << QStringLiteral("2:cr");
    QTest::newRow("trailing spaces") << QByteArray("keep\ntrail\nkeep\n") << QByteArray("keep\ntrail  \nkeep\n")
                                     << QStringLiteral("1:w 2:w[5,7)");
    QTest::newRow("spaces and a CR") << QByteArray("keep\na b\r\nkeep\n") << QByteArray("keep\na  b\nkeep\n")
                                     << QStringLiteral("1:wcr[1,2) 2:w[1,3)");
    QTest::newRow("a word changed") << QByteArray("keep\none two\r\nkeep\n") << QByteArray("keep\none too\r\nkeep\n")
                                    << QString();
    QTest::newRow("CR lines on both sides") << QByteArray("keep\r\nsame\r\nold\r\n") << QByteArray("keep\r\nsame\r\nnew\r\n")
                                            << QString();
    // Long lines: what both share at their ends is passed over in blocks.
    // A run of blanks is one token, the space before the tab with it.
    const QByteArray words = QByteArray("w ").repeated(70);
    QTest::newRow("long line, a tab in the middle")
        << QByteArray("keep\n" + words + "\tmid " + words + "\nkeep\n")
        << QByteArray("keep\n" + words + "  mid " + words + "\nkeep\n") << QStringLiteral("1:w[139,141) 2:w[139,142)");
    QTest::newRow("long line, a word in the middle")
        << QByteArray("keep\n" + words + "a " + words + "\nkeep\n")
        << QByteArray("keep\n" + words + "b " + words + "\nkeep\n") << QString();
    QTest::newRow("long line, spaces near its end")
        << QByteArray("keep\n" + words + words + "x y\nkeep\n")
        << QByteArray("keep\n" + words + words + "x  y\nkeep\n") << QStringLiteral("1:w[281,282) 2:w[281,283)");
    // Two pairs in one block: only the whitespace one is marked, at its rows.
    QTest::newRow("one of two pairs") << QByteArray("keep\nx = 1\n\ty\nkeep\n") << QByteArray("keep\nx = 2\n  y\nkeep\n")
                                      << QStringLiteral("2:w[0,1) 4:w[0,2)");
}

void TestInvisibleChanges::marksOnChangedRows()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, marks);
    GitRepo repo;
    QVERIFY(repo.isValid());
    QVERIFY(repo.write(QStringLiteral("f.txt"), before));
    QVERIFY(repo.commitAll(QStringLiteral("one")));
    QVERIFY(repo.write(QStringLiteral("f.txt"), after));
    bool ok = false;
    const QByteArray patch = repo.git({QStringLiteral("diff")}, &ok);
    QVERIFY(ok);
    const ScanOutcome scanned = scanBytes(patch);
    QCOMPARE(scanned.files.size(), 1);
    // git's own counts of the change.
    const QString path = repo.writeScratch(QStringLiteral("p.diff"), patch);
    const QList<NumstatRow> numstat = parseNumstat(repo.git({QStringLiteral("apply"), QStringLiteral("--numstat"), path}, &ok));
    QVERIFY(ok);
    QCOMPARE(numstat.size(), 1);
    QCOMPARE(scanned.files.first().added, numstat.first().added);

    QBuffer buffer;
    buffer.setData(patch);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    FileRows file;
    const MaterializeResult result = materializeFile(&buffer, patch.size(), &file, nullptr);
    QVERIFY(result.ok);
    QCOMPARE(describe(file), marks);
    for (const InvisibleChange& c : file.invisibleChanges)
        QVERIFY(file.rows.at(c.row).kind != DiffRowKind::Context);
}

QTEST_GUILESS_MAIN(TestInvisibleChanges)
#include "test_invisiblechanges.moc"
