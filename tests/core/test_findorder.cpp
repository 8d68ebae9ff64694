// The order find's next and previous go in: the steps between the matches
// of the stops (on, back, round both ends, over stops without matches, from
// a stop no longer listed), and the stops of real trees: a series written
// by git format-patch with a cover letter, filtered and not, one mailed
// commit and a plain git diff, each compared with what git says of the
// commits and their files.

#include "document/findorder.h"
#include "document/pathtree.h"
#include "fixtures.h"
#include "scan/commitmeta.h"

#include <QTest>

using namespace patch;
using patch::test::GitRepo;

Q_DECLARE_METATYPE(patch::FindPlace)

namespace {

// Three files and a message; the second file has no match.
const QList<FindStop> kStops{{0, -1}, {-1, 0}, {1, -1}, {2, -1}};

std::int64_t countIn(const FindStop& stop)
{
    if (stop.commit == 0)
        return 2;
    return stop.file == 0 ? 1 : stop.file == 2 ? 3 : 0;
}

FindPlace at(FindStop stop, std::int64_t inStop, std::int64_t place)
{
    return {stop, inStop, place};
}

// Each stop as text: "message: <subject>" or "<subject>: <path>" (the
// subject of the file's commit as shown, none outside a mail).
QStringList named(const ScanOutcome& outcome, const QList<FindStop>& stops)
{
    QStringList out;
    for (const FindStop& s : stops) {
        if (s.file < 0) {
            out << QStringLiteral("message: ") + cleanSubject(outcome.commits.at(s.commit).subject);
            continue;
        }
        const DiffFile& f = outcome.files.at(s.file);
        const QString subject = f.commitIndex >= 0 ? cleanSubject(outcome.commits.at(f.commitIndex).subject) : QString();
        out << subject + QStringLiteral(": ") + f.displayPath();
    }
    return out;
}

}  // namespace

class TestFindOrder : public QObject {
    Q_OBJECT
    GitRepo m_repo;
    QString m_base;

    // What git says of the commits since the base: per commit in order, its
    // message stop and its files as git lists them, each named as `named`.
    QStringList gitStops(const QStringList& subjectsShown)
    {
        QStringList out;
        const QList<QByteArray> hashes = m_repo.git({"rev-list", "--reverse", m_base + "..HEAD"}).trimmed().split('\n');
        for (const QByteArray& hash : hashes) {
            const QString subject = QString::fromUtf8(m_repo.git({"log", "-1", "--format=%s", QString::fromLatin1(hash)}).trimmed());
            if (!subjectsShown.contains(subject))
                continue;
            QStringList files;
            for (const QByteArray& path : m_repo.git({"diff-tree", "--no-commit-id", "--name-only", "-r", QString::fromLatin1(hash)}).trimmed().split('\n'))
                files << subject + QStringLiteral(": ") + QString::fromUtf8(path);
            if (!files.isEmpty())
                out << QStringLiteral("message: ") + subject << files;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        QVERIFY(m_repo.write("a.txt", "a\n"));
        QVERIFY(m_repo.write("src/b.txt", "b\n"));
        QVERIFY(m_repo.write("src/c.txt", "c\n"));
        QVERIFY(m_repo.commitAll("base"));
        m_base = QString::fromLatin1(m_repo.git({"rev-parse", "HEAD"}).trimmed());
        QVERIFY(m_repo.write("a.txt", "a\nfirst\n"));
        QVERIFY(m_repo.write("src/b.txt", "b\nfirst\n"));
        QVERIFY(m_repo.commitAll("first"));
        QVERIFY(m_repo.write("src/c.txt", "c\nsecond\n"));
        QVERIFY(m_repo.write("a.txt", "a\nfirst\nsecond\n"));
        QVERIFY(m_repo.commitAll("second"));
    }

    void steps_data()
    {
        QTest::addColumn<FindPlace>("current");
        QTest::addColumn<int>("dir");
        QTest::addColumn<FindPlace>("expected");
        const FindStop f0{0, -1}, m0{-1, 0}, f2{2, -1};
        // In order: f0 (1 match), m0 (2), f1 (none), f2 (3): six in all.
        QTest::newRow("from none, on") << FindPlace() << +1 << at(f0, 0, 1);
        QTest::newRow("from none, back") << FindPlace() << -1 << at(f2, 2, 6);
        QTest::newRow("file to message") << at(f0, 0, 1) << +1 << at(m0, 0, 2);
        QTest::newRow("within the message") << at(m0, 0, 2) << +1 << at(m0, 1, 3);
        QTest::newRow("over a stop without matches") << at(m0, 1, 3) << +1 << at(f2, 0, 4);
        QTest::newRow("back over it") << at(f2, 0, 4) << -1 << at(m0, 1, 3);
        QTest::newRow("message back to the file") << at(m0, 0, 2) << -1 << at(f0, 0, 1);
        QTest::newRow("round the end") << at(f2, 2, 6) << +1 << at(f0, 0, 1);
        QTest::newRow("round the start") << at(f0, 0, 1) << -1 << at(f2, 2, 6);
        QTest::newRow("from a stop no longer listed, on") << at({7, -1}, 0, 9) << +1 << at(f0, 0, 1);
        QTest::newRow("from a stop no longer listed, back") << at({7, -1}, 0, 9) << -1 << at(f2, 2, 6);
    }
    void steps()
    {
        QFETCH(FindPlace, current);
        QFETCH(int, dir);
        QFETCH(FindPlace, expected);
        const FindPlace got = findStep(kStops, countIn, current, dir);
        QCOMPARE(got.stop.file, expected.stop.file);
        QCOMPARE(got.stop.commit, expected.stop.commit);
        QCOMPARE(got.inStop, expected.inStop);
        QCOMPARE(got.place, expected.place);
    }

    void oneMatchAndNone()
    {
        const auto one = [](const FindStop& s) { return s.file == 1 ? std::int64_t(1) : 0; };
        const FindPlace only = findStep(kStops, one, FindPlace(), +1);
        QCOMPARE(only.place, std::int64_t(1));
        QCOMPARE(only.stop.file, 1);
        // Round either end to itself.
        QCOMPARE(findStep(kStops, one, only, +1).place, std::int64_t(1));
        QCOMPARE(findStep(kStops, one, only, -1).stop.file, 1);
        const auto none = [](const FindStop&) { return std::int64_t(0); };
        QCOMPARE(findStep(kStops, none, FindPlace(), +1).place, std::int64_t(0));
        QCOMPARE(findStep({}, countIn, FindPlace(), -1).place, std::int64_t(0));
    }

    void seriesWithCoverLetter()
    {
        const QByteArray mails = m_repo.git({"format-patch", "--stdout", "--cover-letter", m_base + "..HEAD"});
        const ScanOutcome outcome = test::scanBytes(mails);
        QCOMPARE(outcome.commits.size(), 3);
        QVERIFY(outcome.commits.first().coverLetter);
        PathTree tree;
        tree.build(&outcome);
        const QList<FindStop> stops = findStops(tree);
        // The cover letter's row comes first; it holds no file.
        const QStringList expected = QStringList{QStringLiteral("message: ") + cleanSubject(outcome.commits.first().subject)}
            + gitStops({"first", "second"});
        QCOMPARE(named(outcome, stops), expected);
        // The files come in the order of the file steps.
        QList<int> files;
        for (const FindStop& s : stops)
            if (s.file >= 0)
                files << s.file;
        QCOMPARE(files, tree.visibleFileIndices());

        // Filtered: only the commit with a kept file has its message.
        tree.setFilter(QStringLiteral("c.txt"));
        const QList<FindStop> kept = findStops(tree);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).file, -1);
        QCOMPARE(kept.at(0).commit, outcome.files.at(kept.at(1).file).commitIndex);
        QCOMPARE(outcome.files.at(kept.at(1).file).displayPath(), QStringLiteral("src/c.txt"));
    }

    void oneMailedCommit()
    {
        // One commit has no row of its own: its message stands before its
        // first file.
        const ScanOutcome outcome = test::scanBytes(m_repo.git({"format-patch", "--stdout", "-1", "HEAD"}));
        QCOMPARE(outcome.commits.size(), 1);
        PathTree tree;
        tree.build(&outcome);
        const QList<FindStop> stops = findStops(tree);
        QCOMPARE(stops.size(), 3);
        QCOMPARE(stops.first().commit, 0);
        QCOMPARE(stops.first().file, -1);
        QList<int> files{stops.at(1).file, stops.at(2).file};
        QCOMPARE(files, tree.visibleFileIndices());
        tree.setFilter(QStringLiteral("nothing like it"));
        QVERIFY(findStops(tree).isEmpty());
    }

    void plainDiff()
    {
        const ScanOutcome outcome = test::scanBytes(m_repo.git({"diff", m_base, "HEAD"}));
        QVERIFY(outcome.commits.isEmpty());
        PathTree tree;
        tree.build(&outcome);
        QStringList expected;
        for (const QByteArray& path : m_repo.git({"diff", "--name-only", m_base, "HEAD"}).trimmed().split('\n'))
            expected << QStringLiteral(": ") + QString::fromUtf8(path);
        QCOMPARE(named(outcome, findStops(tree)), expected);
        PathTree none;
        none.build(nullptr);
        QVERIFY(findStops(none).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFindOrder)
#include "test_findorder.moc"
