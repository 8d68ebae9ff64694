// The file tree's context menu: its entries, the signals its choices send,
// and a menu that outlives the rows or the pane it was opened on.

#include "filetree/filetree.h"
#include "settings/settings.h"
#include "treefixtures.h"
#include "treepane.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

using namespace patch;
using namespace patch::ui;
using patch::test::outcomeOf;
using patch::test::Pane;

namespace {

// Runs `act` on the menu once it is open (or with null when none opened),
// while `open` waits inside the menu's own event loop.
void withMenu(const std::function<void()>& open, const std::function<void(QMenu*)>& act)
{
    // This flag shows that the callback ran, even when no menu opened and `act` was handed null.
    bool ran = false;
    // The timer must be armed before open(): a menu that opens holds the call in its nested event
    // loop, and only an already pending timer can reach it there.
    QTimer::singleShot(50, [&] {
        ran = true;
        act(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    });
    open();
    // With no menu, open() returns at once while the timer is still pending, so the event loop is
    // spun here until it fires. Waiting also keeps `ran`, `act` and the lambda's other references
    // alive until they have been used.
    QTRY_VERIFY(ran);
}

// Picks an entry by its exact visible text and triggers it from the keyboard, so the choice passes
// through the menu's own key handling and ends its event loop as a user's choice would.
void choose(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text) {
            // Return triggers the active action, so the entry has to be made active before the key
            // is sent.
            menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no action %1").arg(text)));
}

}  // namespace

// Qt Test runs initTestCase() first and then the private slots as tests, feeding each from the
// `_data` slot of the same name where there is one. The tests emit the view's context menu signal
// themselves, act on the open menu through withMenu(), and judge the result by the signals the
// pane sent.
class TestFileTreeMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void menu_data();
    void menu();
    void menuOnlyOnFileRows();
    void menuSurvivesChanges_data();
    void menuSurvivesChanges();
    void menuSurvivesDeletedPane();

private:
    // A member rather than a local, because the settings directory must exist for as long as the
    // tests run; it is removed with the test object.
    QTemporaryDir m_settingsDir;
};

void TestFileTreeMenu::initTestCase()
{
    // Key bindings come from a settings file of our own, never the user's.
    QVERIFY(m_settingsDir.isValid());
    Settings::reinitializeForTesting({m_settingsDir.path(), m_settingsDir.filePath("user")});
}

void TestFileTreeMenu::menu_data()
{
    QTest::addColumn<QString>("choice");  // empty: dismissed
    // `paths` and `sections` are how many times each copy signal must fire. A choice has to fire
    // its own signal once and leave the other silent.
    QTest::addColumn<int>("paths");
    QTest::addColumn<int>("sections");
    QTest::newRow("copy path") << QStringLiteral("Copy path") << 1 << 0;
    QTest::newRow("copy file section") << QStringLiteral("Copy file section") << 0 << 1;
    QTest::newRow("dismissed") << QString() << 0 << 0;
}

void TestFileTreeMenu::menu()
{
    QFETCH(QString, choice);
    QFETCH(int, paths);
    QFETCH(int, sections);
    Pane pane;
    pane.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane.widget));
    // The spies are attached before the menu opens, since the choice is made while withMenu() is
    // still running.
    QSignalSpy pathSpy(&pane.widget, &FileTree::copyPathRequested);
    QSignalSpy sectionSpy(&pane.widget, &FileTree::copySectionRequested);
    QStringList entries;
    withMenu([&] { emit pane.view->customContextMenuRequested(pane.centreOf(pane.fileIndex(3))); },
             [&](QMenu* menu) {
                 // A failed check in here leaves only the lambda. `entries` then stays empty, so
                 // the comparison after the menu fails as well.
                 QVERIFY(menu);
                 for (const QAction* a : menu->actions())
                     entries.append(a->text());
                 if (choice.isEmpty())
                     QTest::keyClick(menu, Qt::Key_Escape);
                 else
                     choose(menu, choice);
             });
    QCOMPARE(entries, (QStringList{"Copy path", "Copy file section"}));
    QCOMPARE(pathSpy.count(), paths);
    QCOMPARE(sectionSpy.count(), sections);
    // Whichever signal fired must carry the index of the file whose row was clicked as its first
    // argument. The spy that stayed empty is skipped, as it has no first emission to read.
    for (const QSignalSpy* spy : {&pathSpy, &sectionSpy}) {
        if (!spy->isEmpty())
            QCOMPARE(spy->at(0).at(0).toInt(), 3);
    }
}

void TestFileTreeMenu::menuOnlyOnFileRows()
{
    Pane pane;
    pane.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane.widget));
    // Starts as true so that only the callback, having seen no popup, can make the check below
    // pass.
    bool opened = true;
    withMenu([&] { emit pane.view->customContextMenuRequested(pane.centreOf(pane.view->model()->index(1, 0))); },
             [&](QMenu* menu) {
                 // Null is the expected case. A menu that does open is closed again, as open()
                 // would otherwise stay in its event loop.
                 opened = menu != nullptr;
                 if (menu)
                     menu->close();
             });
    QVERIFY(!opened);
    // Below the last row there is no row at all.
    withMenu([&] { emit pane.view->customContextMenuRequested(QPoint(5, 390)); },
             [&](QMenu* menu) {
                 opened = menu != nullptr;
                 if (menu)
                     menu->close();
             });
    QVERIFY(!opened);
}

void TestFileTreeMenu::menuSurvivesChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("new patch") << QStringLiteral("source");
    QTest::newRow("file filtered out") << QStringLiteral("filter");
}

void TestFileTreeMenu::menuSurvivesChanges()
{
    // While the menu is open the viewer may load another patch or filter
    // the file away: the menu then acts on nothing.
    QFETCH(QString, change);
    Pane pane;
    pane.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane.widget));
    // The replacement has four files, so index 3 exists there too. A menu that merely remembered
    // the number would still find a file, and the signal count below would show it.
    ScanOutcome other = outcomeOf({"1", "2", "3", "4"});
    PathTree otherTree;
    otherTree.build(&other);
    QSignalSpy pathSpy(&pane.widget, &FileTree::copyPathRequested);
    withMenu([&] { emit pane.view->customContextMenuRequested(pane.centreOf(pane.fileIndex(3))); },
             [&](QMenu* menu) {
                 QVERIFY(menu);
                 if (change == "source")
                     pane.widget.setSource(&other, &otherTree);
                 else
                     pane.widget.setFilter(QStringLiteral("src"));
                 choose(menu, QStringLiteral("Copy path"));
             });
    QCOMPARE(pathSpy.count(), 0);
}

void TestFileTreeMenu::menuSurvivesDeletedPane()
{
    // Held by pointer so that the pane can be destroyed from inside the menu's event loop, before
    // the signal emitted on its view has returned.
    auto pane = std::make_unique<Pane>();
    pane->widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane->widget));
    bool deleted = false;
    withMenu([&] { emit pane->view->customContextMenuRequested(pane->centreOf(pane->fileIndex(0))); },
             [&](QMenu* menu) {
                 QVERIFY(menu);
                 pane.reset();
                 deleted = true;
             });
    // Set only after the reset, so this also proves that a menu had opened and the callback got
    // past its check.
    QVERIFY(deleted);
    QVERIFY(!QApplication::activePopupWidget());
}

// Widgets and popups need a full QApplication, which this macro creates.
QTEST_MAIN(TestFileTreeMenu)
#include "test_filetreemenu.moc"
