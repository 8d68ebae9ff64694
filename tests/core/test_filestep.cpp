// The steps between the files the filter keeps: on and back, at both ends,
// from a file the filter hides and with nothing kept.

#include "document/filestep.h"

#include <QTest>

using namespace patch;

// Steps by one through the kept list, `dir` +1 or -1, and checks the resulting file and `atEnd`.
// Running off either end gives file -1 with `atEnd` true, while a `current` that is not in the
// list goes to the first kept file.
class TestFileStep : public QObject {
    Q_OBJECT
private slots:
    void steps_data()
    {
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("dir");
        QTest::addColumn<int>("file");
        QTest::addColumn<bool>("atEnd");

        const QList<int> kept{0, 2, 5};
        QTest::newRow("on") << kept << 2 << +1 << 5 << false;
        QTest::newRow("back") << kept << 2 << -1 << 0 << false;
        QTest::newRow("on from the first") << kept << 0 << +1 << 2 << false;
        QTest::newRow("past the last") << kept << 5 << +1 << -1 << true;
        QTest::newRow("before the first") << kept << 0 << -1 << -1 << true;
        // File 3 lies between 2 and 5, yet both directions expect 0: a hidden file has no place in
        // the list to step from.
        QTest::newRow("on from a hidden file") << kept << 3 << +1 << 0 << false;
        QTest::newRow("back from a hidden file") << kept << 3 << -1 << 0 << false;
        QTest::newRow("no file shown yet") << kept << -1 << +1 << 0 << false;
        QTest::newRow("the only file, on") << QList<int>{4} << 4 << +1 << -1 << true;
        QTest::newRow("the only file, back") << QList<int>{4} << 4 << -1 << -1 << true;
        // File -1 comes with `atEnd` false here, so a caller can tell an empty list from a step
        // past its end.
        QTest::newRow("nothing kept") << QList<int>{} << 3 << +1 << -1 << false;
        QTest::newRow("nothing kept, nothing shown") << QList<int>{} << -1 << -1 << -1 << false;
    }
    void steps()
    {
        QFETCH(QList<int>, shown);
        QFETCH(int, current);
        QFETCH(int, dir);
        QFETCH(int, file);
        QFETCH(bool, atEnd);
        const FileStep step = fileStep(shown, current, dir);
        QCOMPARE(step.file, file);
        QCOMPARE(step.atEnd, atEnd);
    }
};

QTEST_GUILESS_MAIN(TestFileStep)
#include "test_filestep.moc"
