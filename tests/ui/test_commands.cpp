// Keyboard commands and navigation on a real patch: rows, hunks, files, the
// filter box keys, folds, hover and the texts that name the file.

#include "fixtures.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "viewer/commandkeys.h"
#include "viewer/filesession.h"
#include "viewer/quillmere.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSet>
#include <QShortcut>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;
using patch::test::numberedLines;

namespace {

// Three files: a.txt with three hunks, b/moved.txt renamed from old.txt with
// a change, gone.txt deleted.
QString makePatch(GitRepo& repo)
{
    repo.write("a.txt", numberedLines(60, "line"));
    repo.write("old.txt", numberedLines(8, "moved"));
    repo.write("gone.txt", "bye\n");
    repo.commitAll("Initial");
    QByteArray a = numberedLines(60, "line");
    a.replace("line 5\n", "line five\n");
    a.replace("line 30\n", "line thirty\n");
    a.replace("line 55\n", "line fifty-five\n");
    repo.write("a.txt", a);
    QFile::remove(repo.file("old.txt"));
    QByteArray m = numberedLines(8, "moved");
    m.replace("moved 8\n", "moved eight\n");
    repo.write("b/moved.txt", m);
    QFile::remove(repo.file("gone.txt"));
    repo.commitAll("Edit, move and delete");
    return repo.writeScratch("edit.patch", repo.git({"format-patch", "-M", "-U10", "--stdout", "HEAD~1"}));
}

QKeyEvent press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return QKeyEvent(QEvent::KeyPress, key, mods);
}

}  // namespace

class TestCommands : public QObject {
    Q_OBJECT
    GitRepo m_repo;
    QString m_patch;
    std::unique_ptr<ViewerHarness> m_h;
    DiffListView* m_list = nullptr;

    Quillmere* v() const { return m_h->viewer(); }
    int current() const { return m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1; }
    const DisplayRow& rowAt(int r) const
    {
        return static_cast<DiffRowModel*>(m_list->model())->displayRows().at(r);
    }
    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(w, k, m);
        ViewerHarness::settle(5);
        QVERIFY(m_h->waitForRows());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        m_patch = makePatch(m_repo);
    }

    void init()
    {
        useTemporarySettings({});
        m_h = std::make_unique<ViewerHarness>(m_patch);
        QVERIFY(m_h->load());
        QCOMPARE(m_h->loadState(), int(Loaded));
        QVERIFY(m_h->waitForRows());
        m_list = v()->findChild<DiffListView*>();
        QVERIFY(m_list);
        m_list->setFocus();
        m_list->setCurrentIndex(QModelIndex());
        m_h->clearCommands();
    }

    void cleanup() { m_h.reset(); }

    // A default that does not parse would leave its command silently
    // without that key; two commands of one name would share a binding.
    void defaultKeysAllParse()
    {
        QSet<QString> names;
        for (const Command* command : commands::kAll) {
            const QString keys = QString::fromLatin1(command->defaultKeys);
            QVERIFY2(!keys.isEmpty(), command->name);
            QCOMPARE(parseKeyList(keys).size(), keys.split(QLatin1Char('|')).size());
            QVERIFY2(!names.contains(QString::fromLatin1(command->name).toLower()), command->name);
            names.insert(QString::fromLatin1(command->name).toLower());
        }
        QCOMPARE(names.size(), int(std::size(commands::kAll)));
    }

    void keyRules()
    {
        QKeyEvent j = press(Qt::Key_J);
        QKeyEvent shiftJ = press(Qt::Key_J, Qt::ShiftModifier);
        QKeyEvent keypadJ = press(Qt::Key_J, Qt::KeypadModifier);
        QVERIFY(matchesCommand(&j, {"NextRow", "J"}));
        QVERIFY(!matchesCommand(&shiftJ, {"NextRow", "J"}));
        QVERIFY(matchesCommand(&keypadJ, {"NextRow", "J"}));
        QKeyEvent c = press(Qt::Key_C, Qt::ControlModifier);
        QKeyEvent sc = press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(matchesCommand(&c, {"Copy", "Ctrl+C"}));
        QVERIFY(!matchesCommand(&sc, {"Copy", "Ctrl+C"}));
        QVERIFY(!matchesCommand(nullptr, {"Copy", "Ctrl+C"}));
        // Unparsable parts are skipped, the rest still work.
        QCOMPARE(parseKeyList("Ctrl+| ] |Ctrl+Right").size(), 2);
        QCOMPARE(parseKeyList("Ctrl+K, Ctrl+L").size(), 0);  // two chords
        QCOMPARE(shortcutText({"Nothing", " Space|Return "}), QStringLiteral("Space / Return"));
        QCOMPARE(shortcutHint({"Nothing", ""}), QString());
        QCOMPARE(shortcutHint({"Nothing", "Alt+T"}), QStringLiteral(" (Alt+T)"));
    }

    void boundKeysFromSettings()
    {
        m_h.reset();
        useTemporarySettings("[Shortcuts]\nnextfile=]|Ctrl+Right\nPrevFile=\n");
        m_h = std::make_unique<ViewerHarness>(m_patch);
        QVERIFY(m_h->load());
        QVERIFY(m_h->waitForRows());
        m_list = v()->findChild<DiffListView*>();
        m_list->setFocus();
        QCOMPARE(v()->currentFile(), 0);
        key(m_list, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(v()->currentFile(), 1);
        key(m_list, Qt::Key_BracketRight);
        QCOMPARE(v()->currentFile(), 2);
        key(m_list, Qt::Key_BracketLeft);  // PrevFile has no keys now
        QCOMPARE(v()->currentFile(), 2);
    }

    void rowSteps()
    {
        QCOMPARE(current(), -1);
        key(m_list, Qt::Key_K);  // no current row: row 0
        QCOMPARE(current(), 0);
        key(m_list, Qt::Key_J);
        QCOMPARE(current(), 1);
        const int rows = m_list->model()->rowCount();
        for (int i = 0; i < rows + 2; ++i)
            QTest::keyClick(m_list, Qt::Key_J);
        QCOMPARE(current(), rows - 1);  // stays on the last row
        QTest::keyClick(m_list, Qt::Key_J, Qt::ShiftModifier);  // not NextRow
        QCOMPARE(current(), rows - 1);
    }

    void hunkSteps()
    {
        // a.txt has three hunks.
        key(m_list, Qt::Key_N);
        QCOMPARE(current(), 0);
        QCOMPARE(rowAt(current()).kind, DisplayRowKind::HunkHeader);
        QCOMPARE(rowAt(current()).hunkIndex, 0);
        key(m_list, Qt::Key_N);
        QCOMPARE(rowAt(current()).hunkIndex, 1);
        key(m_list, Qt::Key_N);
        QCOMPARE(rowAt(current()).hunkIndex, 2);
        QVERIFY(m_h->messages().isEmpty());
        key(m_list, Qt::Key_N);
        QCOMPARE(rowAt(current()).hunkIndex, 2);
        QCOMPARE(m_h->messages(), QStringList{"No more hunks in this file"});
        m_list->setCurrentIndex(QModelIndex());
        key(m_list, Qt::Key_P);  // no current row: the last hunk
        QCOMPARE(rowAt(current()).hunkIndex, 2);
        key(m_list, Qt::Key_P);
        key(m_list, Qt::Key_P);
        QCOMPARE(rowAt(current()).hunkIndex, 0);
        m_h->clearCommands();
        key(m_list, Qt::Key_P);
        QCOMPARE(m_h->messages(), QStringList{"No more hunks in this file"});
    }

    void fileStepsAndHeader()
    {
        const auto header = v()->findChildren<QLabel*>();
        QLabel* fileHeader = nullptr;
        for (QLabel* l : header) {
            if (l->text().startsWith("M  a.txt"))
                fileHeader = l;
        }
        QVERIFY(fileHeader);
        key(m_list, Qt::Key_BracketLeft);
        QCOMPARE(m_h->messages(), QStringList{"First file"});
        key(m_list, Qt::Key_BracketRight);
        QCOMPARE(v()->currentFile(), 1);
        QCOMPARE(fileHeader->text(), QStringLiteral("R  old.txt → b/moved.txt"));
        key(m_list, Qt::Key_BracketRight);
        QCOMPARE(fileHeader->text(), QStringLiteral("D  gone.txt"));
        m_h->clearCommands();
        key(m_list, Qt::Key_BracketRight);
        QCOMPARE(m_h->messages(), QStringList{"Last file"});
        QCOMPARE(v()->currentFile(), 2);
    }

    void filterHidingSelectedFile()
    {
        auto* edit = v()->findChild<QLineEdit*>();
        QVERIFY(edit);
        v()->selectFile(2);  // gone.txt
        QVERIFY(m_h->waitForRows());
        edit->setText("moved");
        QVERIFY(waitUntil([&] {
            auto* combo = v()->findChild<QComboBox*>();
            return combo && combo->count() == 2;
        }));
        auto* combo = v()->findChild<QComboBox*>();
        QCOMPARE(combo->itemText(0), QStringLiteral("R  b/moved.txt"));
        QCOMPARE(combo->itemText(1), QStringLiteral("(filtered out)"));
        QCOMPARE(combo->currentIndex(), 1);
        m_list->setFocus();
        key(m_list, Qt::Key_BracketRight);
        QCOMPARE(v()->currentFile(), 1);
        v()->selectFile(2);
        QVERIFY(m_h->waitForRows());
        key(m_list, Qt::Key_BracketLeft);
        QCOMPARE(v()->currentFile(), 1);
        edit->setText("nothing matches this");
        QVERIFY(waitUntil([&] { return combo->count() == 1; }));
        m_h->clearCommands();
        key(m_list, Qt::Key_BracketRight);  // no visible file: nothing at all
        QVERIFY(m_h->messages().isEmpty());
    }

    void escapeInFilter()
    {
        auto* edit = v()->findChild<QLineEdit*>();
        edit->setFocus();
        QTest::keyClicks(edit, "a.t");
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(edit->text().isEmpty());
        QVERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(m_list->hasFocus());
    }

    void foldRowsAndHover()
    {
        // With ten lines of context, trimming folds the long runs.
        auto* model = static_cast<DiffRowModel*>(m_list->model());
        int fold = -1;
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->displayRows().at(r).kind == DisplayRowKind::Fold)
                fold = r;
        }
        QVERIFY(fold >= 0);
        const int before = model->rowCount();
        const QRect rect = m_list->visualRect(model->index(fold, 0));
        QTest::mouseMove(m_list->viewport(), rect.center());
        QCOMPARE(m_list->viewport()->cursor().shape(), Qt::PointingHandCursor);
        m_list->setCurrentIndex(model->index(fold, 0));
        key(m_list, Qt::Key_Space);
        QVERIFY(model->rowCount() > before);
        QCOMPARE(current(), fold);  // the current row stays on the opened run
        QVERIFY(model->displayRows().at(fold).kind != DisplayRowKind::Fold);
        // Space on a row that is not a fold reaches the list.
        m_list->setCurrentIndex(model->index(fold, 0));
        m_list->selectionModel()->clearSelection();
        QTest::keyClick(m_list, Qt::Key_Space);
        QVERIFY(m_list->selectionModel()->isSelected(model->index(fold, 0)));
    }

    void treeKeys()
    {
        auto* tree = v()->findChild<QTreeView*>();
        QVERIFY(tree);
        tree->setFocus();
        key(tree, Qt::Key_BracketRight);
        QCOMPARE(v()->currentFile(), 1);
        key(tree, Qt::Key_P);  // hunk keys work from the tree too
        QVERIFY(current() >= 0);
    }

    void keysClaimedFromWindowShortcuts()
    {
        // A host shortcut on the same key never swallows the list's keys.
        int hostShortcut = 0;
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_N), m_h->window());
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, [&] { ++hostShortcut; });
        key(m_list, Qt::Key_N);
        QCOMPARE(hostShortcut, 0);
        QCOMPARE(rowAt(current()).kind, DisplayRowKind::HunkHeader);
        delete shortcut;
    }

    void keyboardContextMenuActsOnCurrentRow()
    {
        key(m_list, Qt::Key_N);
        key(m_list, Qt::Key_N);  // the second hunk's header
        const int row = current();
        QString opened;
        QTimer::singleShot(50, [&opened] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                opened += a->text() + QLatin1Char('|');
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), m_list->mapToGlobal(QPoint(0, 0)));
        QCoreApplication::sendEvent(m_list, &event);
        QVERIFY(opened.contains("Collapse this hunk"));
        QCOMPARE(current(), row);
    }

    void nonsenseKeyListsLeaveOtherCommandsWorking()
    {
        m_h.reset();
        useTemporarySettings("[Shortcuts]\nNextRow=Ctrl+|Ctrl+K, Ctrl+L|||\nNextHunk=nonsense+++\n");
        m_h = std::make_unique<ViewerHarness>(m_patch);
        QVERIFY(m_h->load());
        QVERIFY(m_h->waitForRows());
        m_list = v()->findChild<DiffListView*>();
        m_list->setFocus();
        m_list->setCurrentIndex(QModelIndex());
        key(m_list, Qt::Key_J);  // no longer bound
        QCOMPARE(current(), -1);
        key(m_list, Qt::Key_K);
        QCOMPARE(current(), 0);
        key(m_list, Qt::Key_BracketRight);
        QCOMPARE(v()->currentFile(), 1);
    }

    void rapidFileKeys()
    {
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(m_list, i % 3 == 2 ? Qt::Key_BracketLeft : Qt::Key_BracketRight);
        QVERIFY(m_h->waitForRows());
        ViewerHarness::settle(30);
        const auto* model = static_cast<DiffRowModel*>(m_list->model());
        QCOMPARE(model->file(), v()->session()->rowsFor(v()->currentFile()).get());
        QVERIFY(!m_list->isHidden());
    }

    void keysWhileLoading()
    {
        auto* edit = v()->findChild<QLineEdit*>();
        m_list->setFocus();
        v()->selectFile(1);  // its rows are loading: the list is hidden
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY(focus != edit);  // never the filter box, where "]" would be typed
        QTest::keyClick(focus, Qt::Key_BracketRight);
        QCOMPARE(v()->currentFile(), 2);
        QVERIFY(edit->text().isEmpty());
        QVERIFY(m_h->waitForRows());
        QVERIFY(m_list->hasFocus());
    }

    void textViewShortcut()
    {
        QTest::keyClick(m_list, Qt::Key_T, Qt::AltModifier);
        int switches = 0;
        for (const SentCommand& c : m_h->commands)
            switches += c.type == SwitchViewer && c.data.toString() == QLatin1String("Text");
        QCOMPARE(switches, 1);
    }
};

QTEST_MAIN(TestCommands)
#include "test_commands.moc"
