// The shared copies behind the file tree's directory rows.

#include "document/stringpool.h"

#include <QtTest>

using patch::StringPool;

class TestStringPool : public QObject {
    Q_OBJECT
private slots:
    void equalTextsShareOneCopy();
    void copiesOutliveThePool();
};

void TestStringPool::equalTextsShareOneCopy()
{
    StringPool pool;
    const QString path = QStringLiteral("src/ui/widgets/a.c");
    const QString first = pool.get(QStringView(path).left(6));
    QCOMPARE(first, QStringLiteral("src/ui"));
    // Enough other entries to make the table grow several times over.
    QStringList others;
    for (int i = 0; i < 2000; ++i)
        others.append(pool.get(QString::number(i) + QStringLiteral("/dir")));
    const QString again = pool.get(QStringView(u"src/ui"));
    QCOMPARE(again, first);
    QCOMPARE(again.constData(), first.constData());
    for (int i = 0; i < 2000; i += 397)
        QCOMPARE(pool.get(QString::number(i) + QStringLiteral("/dir")).constData(), others.at(i).constData());
    // Different texts, even of one length or one a prefix of the other, stay apart.
    QCOMPARE(pool.get(QStringView(u"src/uj")), QStringLiteral("src/uj"));
    QCOMPARE(pool.get(QStringView(u"src/u")), QStringLiteral("src/u"));
    QCOMPARE(pool.get(QStringView()), QString());
    QCOMPARE(pool.get(QStringView(u"")), QString());
}

void TestStringPool::copiesOutliveThePool()
{
    QString kept;
    {
        StringPool pool;
        kept = pool.get(QStringView(u"docs/api"));
        QCOMPARE(pool.get(QStringView(u"docs/api")), kept);
    }
    QCOMPARE(kept, QStringLiteral("docs/api"));
    kept.append(QStringLiteral("/v2"));
    QCOMPARE(kept, QStringLiteral("docs/api/v2"));
}

QTEST_GUILESS_MAIN(TestStringPool)
#include "test_stringpool.moc"
