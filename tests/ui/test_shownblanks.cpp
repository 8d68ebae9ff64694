// Rows of pairs that differ only in blanks or in the line ending, made by
// git and painted by the row delegate: the marks appear on the changed rows
// only, and only at the changed place.
#include "rowscene.h"
#include "support/fixtures.h"

#include "materialize/materializer.h"

#include <QBuffer>
#include <QTest>

#include <cmath>

using namespace patch;
using namespace patch::test;

namespace {

FileRows rowsOfGitDiff(const QByteArray& before, const QByteArray& after)
{
    GitRepo repo;
    FileRows file;
    if (!repo.isValid() || !repo.write(QStringLiteral("f.txt"), before) || !repo.commitAll(QStringLiteral("one"))
        || !repo.write(QStringLiteral("f.txt"), after))
        return file;
    const QByteArray patch = repo.git({QStringLiteral("diff")});
    // Scanned whole and in pieces, which must agree.
    if (scanBytes(patch).files.size() != 1)
        return file;
    QBuffer buffer;
    buffer.setData(patch);
    buffer.open(QIODevice::ReadOnly);
    materializeFile(&buffer, patch.size(), &file, nullptr);
    return file;
}

// The columns of `a` where it differs from `b`; -1 -1 when it does not.
std::pair<int, int> differingColumns(const QImage& a, const QImage& b)
{
    int left = -1, right = -1;
    for (int x = 0; x < a.width(); ++x)
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                left = left < 0 ? x : left;
                right = x;
                break;
            }
    return {left, right};
}

}  // namespace

class TestShownBlanks : public QObject {
    Q_OBJECT
private slots:
    void marksOnlyWhereTheChangeIs_data();
    void marksOnlyWhereTheChangeIs();
};

void TestShownBlanks::marksOnlyWhereTheChangeIs_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("dark");
    // Per DiffRow: the first and last column (in cells of the text) the
    // marks may take, or -1 for a row drawn as without them.
    QTest::addColumn<QList<int>>("places");
    QTest::newRow("tab to spaces") << QByteArray("keep\n\tx = 1\n") << QByteArray("keep\n    x = 1\n") << false
                                   << QList<int>{-1, -1, 0, 4, 0, 4};
    QTest::newRow("CRLF to LF, dark") << QByteArray("keep\nline\r\n") << QByteArray("keep\nline\n") << true
                                      << QList<int>{-1, -1, 4, 13, -1, -1};
    QTest::newRow("trailing spaces") << QByteArray("keep\ntrail\n") << QByteArray("keep\ntrail  \n") << false
                                     << QList<int>{-1, -1, -1, -1, 5, 7};
    QTest::newRow("a word changed too") << QByteArray("keep\n\tx = 1\n") << QByteArray("keep\n    x = 2\n") << false
                                        << QList<int>{-1, -1, -1, -1, -1, -1};
}

void TestShownBlanks::marksOnlyWhereTheChangeIs()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, dark);
    QFETCH(QList<int>, places);
    Scene scene({}, false, dark);
    scene.file = rowsOfGitDiff(before, after);
    QCOMPARE(scene.file.rows.size() * 2, places.size());
    const FileRows marked = scene.file;
    FileRows unmarked = marked;
    unmarked.invisibleChanges.clear();
    const double cell = scene.delegate.charWidth();
    for (int row = 0; row < marked.rows.size(); ++row) {
        scene.file = marked;
        scene.model.clear();
        scene.show();
        const int shown = scene.rowShowing(row);
        QVERIFY(shown >= 0);
        const QImage withMarks = scene.paint(shown);
        scene.file = unmarked;
        scene.model.clear();
        scene.show();
        const QImage without = scene.paint(shown);
        const auto [left, right] = differingColumns(withMarks, without);
        const int first = places.at(2 * row);
        const int last = places.at(2 * row + 1);
        const QString where = QStringLiteral("row %1: marks at %2..%3").arg(row).arg(left).arg(right);
        if (first < 0) {
            QVERIFY2(left < 0, qPrintable(where));
            continue;
        }
        const int textLeft = scene.textLeft();
        QVERIFY2(left >= 0, qPrintable(where));
        QVERIFY2(left >= textLeft + first * cell - 1 && right <= std::ceil(textLeft + last * cell) + 1, qPrintable(where));
    }
}

QTEST_MAIN(TestShownBlanks)
#include "test_shownblanks.moc"
