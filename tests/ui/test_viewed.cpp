// Viewed marks in the viewer: V marks the shown file from the diff list or
// the tree (whose type-to-find never sees it), Shift+V goes to the next file
// not viewed, the tree dims a viewed row and checks it, the stats bar counts
// the viewed files, and the marks come back when the patch is opened again,
// also after a toggle made just before the viewer went.

#include "fixtures.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "filetree/filetree.h"
#include "filetree/filetreemodel.h"
#include "header/statsbar.h"
#include "document/pathtree.h"
#include "marks/storefile.h"
#include "theme/theme.h"
#include "viewer/quillmere.h"
#include "viewer/viewedflow.h"

#include <QImage>
#include <QSignalSpy>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;
using patch::test::numberedLines;

namespace {

// Three changed files; the last one's name starts with the letter V, which
// the tree's type-to-find would jump to.
QString makePatch(GitRepo& repo)
{
    for (const char* name : {"a.txt", "b.txt", "v.txt"})
        repo.write(name, numberedLines(10, name));
    repo.commitAll("base");
    for (const char* name : {"a.txt", "b.txt", "v.txt"}) {
        QByteArray text = numberedLines(10, name);
        repo.write(name, text.replace(QByteArray(name) + " 4\n", "changed\n"));
    }
    repo.commitAll("change");
    return repo.writeScratch("three.patch", repo.git({"diff", "HEAD~1"}));
}

// Pixels of `image` within a small distance of `colour`.
int pixelsNear(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                     + std::abs(c.blue() - colour.blue())
                 <= 24;
        }
    return n;
}

}  // namespace

class TestViewed : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        m_patch = makePatch(m_repo);
    }
    void init()
    {
        // A fresh store for each case, where the settings go.
        useTemporarySettings({});
        open();
        m_storePath = ViewedFlow::storePath();
        QVERIFY(!m_storePath.isEmpty());
        QVERIFY(!QFileInfo::exists(m_storePath));
    }
    void cleanup() { m_h.reset(); }

    void toggleInTheListAndTheTree();
    void nextUnviewedGoesRoundAndSaysWhenNoneIsLeft();
    void marksComeBackWhenThePatchOpensAgain();
    void toggleJustBeforeTheViewerGoesIsKept();
    void viewedRowIsDimmedWithACheck();
    void loadedAgainKeepsTheMarksOfUnchangedFiles();
    void toggleTheStoreRefusedGoesWithTheNextWrite();

private:
    Quillmere* v() const { return m_h->viewer(); }
    ViewedFlow* marks() const { return v()->viewedMarks(); }
    QTreeView* treeView() const { return v()->findChild<QTreeView*>(); }
    QString viewedText() const { return v()->findChild<StatsBar*>()->viewedText(); }
    void open(const QString& patch = QString())
    {
        m_h = std::make_unique<ViewerHarness>(patch.isEmpty() ? m_patch : patch);
        QVERIFY(m_h->load());
        QVERIFY(m_h->waitForRows());
        QVERIFY(waitUntil([this] { return !marks()->isReading(); }));
        m_list = v()->findChild<DiffListView*>();
        m_list->setFocus();
    }
    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QVERIFY(m_h->pressKey(w, k, m)); }
    // Waits until every toggle made is in the store.
    void waitForWrites() { QVERIFY(waitUntil([this] { return !marks()->isWriting(); })); }
    // The files the store says are viewed, read as the next viewer would.
    std::vector<char> stored() const
    {
        return readViewedMarks(m_storePath, viewedPatchKey(m_patch), *v()->outcome(), 0).viewed;
    }
    bool rowViewed(int file) const
    {
        auto* model = static_cast<FileTreeModel*>(treeView()->model());
        return model->indexForFile(file).data(FileTreeModel::ViewedRole).toBool();
    }

    GitRepo m_repo;
    QString m_patch;
    QString m_storePath;
    std::unique_ptr<ViewerHarness> m_h;
    DiffListView* m_list = nullptr;
};

void TestViewed::toggleInTheListAndTheTree()
{
    QCOMPARE(v()->currentFile(), 0);
    QCOMPARE(viewedText(), QString());
    key(m_list, Qt::Key_V);
    QVERIFY(marks()->isViewed(0));
    QVERIFY(rowViewed(0));
    QVERIFY(!rowViewed(1));
    QCOMPARE(viewedText(), QStringLiteral("1 / 3 viewed"));
    waitForWrites();
    QCOMPARE(stored(), (std::vector<char>{1, 0, 0}));

    // In the tree: V unmarks, and the tree's type-to-find does not jump to
    // v.txt.
    treeView()->setFocus();
    key(treeView(), Qt::Key_V);
    QCOMPARE(v()->currentFile(), 0);
    QCOMPARE(treeView()->currentIndex().data(FileTreeModel::FileIndexRole).toInt(), 0);
    QVERIFY(!marks()->isViewed(0));
    QVERIFY(!rowViewed(0));
    QCOMPARE(viewedText(), QString());
    waitForWrites();
    QCOMPARE(stored(), (std::vector<char>{0, 0, 0}));
}

void TestViewed::nextUnviewedGoesRoundAndSaysWhenNoneIsLeft()
{
    key(m_list, Qt::Key_V);  // a.txt viewed
    key(m_list, Qt::Key_V, Qt::ShiftModifier);
    QCOMPARE(v()->currentFile(), 1);
    key(m_list, Qt::Key_BracketRight);  // v.txt
    QCOMPARE(v()->currentFile(), 2);
    key(m_list, Qt::Key_V, Qt::ShiftModifier);  // round past a.txt, viewed, to b.txt
    QCOMPARE(v()->currentFile(), 1);
    key(m_list, Qt::Key_V);
    QCOMPARE(viewedText(), QStringLiteral("2 / 3 viewed"));
    m_h->clearCommands();
    treeView()->setFocus();
    key(treeView(), Qt::Key_V, Qt::ShiftModifier);  // from the tree too
    QCOMPARE(v()->currentFile(), 2);
    key(treeView(), Qt::Key_V, Qt::ShiftModifier);  // the only one left is the shown one
    QCOMPARE(v()->currentFile(), 2);
    QCOMPARE(m_h->messages(), QStringList{QStringLiteral("No other file left to view")});
    key(treeView(), Qt::Key_V);
    QCOMPARE(viewedText(), QStringLiteral("3 / 3 viewed"));
    key(treeView(), Qt::Key_V, Qt::ShiftModifier);
    QCOMPARE(v()->currentFile(), 2);
    QCOMPARE(m_h->messages().last(), QStringLiteral("Every file is viewed"));
}

void TestViewed::marksComeBackWhenThePatchOpensAgain()
{
    key(m_list, Qt::Key_V);
    key(m_list, Qt::Key_BracketRight);
    key(m_list, Qt::Key_BracketRight);
    key(m_list, Qt::Key_V);
    waitForWrites();
    m_h.reset();
    open();
    QCOMPARE(marks()->viewed(), (std::vector<char>{1, 0, 1}));
    QVERIFY(rowViewed(0));
    QVERIFY(rowViewed(2));
    QCOMPARE(viewedText(), QStringLiteral("2 / 3 viewed"));
}

void TestViewed::toggleJustBeforeTheViewerGoesIsKept()
{
    key(m_list, Qt::Key_V);                    // its write starts
    key(m_list, Qt::Key_BracketRight);
    key(m_list, Qt::Key_V);                    // waits for the first write, or starts its own
    m_h->destroyViewer();
    m_h.reset();
    // The writes end after the viewer went: the store has both marks once
    // they are done.
    const ScanOutcome scan = test::scanFile(m_patch);
    QVERIFY(waitUntil([&] {
        return readViewedMarks(m_storePath, viewedPatchKey(m_patch), scan, 0).viewed == std::vector<char>{1, 1, 0};
    }));
    open();
    QCOMPARE(marks()->viewed(), (std::vector<char>{1, 1, 0}));
}

void TestViewed::viewedRowIsDimmedWithACheck()
{
    m_h->window()->show();
    const QRect row = treeView()->visualRect(static_cast<FileTreeModel*>(treeView()->model())->indexForFile(1));
    QVERIFY(row.isValid());
    auto rowImage = [&] {
        treeView()->viewport()->repaint();
        return treeView()->viewport()->grab(row).toImage();
    };
    const QImage before = rowImage();
    marks()->toggle(1);
    const QImage after = rowImage();
    const QColor text = ui::text(false);
    const QColor muted = ui::mutedText(false);
    // The name leaves the text colour for the muted one...
    QVERIFY(pixelsNear(before, text) > 0);
    QCOMPARE(pixelsNear(after, text), 0);
    // ...and the check stands in columns that were empty, in the muted
    // colour.
    const QRgb ground = before.pixel(0, 0);
    int checkColumns = 0;
    for (int x = 0; x < after.width(); ++x) {
        bool empty = true;
        for (int y = 0; y < before.height() && empty; ++y)
            empty = before.pixel(x, y) == ground;
        checkColumns += empty && pixelsNear(after.copy(x, 0, 1, after.height()), muted) > 0;
    }
    QVERIFY2(checkColumns >= 2, qPrintable(QString::number(checkColumns)));
    marks()->toggle(1);
    QCOMPARE(rowImage(), before);
}

// The patch written again with one file's change another (what a viewer
// that follows the file loads): the marks shown carry over to the files
// that kept theirs, before and after the store's arrive, a toggle made
// just before included; the changed file's mark goes.
void TestViewed::loadedAgainKeepsTheMarksOfUnchangedFiles()
{
    const QString patch = m_repo.writeScratch("again.patch", test::readFile(m_patch));
    m_h.reset();
    open(patch);
    key(m_list, Qt::Key_BracketRight);
    key(m_list, Qt::Key_BracketRight);
    key(m_list, Qt::Key_V);  // v.txt
    waitForWrites();

    QByteArray vText = numberedLines(10, "v.txt");
    QVERIFY(m_repo.write("v.txt", vText.replace("v.txt 4\n", "changed otherwise\n")));
    QVERIFY(m_repo.commitAll("another change"));
    QVERIFY(test::writeFile(patch, m_repo.git({"diff", "HEAD~2"})));
    auto again = std::make_shared<ScanOutcome>(test::scanFile(patch));
    QCOMPARE(again->files.size(), 3);
    QCOMPARE(again->files.at(0).contentDigest, v()->outcome()->files.at(0).contentDigest);
    QVERIFY(again->files.at(2).contentDigest != v()->outcome()->files.at(2).contentDigest);
    PathTree tree;
    tree.build(again.get());

    marks()->toggle(0);  // a.txt, its write under way or still to come
    QSignalSpy read(marks(), &ViewedFlow::marksRead);
    marks()->load(patch, again, tree);
    QCOMPARE(marks()->viewed(), (std::vector<char>{1, 0, 0}));
    QVERIFY(read.wait(20000) || read.count() == 1);
    QCOMPARE(marks()->viewed(), (std::vector<char>{1, 0, 0}));
    QCOMPARE(viewedText(), QStringLiteral("1 / 3 viewed"));
    waitForWrites();
    QCOMPARE(readViewedMarks(m_storePath, viewedPatchKey(patch), *again, 0).viewed, (std::vector<char>{1, 0, 0}));
    m_repo.git({"reset", "--hard", "HEAD~1"});
}

// A folder stands where the store goes: the toggle shows, its write fails,
// and it is written with the next toggle once the store can be made.
void TestViewed::toggleTheStoreRefusedGoesWithTheNextWrite()
{
    QVERIFY(QDir().mkpath(m_storePath));
    QSignalSpy written(marks(), &ViewedFlow::written);
    key(m_list, Qt::Key_V);
    QVERIFY(waitUntil([&] { return written.count() == 1; }));
    QCOMPARE(written.at(0).at(0).toBool(), false);
    QVERIFY(marks()->isViewed(0));
    QCOMPARE(viewedText(), QStringLiteral("1 / 3 viewed"));
    QVERIFY(QDir(m_storePath).removeRecursively());
    key(m_list, Qt::Key_BracketRight);
    key(m_list, Qt::Key_V);
    QVERIFY(waitUntil([&] { return written.count() == 2; }));
    QCOMPARE(written.at(1).at(0).toBool(), true);
    QCOMPARE(stored(), (std::vector<char>{1, 1, 0}));
}

QTEST_MAIN(TestViewed)
#include "test_viewed.moc"
