// The diff list's context menu: its entries, their state, and the fold
// actions with their notices.

#include "fixtures.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "diffview/diffrowmodel.h"
#include "settings/settings.h"
#include "viewer/quillmere.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;

namespace {

struct MenuEntry {
    QString text;
    bool enabled = false;
    QString toolTip;
};

// Opens the menu at `pos`, records its entries, then chooses `choose` (or
// dismisses it when empty).
QList<MenuEntry> openMenu(DiffListView* list, const QPoint& pos, const QString& choose = {})
{
    QList<MenuEntry> entries;
    QTimer::singleShot(50, [&entries, choose] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* pick = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            entries.append({a->text(), a->isEnabled(), a->toolTip() == a->text() ? QString() : a->toolTip()});
            if (a->text() == choose)
                pick = a;
        }
        if (pick) {
            menu->setActiveAction(pick);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    emit list->customContextMenuRequested(pos);
    return entries;
}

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

    void init() { useTemporarySettings({}); }

    void entriesWithoutSelection()
    {
        ViewerHarness h(m_short);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* list = h.viewer()->findChild<DiffListView*>();
        list->setCurrentIndex(list->model()->index(1, 0));
        list->selectionModel()->clearSelection();
        const QList<MenuEntry> entries = openMenu(list, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(texts(entries), (QStringList{"Copy file path", "Copy with diff prefixes", "Copy hunk",
                                              "Expand all context", "Collapse context", "Collapse this hunk"}));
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
        const int folded = model->rowCount();
        h.clearCommands();
        openMenu(list, QPoint(5, 5), "Expand all context");
        QVERIFY(!model->hasFolds());
        QVERIFY(model->rowCount() > folded);
        QVERIFY(h.messages().isEmpty());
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
        h.clearCommands();
        openMenu(list, list->visualRect(model->index(1, 0)).center(), "Collapse this hunk");
        QCOMPARE(model->rowCount(), folded);
        openMenu(list, list->visualRect(model->index(1, 0)).center(), "Collapse this hunk");
        QCOMPARE(h.messages(), QStringList{"No context to collapse in this hunk"});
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
        Settings::instance().setTrimContext(false);
        ViewerHarness h(m_long);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* list = h.viewer()->findChild<DiffListView*>();
        const int rows = list->model()->rowCount();
        openMenu(list, QPoint(5, 5), "Collapse context");
        QCOMPARE(h.messages(), QStringList{"Enable Trim context to fold long context"});
        QCOMPARE(list->model()->rowCount(), rows);
    }

    void noRows()
    {
        // A binary file has no rows: "Collapse context" is disabled.
        GitRepo repo;
        repo.write("x.bin", QByteArray("\0\1\2", 3));
        repo.commitAll("bin");
        const QString path = repo.writeScratch("bin.patch", repo.git({"format-patch", "--stdout", "--root", "HEAD"}));
        ViewerHarness h(path);
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* list = h.viewer()->findChild<DiffListView*>();
        const QList<MenuEntry> entries = openMenu(list, QPoint(5, 5));
        QCOMPARE(entries.size(), 5);
        QVERIFY(!entries.at(4).enabled);
        QCOMPARE(entries.at(4).toolTip, QStringLiteral("No diff rows in this file"));
    }
};

QTEST_MAIN(TestMenus)
#include "test_menus.moc"
