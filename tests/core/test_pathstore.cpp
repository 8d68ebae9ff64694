// Compact file records: paths packed into shared blocks stay correct for as
// long as any copy lives and detach when changed; the three paths of a
// record read back as they were set, whichever of them are equal.

#include "scan/pathstore.h"
#include "scan/pathstrip.h"
#include "scan/records.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace patch;

class TestPathStore : public QObject {
    Q_OBJECT
private slots:
    void pathsOutliveTheStore();
    void changedPathDetaches();
    void longAndEmptyPathsStayApart();
    void recordPaths_data();
    void recordPaths();
    void recordPathsChangedOneByOne();
    void keptDigests();
    void tailsShareTheirPath_data();
    void tailsShareTheirPath();
};

namespace {

QString pathNumber(int i)
{
    return QStringLiteral("d%1/f%2.txt").arg(i % 1000, 3, 10, QLatin1Char('0')).arg(i, 6, 10, QLatin1Char('0'));
}

}  // namespace

void TestPathStore::pathsOutliveTheStore()
{
    // Enough paths to fill several blocks.
    std::vector<QString> kept;
    {
        PathStore store;
        for (int i = 0; i < 20000; ++i)
            kept.push_back(store.keep(pathNumber(i)));
    }
    for (int i = 0; i < 20000; ++i) {
        QCOMPARE(kept[i], pathNumber(i));
        // Terminated as every allocated string is.
        QCOMPARE(kept[i].utf16()[kept[i].size()], u'\0');
    }
    // One copy keeps its block alive after everything else has gone.
    const QString last = kept[12345];
    kept.clear();
    QCOMPARE(last, pathNumber(12345));
}

void TestPathStore::changedPathDetaches()
{
    std::unique_ptr<PathStore> store = std::make_unique<PathStore>();
    QString first = store->keep(QStringLiteral("src/a.c"));
    const QString second = store->keep(QStringLiteral("src/b.c"));
    store.reset();
    first.append(QStringLiteral("pp"));
    QCOMPARE(first, QStringLiteral("src/a.cpp"));
    QCOMPARE(second, QStringLiteral("src/b.c"));
    QString third = second;
    third[4] = QLatin1Char('z');
    QCOMPARE(third, QStringLiteral("src/z.c"));
    QCOMPARE(second, QStringLiteral("src/b.c"));
    // The only string left on its block may change in place; nothing else reads it.
    QString alone = PathStore().keep(QStringLiteral("x/y"));
    alone += QStringLiteral("/z");
    QCOMPARE(alone, QStringLiteral("x/y/z"));
}

void TestPathStore::longAndEmptyPathsStayApart()
{
    PathStore store;
    const QString longPath(5000, QLatin1Char('p'));
    const QString kept = store.keep(longPath);
    QCOMPARE(kept, longPath);
    QVERIFY(kept.isSharedWith(longPath));
    QVERIFY(store.keep(QString()).isEmpty());
}

void TestPathStore::recordPaths_data()
{
    QTest::addColumn<QString>("oldPath");
    QTest::addColumn<QString>("newPath");
    QTest::addColumn<QString>("displayPath");
    QTest::newRow("modified") << "src/m.c" << "src/m.c" << "src/m.c";
    QTest::newRow("added") << "" << "src/n.c" << "src/n.c";
    QTest::newRow("deleted") << "src/o.c" << "" << "src/o.c";
    QTest::newRow("renamed") << "src/old.c" << "src/new.c" << "src/new.c";
    QTest::newRow("display of neither") << "a.c" << "b.c" << "Only in x: y";
    QTest::newRow("display empty") << "a.c" << "b.c" << "";
    QTest::newRow("only display") << "" << "" << "Only in x: y";
    QTest::newRow("nothing") << "" << "" << "";
}

void TestPathStore::recordPaths()
{
    QFETCH(QString, oldPath);
    QFETCH(QString, newPath);
    QFETCH(QString, displayPath);
    DiffFile f;
    f.setPaths(oldPath, newPath, displayPath);
    const DiffFile copy = f;
    for (const DiffFile* r : {static_cast<const DiffFile*>(&f), &copy}) {
        QCOMPARE(r->oldPath(), oldPath);
        QCOMPARE(r->newPath(), newPath);
        QCOMPARE(r->displayPath(), displayPath);
    }
}

void TestPathStore::recordPathsChangedOneByOne()
{
    // The order a rename's extended header lines set them in.
    DiffFile f;
    f.setPaths(QStringLiteral("a.c"), QStringLiteral("a.c"), QStringLiteral("a.c"));
    f.setOldPath(QStringLiteral("old.c"));
    f.setDisplayPath(QStringLiteral("old.c"));
    QCOMPARE(f.oldPath(), QStringLiteral("old.c"));
    QCOMPARE(f.newPath(), QStringLiteral("a.c"));
    f.setNewPath(QStringLiteral("new.c"));
    f.setDisplayPath(f.newPath());
    QCOMPARE(f.oldPath(), QStringLiteral("old.c"));
    QCOMPARE(f.newPath(), QStringLiteral("new.c"));
    QCOMPARE(f.displayPath(), QStringLiteral("new.c"));
    f.setOldPath(QString());
    QCOMPARE(f.oldPath(), QString());
    QCOMPARE(f.newPath(), QStringLiteral("new.c"));
}

void TestPathStore::keptDigests()
{
    DiffFile f;
    QVERIFY(f.hunkDigests().isEmpty());
    HunkDigest d;
    d.oldStart = 7;
    f.setHunkDigests({d, d});
    const DiffFile copy = f;
    f.setHunkDigests({});
    QVERIFY(f.hunkDigests().isEmpty());
    QCOMPARE(copy.hunkDigests().size(), 2);
    QCOMPARE(copy.hunkDigests()[1].oldStart, 7);
}

void TestPathStore::tailsShareTheirPath_data()
{
    QTest::addColumn<bool>("fromStore");
    QTest::newRow("a path of the store") << true;
    QTest::newRow("a path of its own") << false;
}

// A path without its prefix reads the same characters, lives on when the
// path and the store are gone, and detaches when it changes.
void TestPathStore::tailsShareTheirPath()
{
    QFETCH(bool, fromStore);
    QString tail;
    QString other;
    {
        auto store = std::make_unique<PathStore>();
        QString path = QStringLiteral("old/src/main.c");
        path.detach();
        if (fromStore) {
            other = store->keep(QStringLiteral("new/src/main.c"));
            path = store->keep(path);
        }
        tail = sharedTail(path, 4);
        QCOMPARE(tail, QStringLiteral("src/main.c"));
        QCOMPARE(tail.constData(), path.constData() + 4);
        QCOMPARE(sharedTail(path, 0).constData(), path.constData());
        QVERIFY(sharedTail(path, 14).isEmpty());
    }
    QCOMPARE(tail, QStringLiteral("src/main.c"));
    QCOMPARE(QString(tail.constData()), QStringLiteral("src/main.c"));  // the terminator is there
    const QChar* before = tail.constData();
    tail.append(QStringLiteral(".orig"));
    QCOMPARE(tail, QStringLiteral("src/main.c.orig"));
    if (fromStore) {
        // The block is still shared with the other path: the change copies.
        QVERIFY(tail.constData() != before);
        QCOMPARE(other, QStringLiteral("new/src/main.c"));
    }
}

QTEST_GUILESS_MAIN(TestPathStore)
#include "test_pathstore.moc"
