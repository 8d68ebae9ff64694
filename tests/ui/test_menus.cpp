// The diff list's context menu: its entries, their state, and the fold
// actions with their notices.

#include "fixtures.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "diffview/diffrowmodel.h"
#include "materialize/filerows.h"
#include "settings/settings.h"
#include "viewer/quillmere.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;

namespace {

// One entry as the tests compare it; an empty `toolTip` means the action has none of its own.
struct MenuEntry {
    QString text;
    bool enabled = false;
    QString toolTip;
};

// Opens the menu at `pos`, records its entries, then chooses `choose` (or
// dismisses it when empty).
QList<MenuEntry> openMenu(DiffListView* list, const QPoint& pos, const QString& choose = {})
{
    // Filled through a reference by the timer below, so it holds entries on return only because
    // the menu's own event loop lets the timer fire before the emit comes back.
    QList<MenuEntry> entries;
    // Armed before the signal is emitted: once the menu is up, the calling code waits inside it,
    // and only a timer can still reach the popup.
    QTimer::singleShot(50, [&entries, choose] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stays null when `choose` is empty or names no entry; the menu is then closed instead.
        // Separators are skipped, so the positions the tests use count real entries only.
        QAction* pick = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            // QAction::toolTip() falls back to the action's text when none was set, so a tool tip
            // equal to the text is recorded as empty.
            entries.append({a->text(), a->isEnabled(), a->toolTip() == a->text() ? QString() : a->toolTip()});
            if (a->text() == choose)
                pick = a;
        }
        if (pick) {
            // Return triggers the active action, so the entry is made active first and then chosen
            // by key, as a user would.
            menu->setActiveAction(pick);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    // Emitted directly, with no mouse event, so `pos` has to be in the viewport's coordinates, as
    // visualRect() gives them.
    emit list->customContextMenuRequested(pos);
    return entries;
}

// Keeps the menu's order and drops the state, so a test can compare the whole menu at once or look
// for a single entry.
QStringList texts(const QList<MenuEntry>& entries)
{
    QStringList out;
    for (const MenuEntry& e : entries)
        out << e.text;
    return out;
}

}  // namespace

class TestMenus : public QObject {
    Q_OBJECT
    GitRepo m_repo;
    QString m_long;   // one hunk with long context runs (folds)
    QString m_short;  // a hunk without folds

private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        const QByteArray text = test::numberedLines(40, "line");
        m_repo.write("long.txt", text);
        m_repo.write("short.txt", "a\nb\n");
        m_repo.commitAll("Initial");
        QByteArray changed = text;
        changed.replace("line 10\n", "line ten\n");
        changed.replace("line 30\n", "line thirty\n");
        m_repo.write("long.txt", changed);
        m_repo.commitAll("long");
        m_long = m_repo.writeScratch("long.patch", m_repo.git({"format-patch", "-U20", "--stdout", "HEAD~1"}));
        m_repo.write("short.txt", "a\nB\n");
        m_repo.commitAll("short");
        m_short = m_repo.writeScratch("short.patch", m_repo.git({"format-patch", "--stdout", "HEAD~1"}));
    }

    // Qt Test calls this before each test function; collapseWithTrimmingOff() changes the shared
    // Settings instance, so the settings are set up anew each time.
    void init() { useTemporarySettings({}); }

    void entriesWithoutSelection()
    {
        ViewerHarness h(m_short);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* list = h.viewer()->findChild<DiffListView*>();
        list->setCurrentIndex(list->model()->index(1, 0));
        // setCurrentIndex() selects the row as well. Clearing the selection leaves the row
        // current, which is the state where "Copy with diff prefixes" must be disabled.
        list->selectionModel()->clearSelection();
        const QList<MenuEntry> entries = openMenu(list, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(texts(entries), (QStringList{"Copy file path", "Copy with diff prefixes", "Copy hunk",
                                              "Expand all context", "Collapse context", "Collapse this hunk"}));
        // The positions follow the list just compared: 1 is "Copy with diff prefixes", 2 "Copy
        // hunk", 3 "Expand all context" and 4 "Collapse context".
        QVERIFY(!entries.at(1).enabled);
        QVERIFY(entries.at(2).enabled);
        QCOMPARE(entries.at(3).toolTip, QStringLiteral("No folded context in this file"));
        QVERIFY(entries.at(4).enabled);
        QVERIFY(entries.at(4).toolTip.isEmpty());
    }

    void belowTheLastRow()
    {
        ViewerHarness h(m_short);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* list = h.viewer()->findChild<DiffListView*>();
        // With no row under the pointer, the hunk entry depends on the current row: it is absent
        // while there is none and present once row 0 is current.
        list->setCurrentIndex(QModelIndex());
        const QPoint below(5, list->viewport()->height() - 2);
        QVERIFY(!list->indexAt(below).isValid());
        QVERIFY(!texts(openMenu(list, below)).contains("Collapse this hunk"));
        list->setCurrentIndex(list->model()->index(0, 0));
        QVERIFY(texts(openMenu(list, below)).contains("Collapse this hunk"));
    }

    void expandAllAndCollapse()
    {
        ViewerHarness h(m_long);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* list = h.viewer()->findChild<DiffListView*>();
        auto* model = static_cast<DiffRowModel*>(list->model());
        QVERIFY(model->hasFolds());
        // The row count as loaded, with the folds closed; each later collapse has to come back to
        // exactly this number.
        const int folded = model->rowCount();
        h.clearCommands();
        openMenu(list, QPoint(5, 5), "Expand all context");
        QVERIFY(!model->hasFolds());
        QVERIFY(model->rowCount() > folded);
        QVERIFY(h.messages().isEmpty());
        // The second time nothing is left to expand, so the action only gives its notice. The
        // messages were empty just before, so the comparison sees this one alone.
        openMenu(list, QPoint(5, 5), "Expand all context");
        QCOMPARE(h.messages(), QStringList{"No folded context in this file"});
        h.clearCommands();
        openMenu(list, QPoint(5, 5), "Collapse context");
        QCOMPARE(model->rowCount(), folded);
        QVERIFY(h.messages().isEmpty());
        openMenu(list, QPoint(5, 5), "Collapse context");
        QCOMPARE(h.messages(), QStringList{"No context to collapse"});
        // Collapsing the hunk of the row under the pointer.
        openMenu(list, QPoint(5, 5), "Expand all context");
        // Drops the earlier notice, so the last comparison holds only what collapsing the hunk
        // reports.
        h.clearCommands();
        openMenu(list, list->visualRect(model->index(1, 0)).center(), "Collapse this hunk");
        // The patch has a single hunk, so folding that hunk gives the same count as folding the
        // whole file.
        QCOMPARE(model->rowCount(), folded);
        openMenu(list, list->visualRect(model->index(1, 0)).center(), "Collapse this hunk");
        QCOMPARE(h.messages(), QStringList{"No context to collapse in this hunk"});
    }

    // Expanding all context and collapsing it again keep the current row,
    // and where it stands on screen.
    void foldActionsKeepTheCurrentRowInPlace()
    {
        GitRepo repo;
        const QByteArray text = test::numberedLines(300, "line");
        repo.write("many.txt", text);
        repo.commitAll("Initial");
        QByteArray changed = text;
        for (const int n : {30, 90, 150, 210, 270})
            changed.replace("line " + QByteArray::number(n) + "\n", "changed " + QByteArray::number(n) + "\n");
        repo.write("many.txt", changed);
        repo.commitAll("many");
        // The changes are 60 lines apart with 59 unchanged lines between them; 30 lines of context
        // from either side cover those, so all five changes share one hunk with long runs to fold.
        const QString patch = repo.writeScratch("many.patch", repo.git({"format-patch", "-U30", "--stdout", "HEAD~1"}));
        ViewerHarness h(patch, QSize(900, 360));
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* list = h.viewer()->findChild<DiffListView*>();
        auto* model = static_cast<DiffRowModel*>(list->model());
        QVERIFY(model->hasFolds());
        // The row of the added line "changed 150", a third down the list.
        const auto rowOf = [model](const QString& wanted) {
            // Row numbers shift as folds open and close, so the line is found anew by its text.
            // Rows that give no diff row are skipped, and -1 means the line is not shown.
            for (int r = 0; r < model->rowCount(); ++r) {
                const DisplayRow* shown = model->rowAt(r);
                const DiffRow* line = shown ? model->diffRow(shown->leftRow) : nullptr;
                if (line && line->kind == DiffRowKind::Added && line->text == wanted)
                    return r;
            }
            return -1;
        };
        const QString wanted = QStringLiteral("changed 150");
        const int start = rowOf(wanted);
        QVERIFY(start > 0);
        list->setCurrentIndex(model->index(start, 0));
        list->scrollTo(model->index(start, 0), QAbstractItemView::PositionAtTop);
        QScrollBar* bar = list->verticalScrollBar();
        // Scrolls back from the top position so that rows remain above the current one: a viewport
        // 300 high lowers the bar's value by 100.
        bar->setValue(bar->value() - list->viewport()->height() / 3);
        const int top = list->visualRect(list->currentIndex()).top();
        QVERIFY(top > 0);
        // Expanding comes twice, so it is also tried from folds that "Collapse context" made, not
        // just from those of the load.
        for (const char* action : {"Expand all context", "Collapse context", "Expand all context"}) {
            const int rowsBefore = model->rowCount();
            openMenu(list, QPoint(5, 5), QString::fromLatin1(action));
            // An action that changed no rows would pass the position checks below without proving
            // anything.
            QVERIFY2(model->rowCount() != rowsBefore, action);
            QVERIFY(list->currentIndex().isValid());
            QCOMPARE(list->currentIndex().row(), rowOf(wanted));
            // Compared with the position before the first action, not the previous one, so small
            // shifts cannot add up unnoticed.
            QCOMPARE(list->visualRect(list->currentIndex()).top(), top);
        }
    }

    void foldActionsOnAFileWithoutFolds()
    {
        // Short context runs are never folded: neither action changes a row.
        ViewerHarness h(m_short);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* list = h.viewer()->findChild<DiffListView*>();
        auto* model = static_cast<DiffRowModel*>(list->model());
        QVERIFY(!model->hasFolds());
        const int rows = model->rowCount();
        h.clearCommands();
        openMenu(list, QPoint(5, 5), "Expand all context");
        QCOMPARE(model->rowCount(), rows);
        QCOMPARE(h.messages(), QStringList{"No folded context in this file"});
        h.clearCommands();
        openMenu(list, QPoint(5, 5), "Collapse context");
        QCOMPARE(h.messages(), QStringList{"No context to collapse"});
        h.clearCommands();
        openMenu(list, list->visualRect(model->index(1, 0)).center(), "Collapse this hunk");
        QCOMPARE(h.messages(), QStringList{"No context to collapse in this hunk"});
    }

    void collapseWithTrimmingOff()
    {
        // Set before the viewer is made, so the patch is loaded with trimming already off.
        Settings::instance().setTrimContext(false);
        ViewerHarness h(m_long);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* list = h.viewer()->findChild<DiffListView*>();
        const int rows = list->model()->rowCount();
        openMenu(list, QPoint(5, 5), "Collapse context");
        // The notice names the setting to turn on, unlike "No context to collapse", which is given
        // while trimming is on.
        QCOMPARE(h.messages(), QStringList{"Enable Trim context to fold long context"});
        QCOMPARE(list->model()->rowCount(), rows);
    }

    void noRows()
    {
        // A binary file has no rows: "Collapse context" is disabled.
        GitRepo repo;
        // The length is passed because the data starts with a zero byte, where a plain C string
        // would end; such a byte also makes git treat the file as binary.
        repo.write("x.bin", QByteArray("\0\1\2", 3));
        repo.commitAll("bin");
        // The repository's only commit has no parent for `HEAD~1` to name, so `--root` is used to
        // include it.
        const QString path = repo.writeScratch("bin.patch", repo.git({"format-patch", "--stdout", "--root", "HEAD"}));
        ViewerHarness h(path);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* list = h.viewer()->findChild<DiffListView*>();
        const QList<MenuEntry> entries = openMenu(list, QPoint(5, 5));
        // Five entries, not six: without rows there is no hunk to offer "Collapse this hunk" for,
        // and "Collapse context" is the last one at position 4.
        QCOMPARE(entries.size(), 5);
        QVERIFY(!entries.at(4).enabled);
        QCOMPARE(entries.at(4).toolTip, QStringLiteral("No diff rows in this file"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMenus)
#include "test_menus.moc"
