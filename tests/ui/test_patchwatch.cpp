// The watch on the patch: when a change counts as settled (a table over
// the quiet period and the longest wait), and what counts as a change of
// the path (its stamp, whatever the events say).

#include "fixtures.h"

#include "platform/filestamp.h"
#include "viewer/patchwatch.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace patch;

class TestPatchWatch : public QObject {
    Q_OBJECT
private slots:
    void settleWait_data()
    {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("wait");

        // quiet 300 ms, longest 5000 ms
        QTest::newRow("just changed") << qint64(0) << qint64(0) << qint64(0) << qint64(300);
        QTest::newRow("quiet for 100 ms") << qint64(0) << qint64(0) << qint64(100) << qint64(200);
        QTest::newRow("quiet long enough") << qint64(0) << qint64(0) << qint64(300) << qint64(0);
        QTest::newRow("past due") << qint64(0) << qint64(0) << qint64(900) << qint64(0);
        QTest::newRow("changed again: from the last change")
            << qint64(0) << qint64(1000) << qint64(1100) << qint64(200);
        QTest::newRow("changing for 4.9 s: the longest wait is near")
            << qint64(0) << qint64(4900) << qint64(4900) << qint64(100);
        QTest::newRow("changing for 5 s: read what is there")
            << qint64(0) << qint64(5000) << qint64(5000) << qint64(0);
        QTest::newRow("on another origin") << qint64(7000) << qint64(7100) << qint64(7200) << qint64(200);
    }

    void settleWait()
    {
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        QFETCH(qint64, now);
        QTEST(qint64(patch::settleWait(first, last, now, SettleTiming{300, 5000})), "wait");
    }

    // A path that differs from what the scan saw counts as changed at once,
    // with no event at all; one that is as seen does not.
    void stampDecides()
    {
        PatchWatch::setTimingForTesting({20, 1000});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.patch"));
        QVERIFY(test::writeFile(path, "diff --git a/x b/x\n"));
        const platform::FileStamp seen = platform::stampOfPath(path);
        QVERIFY(seen.known);

        PatchWatch same;
        same.follow(path, seen);
        QVERIFY(same.isFollowing());
        QVERIFY(same.hasFileWatch());
        QVERIFY(!same.isWaiting());
        same.check();
        QVERIFY(!same.isWaiting());

        platform::FileStamp older = seen;
        older.changedNs -= 1;  // as a copy that kept the modification time
        PatchWatch stale;
        QSignalSpy settled(&stale, &PatchWatch::settled);
        stale.follow(path, older);
        QVERIFY(stale.isWaiting());
        QVERIFY(settled.wait(10000));
        QCOMPARE(settled.count(), 1);
        QVERIFY(!stale.isWaiting());
        stale.check();  // seen now: no second change
        QVERIFY(!stale.isWaiting());

        // Nothing there, as nothing was there when last seen: no change.
        const QString missing = dir.filePath(QStringLiteral("gone.patch"));
        PatchWatch none;
        none.follow(missing, platform::stampOfPath(missing));
        QVERIFY(!none.isWaiting());
        // Stopped: nothing more comes.
        stale.stop();
        QVERIFY(!stale.isFollowing());
        PatchWatch::setTimingForTesting({});
    }
};

QTEST_MAIN(TestPatchWatch)
#include "test_patchwatch.moc"
