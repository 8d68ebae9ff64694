// Commit logs without mail headers in the viewer: `git log -p`, `hg export`
// and `brz log -p`, written at test time, are grouped by commit in the file
// tree as a mailed series is, and selecting a file shows its commit's
// subject, author and hash in the commit card.

#include "cardlabels.h"
#include "fixtures.h"
#include "toolrepo.h"
#include "viewerharness.h"

#include "filetree/filetreemodel.h"
#include "header/commitcard.h"
#include "viewer/quillmere.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace patch;
using patch::test::numberedLines;
using patch::test::ToolRepo;
using patch::test::GitRepo;

// What the tree and the card show of one commit.
struct Shown {
    QString subject;
    QString author;
    QString sha;  // the whole hash; empty where the log has none
};

Q_DECLARE_METATYPE(Shown)

namespace {



}  // namespace

class TestLogCommits : public QObject {
    Q_OBJECT
private slots:
    void treeAndCard_data();
    void treeAndCard();
};

void TestLogCommits::treeAndCard_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<Shown>>("shown");  // newest first, as the logs write them

    static GitRepo git;
    QVERIFY(git.isValid());
    QVERIFY(git.write("a.txt", numberedLines(4, "a")));
    QVERIFY(git.write("b.txt", numberedLines(3, "b")));
    git.commitAll("Add a and b");
    QVERIFY(git.write("a.txt", numberedLines(5, "a")));
    git.commitAll("Grow a");
    const QList<QByteArray> shas = git.git({"log", "--format=%H"}).trimmed().split('\n');
    QCOMPARE(shas.size(), 2);
    const QString author = QStringLiteral("A U Thor <author@example.com>");
    QTest::newRow("git log -p") << git.writeScratch("log.patch", git.git({"log", "-p"}))
                                << QList<Shown>{{"Grow a", author, QString::fromLatin1(shas[0])},
                                                {"Add a and b", author, QString::fromLatin1(shas[1])}};

    static ToolRepo hg(ToolRepo::Tool::Mercurial);
    QVERIFY2(hg.isValid(), "Mercurial is not installed; run scripts/install-deps");
    QVERIFY(hg.write("a.txt", numberedLines(4, "a")));
    QVERIFY(hg.write("b.txt", numberedLines(3, "b")));
    hg.run({"commit", "-A", "-q", "-m", "Add a and b"});
    QVERIFY(hg.write("a.txt", numberedLines(5, "a")));
    hg.run({"commit", "-m", "Grow a"});
    const QList<QByteArray> nodes = hg.run({"log", "-r", "1:0", "-T", "{node}\\n"}).trimmed().split('\n');
    QCOMPARE(nodes.size(), 2);
    // hg export writes the oldest first.
    QVERIFY(patch::test::writeFile(hg.scratch("export.patch"), hg.run({"export", "-r", "0:1"})));
    const QString hgUser = ToolRepo::identity(ToolRepo::Tool::Mercurial);
    QTest::newRow("hg export") << hg.scratch("export.patch")
                               << QList<Shown>{{"Add a and b", hgUser, QString::fromLatin1(nodes[1])},
                                               {"Grow a", hgUser, QString::fromLatin1(nodes[0])}};

    static ToolRepo brz(ToolRepo::Tool::Breezy);
    QVERIFY2(brz.isValid(), "Breezy is not installed; run scripts/install-deps");
    QVERIFY(brz.write("a.txt", numberedLines(4, "a")));
    QVERIFY(brz.write("b.txt", numberedLines(3, "b")));
    brz.run({"add", "-q"});
    brz.run({"commit", "-q", "-m", "Add a and b"});
    QVERIFY(brz.write("a.txt", numberedLines(5, "a")));
    brz.run({"commit", "-q", "-m", "Grow a"});
    QVERIFY(patch::test::writeFile(brz.scratch("log.patch"), brz.run({"log", "-p"})));
    const QString brzUser = ToolRepo::identity(ToolRepo::Tool::Breezy);
    QTest::newRow("brz log -p") << brz.scratch("log.patch")
                                << QList<Shown>{{"Grow a", brzUser, QString()}, {"Add a and b", brzUser, QString()}};
}

void TestLogCommits::treeAndCard()
{
    QFETCH(QString, path);
    QFETCH(QList<Shown>, shown);
    ViewerHarness h(path);
    QVERIFY(h.load());
    QCOMPARE(h.loadState(), int(Loaded));
    Quillmere* v = h.viewer();
    QCOMPARE(v->outcome()->commits.size(), shown.size());

    // One row per commit at the top of the tree, named by its subject, with
    // that commit's files under it.
    auto* view = v->findChild<QTreeView*>();
    QVERIFY(view);
    const QAbstractItemModel* model = view->model();
    QCOMPARE(model->rowCount(), shown.size());
    for (int c = 0; c < shown.size(); ++c) {
        const QModelIndex row = model->index(c, 0);
        QCOMPARE(row.data(ui::FileTreeModel::NameRole).toString(), shown[c].subject);
        QVERIFY(model->rowCount(row) > 0);
    }

    auto* card = v->findChild<ui::CommitCard*>();
    QVERIFY(card);
    for (int c = 0; c < shown.size(); ++c) {
        const int file = v->outcome()->commits[c].fileIndices.value(0, -1);
        QVERIFY(file >= 0);
        v->selectFile(file);
        QVERIFY(!card->isHidden());
        QCOMPARE(card->findChild<QPushButton*>()->text(), QStringLiteral("\u25BE  ") + shown[c].subject);
        const QList<QLabel*> labels = cardDetailLabels(*card);
        QCOMPARE(labels.size(), 4);
        QCOMPARE(labels[0]->text(), QStringLiteral("Author  ") + shown[c].author);
        QVERIFY(!labels[1]->text().isEmpty());
        QCOMPARE(labels[2]->text(), shown[c].sha.isEmpty() ? QString() : QStringLiteral("SHA  ") + shown[c].sha.left(8));
    }
}

QTEST_MAIN(TestLogCommits)
#include "test_logcommits.moc"
