// A series mailed with a cover letter, as git format-patch writes it: the
// letter is the tree's first row with its card, and no commit of the series.

#include "support/fixtures.h"
#include "viewerharness.h"

#include "contract/viewcommand.h"
#include "header/commitcard.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTreeView>

using namespace patch::test;

// Builds three commits, has git mail the last two with a cover letter, and loads the result into a
// viewer. The test then follows the letter through the tree, the info list and the commit card,
// moving the tree's current row to change what the card shows. initTestCase must succeed first, as
// it writes the series file that the test opens.
class TestCoverLetter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstRowAndCard();

private:
    GitRepo m_repo;
    QString m_series;
};

void TestCoverLetter::initTestCase()
{
    useTemporarySettings(QByteArray());
    QVERIFY(m_repo.isValid());
    QVERIFY(m_repo.write("a.txt", "a\n"));
    QVERIFY(m_repo.commitAll("base"));
    QVERIFY(m_repo.write("a.txt", "a\nb\n"));
    QVERIFY(m_repo.commitAll("Grow a"));
    QVERIFY(m_repo.write("b.txt", "b\n"));
    QVERIFY(m_repo.commitAll("Add b"));
    bool ok = false;
    // -2 leaves the "base" commit out, so the output holds three mails: the letter, "Grow a" and
    // "Add b".
    const QByteArray mails = m_repo.git({"format-patch", "--stdout", "--cover-letter", "-2", "HEAD"}, &ok);
    QVERIFY(ok);
    // Git's placeholder subject is checked here because the tree and card texts expected later are
    // built from it.
    QVERIFY(mails.contains("Subject: [PATCH 0/2] *** SUBJECT HERE ***"));
    m_series = m_repo.scratch("series.patch");
    QVERIFY(writeFile(m_series, mails));
}

void TestCoverLetter::firstRowAndCard()
{
    ViewerHarness h(m_series);
    QVERIFY(h.load());
    QTreeView* tree = h.viewer()->findChild<QTreeView*>();
    QVERIFY(tree);
    QAbstractItemModel* model = tree->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Cover letter: *** SUBJECT HERE ***"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Grow a"));
    // The letter changes no files, so its row has no children.
    QCOMPARE(model->rowCount(model->index(0, 0)), 0);

    // Drops what loading sent, so that just the answer to requestInfo is read.
    h.clearCommands();
    h.viewer()->requestInfo();
    QStringList info;
    for (const SentCommand& c : h.commands) {
        if (c.type == InfoList) {
            for (const auto& [label, value] : c.data.value<ViewerInfoList>())
                info << label + QStringLiteral(": ") + value;
        }
    }
    // Two, though the tree has three rows: the letter is not counted as a commit.
    QVERIFY2(info.contains(QStringLiteral("Commits: 2")), qPrintable(info.join(QLatin1Char('\n'))));
    QVERIFY(info.contains(QStringLiteral("Commit: Grow a")));
    QVERIFY(info.contains(QStringLiteral("Files changed: 2")));

    auto* card = h.viewer()->findChild<patch::ui::CommitCard*>();
    QVERIFY(card);
    // Reads the button anew on each call, since the card's text changes with the current row.
    const auto subject = [&] { return card->findChild<QAbstractButton*>()->text(); };
    QVERIFY(subject().endsWith(QLatin1String("Grow a")));  // the first file's commit
    tree->setCurrentIndex(model->index(0, 0));
    QVERIFY(subject().endsWith(QLatin1String("*** SUBJECT HERE ***")));
    const QList<QLabel*> labels = card->findChildren<QLabel*>();
    // The checks below go by position, so the number of labels is fixed first.
    QCOMPARE(labels.size(), 4);
    QCOMPARE(labels[0]->text(), QStringLiteral("Author  C O Mitter <committer@example.com>"));  // git signs it
    QCOMPARE(labels[1]->text(), QStringLiteral("Date  2024-01-02 03:04"));
    QCOMPARE(labels[2]->text(), QString());  // no SHA of its own
    // The second sign is the Unicode minus U+2212, not a hyphen.
    QCOMPARE(labels[3]->text(), QStringLiteral("+0 \u22120"));
    // A commit's row shows no file and leaves the card to the files.
    tree->setCurrentIndex(model->index(2, 0));
    QVERIFY(subject().endsWith(QLatin1String("*** SUBJECT HERE ***")));
}

QTEST_MAIN(TestCoverLetter)
#include "test_coverletter.moc"
