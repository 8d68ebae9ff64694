// How many threads the process may keep busy: the quota texts of both
// control group versions, the bound they put on the affinity mask, the walk
// from the process's group up to the root over made-up group folders, and
// the affinity of the calling thread itself.

#include "platform/cpus.h"
#include "platform/posix/cgroupquota.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>

#include <optional>

using namespace patch::platform;

// Feeds made-up control group texts and the real affinity mask to the functions that set the
// thread limit, and compares the numbers they give. The first slots take one step each: parsing
// one version's text, then bounding a mask by a quota. The groups slot joins parsing with the
// search through folders by writing a small tree to disk for each row. The last slot works on the
// live thread, so it has to put the mask back before it can fail. Optional quotas travel through
// the tables as plain doubles.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// -1 stands for none in the tables.
double orNone(std::optional<double> q)
{
    // Folding the optional into a double lets one column hold both a quota and its absence, so a
    // row needs no second flag.
    return q ? *q : -1.0;
}

void writeFile(const QString& path, const QByteArray& text)
{
    // QVERIFY returns from this helper alone. After a failure here the calling slot still runs on,
    // with the failure already recorded.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

// Qt Test ties a slot to its table by name: cpuMax_data fills the rows and cpuMax then runs once
// for each. Rename the two together, or the slot loses its rows.
class TestCpus : public QObject {
    Q_OBJECT
private slots:
    void cpuMax_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("quota");
        QTest::newRow("two of sixteen") << QByteArray("200000 100000\n") << 2.0;
        QTest::newRow("a half") << QByteArray("50000 100000") << 0.5;
        QTest::newRow("one and a half") << QByteArray("150000 100000") << 1.5;
        // A missing period counts as 100000, so 300000 alone gives 3.0.
        QTest::newRow("no period") << QByteArray("300000") << 3.0;
        QTest::newRow("unlimited") << QByteArray("max 100000\n") << -1.0;
        QTest::newRow("empty") << QByteArray("") << -1.0;
        QTest::newRow("garbled") << QByteArray("two 100000") << -1.0;
        QTest::newRow("trailing junk") << QByteArray("200000x 100000") << -1.0;
        // A zero period has to end as no quota, not as the infinity that a floating-point division
        // would give.
        QTest::newRow("zero period") << QByteArray("200000 0") << -1.0;
        QTest::newRow("negative") << QByteArray("-1 100000") << -1.0;
    }
    void cpuMax()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, quota);
        // The view is built from pointer and size, so the parser gets its bounds from the size and
        // not from a terminating zero.
        QCOMPARE(orNone(quotaFromCpuMax(std::string_view(text.constData(), text.size()))), quota);
    }

    void cfs_data()
    {
        QTest::addColumn<QByteArray>("quotaUs");
        QTest::addColumn<QByteArray>("periodUs");
        QTest::addColumn<double>("quota");
        QTest::newRow("two") << QByteArray("200000\n") << QByteArray("100000\n") << 2.0;
        // The older version writes quota and period to two files and spells unlimited as -1, where
        // cpu.max uses the word max.
        QTest::newRow("unlimited") << QByteArray("-1\n") << QByteArray("100000\n") << -1.0;
        QTest::newRow("garbled period") << QByteArray("200000") << QByteArray("lots") << -1.0;
        QTest::newRow("empty") << QByteArray("") << QByteArray("100000") << -1.0;
    }
    void cfs()
    {
        QFETCH(QByteArray, quotaUs);
        QFETCH(QByteArray, periodUs);
        QFETCH(double, quota);
        QCOMPARE(orNone(quotaFromCfs(quotaUs.toStdString(), periodUs.toStdString())), quota);
    }

    void within_data()
    {
        QTest::addColumn<int>("affinity");
        QTest::addColumn<double>("quota");
        QTest::addColumn<int>("threads");
        QTest::newRow("no quota") << 16 << -1.0 << 16;
        QTest::newRow("two of sixteen") << 16 << 2.0 << 2;
        // A fraction is rounded up, so 0.5 gives 1 and 1.5 gives 2. The result is then held
        // between 1 and the affinity count.
        QTest::newRow("a half is one") << 16 << 0.5 << 1;
        QTest::newRow("one and a half is two") << 16 << 1.5 << 2;
        QTest::newRow("quota above the mask") << 4 << 8.0 << 4;
        QTest::newRow("no processors known") << 0 << -1.0 << 1;
        // 1e300 does not fit an int, and converting it would be undefined in C++. The bound of 15
        // has to apply while the value is still a double.
        QTest::newRow("a huge quota") << 15 << 1e300 << 15;
    }
    void within()
    {
        QFETCH(int, affinity);
        QFETCH(double, quota);
        QFETCH(int, threads);
        QCOMPARE(processorsWithin(affinity, quota < 0 ? std::nullopt : std::optional<double>(quota)), threads);
    }

    // Made-up /sys/fs/cgroup trees and the /proc/self/cgroup text that names
    // the process's group in them.
    void groups_data()
    {
        QTest::addColumn<QStringList>("files");  // path=contents
        QTest::addColumn<QByteArray>("self");
        QTest::addColumn<double>("quota");
        QTest::newRow("v2, own group") << QStringList{"a/b/cpu.max=200000 100000"} << QByteArray("0::/a/b\n") << 2.0;
        // The group itself has no limit, but its parent allows 300000 / 100000 = 3.0, and that
        // binds the child too.
        QTest::newRow("v2, a parent's is smaller")
            << QStringList{"a/b/cpu.max=max 100000", "a/cpu.max=300000 100000"} << QByteArray("0::/a/b\n") << 3.0;
        QTest::newRow("v2, the smallest counts")
            << QStringList{"a/b/cpu.max=100000 100000", "a/cpu.max=400000 100000"} << QByteArray("0::/a/b\n") << 1.0;
        QTest::newRow("v2, unlimited") << QStringList{"a/cpu.max=max 100000"} << QByteArray("0::/a\n") << -1.0;
        // The named group has no folder under this root, so the limit is the one found in the
        // root's own cpu.max, 2.0.
        QTest::newRow("v2, a container's own root")
            << QStringList{"cpu.max=200000 100000"} << QByteArray("0::/outside/of/here\n") << 2.0;
        // The folder carries the whole controller list as its name, "cpu,cpuacct". The memory and
        // systemd lines name the same group but must not be picked; 250000 / 100000 gives 2.5.
        QTest::newRow("v1, cpu with cpuacct")
            << QStringList{"cpu,cpuacct/g/cpu.cfs_quota_us=250000", "cpu,cpuacct/g/cpu.cfs_period_us=100000"}
            << QByteArray("12:memory:/g\n4:cpu,cpuacct:/g\n1:name=systemd:/g\n") << 2.5;
        QTest::newRow("v1, cpu alone, unlimited")
            << QStringList{"cpu/cpu.cfs_quota_us=-1", "cpu/cpu.cfs_period_us=100000"} << QByteArray("1:cpu:/\n")
            << -1.0;
        QTest::newRow("no cpu controller") << QStringList{"memory/x=1"} << QByteArray("4:memory:/\n") << -1.0;
        QTest::newRow("garbled self") << QStringList{"cpu.max=200000 100000"} << QByteArray("nonsense") << -1.0;
        // Following the name into the folder up would give 1.0. The expected -1 shows that a path
        // with ".." does not lead there.
        QTest::newRow("a path that climbs out")
            << QStringList{"cpu.max=max", "up/cpu.max=100000 100000"} << QByteArray("0::/../up\n") << -1.0;
    }
    void groups()
    {
        QFETCH(QStringList, files);
        QFETCH(QByteArray, self);
        QFETCH(double, quota);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const QString& file : files) {
            // The split is at the first equals sign, so a path in the table can't contain one,
            // while the contents could.
            const qsizetype eq = file.indexOf(QLatin1Char('='));
            writeFile(root.filePath(file.left(eq)), file.mid(eq + 1).toUtf8());
        }
        QCOMPARE(orNone(cgroupQuota(root.path().toStdString(), std::string_view(self.constData(), self.size()))), quota);
    }

    // The mask of the calling thread bounds what it is told; one processor
    // allowed gives one thread.
    void affinity()
    {
        cpu_set_t was;
        CPU_ZERO(&was);
        QCOMPARE(sched_getaffinity(0, sizeof was, &was), 0);
        // A control group quota may push the count below the mask, so this is a bound and not an
        // equality.
        QVERIFY(usableProcessors() <= CPU_COUNT(&was));
        QVERIFY(usableProcessors() >= 1);
        // Processor 0 may be outside the mask, so the search takes the first one that is allowed.
        // It ends because a successful call reports at least one processor.
        int first = 0;
        while (!CPU_ISSET(first, &was))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
        // The value is kept and the old mask restored before the comparison. QCOMPARE returns on
        // failure, which would leave the thread on one processor.
        const int seen = usableProcessors();
        sched_setaffinity(0, sizeof was, &was);
        QCOMPARE(seen, 1);
    }
};

QTEST_GUILESS_MAIN(TestCpus)
#include "test_cpus.moc"
