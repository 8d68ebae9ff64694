// Keys from load on when the first file shown has no rows (binary, mode only,
// pure rename, "Only in"): the diff list is hidden, and the window shortcuts
// and the file and copy keys still work without a click.

#include "fixtures.h"
#include "jobends.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "viewer/filesession.h"
#include "viewer/quillmere.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <vector>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;

namespace {

// A series of two commits: the first makes a file without rows (`kind`), the
// second changes "second.txt".
QString makeSeries(GitRepo& repo, const QByteArray& kind)
{
    repo.write("second.txt", "one\ntwo\n");
    repo.write("moved-from.txt", "same\n");
    repo.write("script.sh", "echo hi\n");
    repo.commitAll("base");
    if (kind == "binary") {
        repo.write("blob.bin", QByteArray("\0\1\2\3", 4));
    } else if (kind == "mode") {
        QFile::setPermissions(repo.file("script.sh"), QFile::permissions(repo.file("script.sh")) | QFile::ExeOwner);
    } else if (kind == "rename") {
        repo.git({"mv", "moved-from.txt", "moved-to.txt"});
    }
    repo.commitAll("no rows");
    repo.write("second.txt", "one\n2\n");
    repo.commitAll("rows");
    return repo.writeScratch(QString::fromLatin1(kind) + ".patch",
                            repo.git({"format-patch", "-M", "--stdout", "HEAD~2"}));
}

// `diff -r` of two folders that hold one file each: two "Only in" entries.
QString makeOnlyIn(QTemporaryDir& dir)
{
    QDir(dir.path()).mkpath("old");
    QDir(dir.path()).mkpath("new");
    patch::test::writeFile(dir.filePath("old/a.txt"), "a\n");
    patch::test::writeFile(dir.filePath("new/b.txt"), "b\n");
    const auto r = patch::test::runProcess("diff", {"-r", "old", "new"}, dir.path());
    patch::test::writeFile(dir.filePath("only.diff"), r.out);
    return dir.filePath("only.diff");
}

// Presses a key where the host delivers it: to the focused widget.
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key, mods);
}

}  // namespace

class TestRowlessKeys : public QObject {
    Q_OBJECT
    std::vector<std::unique_ptr<GitRepo>> m_repos;  // one for each series
    QTemporaryDir m_dir;

    QString series(const QByteArray& kind)
    {
        m_repos.push_back(std::make_unique<GitRepo>());
        return m_repos.back()->isValid() ? makeSeries(*m_repos.back(), kind) : QString();
    }

private slots:
    void init() { useTemporarySettings({}); }

    void keysWorkFromLoad_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("secondPath");
        QTest::addColumn<bool>("compact");
        for (const QByteArray kind : {"binary", "mode", "rename"})
            QTest::newRow(kind.constData()) << series(kind) << QStringLiteral("second.txt") << false;
        QTest::newRow("only in") << makeOnlyIn(m_dir) << QStringLiteral("new/b.txt") << false;
        // Without the tree the pane takes the keys.
        QTest::newRow("binary, compact") << series("binary") << QStringLiteral("second.txt") << true;
    }
    void keysWorkFromLoad()
    {
        QFETCH(QString, patch);
        QFETCH(QString, secondPath);
        QFETCH(bool, compact);
        QVERIFY(!patch.isEmpty());
        ViewerHarness h(patch, compact ? QSize(600, 700) : QSize(1200, 800));
        h.viewer()->setMonoAdvanceForTesting(7.0);  // compact below 925 pixels
        QVERIFY(h.load());
        QCOMPARE(h.viewer()->isCompact(), compact);
        QCOMPARE(h.loadState(), int(Loaded));
        QVERIFY(h.waitForRows());
        QVERIFY(test::drainQueuedCalls());
        Quillmere* v = h.viewer();
        QCOMPARE(v->currentFile(), 0);
        QVERIFY(!v->session()->rowsFor(0) || v->session()->rowsFor(0)->rows.isEmpty());
        auto* list = v->findChild<DiffListView*>();
        QVERIFY(list->isHidden());

        // The focus is inside the viewer, on a widget that is shown.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY2(v->isAncestorOf(focus), focus->metaObject()->className());
        QVERIFY(focus->isVisible());

        h.clearCommands();
        press(Qt::Key_T, Qt::AltModifier);
        int switches = 0;
        for (const SentCommand& c : h.commands)
            switches += c.type == SwitchViewer;
        QCOMPARE(switches, 1);
        QCOMPARE(h.commands.first().data.toString(), QStringLiteral("Text"));

        press(Qt::Key_BracketRight);
        QVERIFY(h.waitForRows());
        QCOMPARE(v->currentFile(), 1);
        QGuiApplication::clipboard()->clear();
        press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), secondPath);
        press(Qt::Key_BracketLeft);
        QVERIFY(h.waitForRows());
        QCOMPARE(v->currentFile(), 0);
    }
};

QTEST_MAIN(TestRowlessKeys)
#include "test_rowlesskeys.moc"
