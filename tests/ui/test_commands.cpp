// Keyboard commands and navigation on a real patch: rows, hunks, files, the
// filter box keys, folds, hover and the texts that name the file.

#include "fixtures.h"
#include "jobends.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "diffview/diffpane.h"
#include "diffview/diffrowdelegate.h"
#include "diffview/diffrowmodel.h"
#include "filetree/filetreemodel.h"
#include "viewer/commandkeys.h"
#include "viewer/filesession.h"
#include "viewer/quillmere.h"
#include "settings/settings.h"
#include "settings/settingswatch.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSignalSpy>
#include <QSet>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <functional>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;
using patch::test::numberedLines;

namespace {

// Characters of the two long lines of a.txt, the first's in the first hunk
// and the second's in the last.
constexpr int kWideLine = 320;
// Far wider than kWideLine, so the file's sideways range is set by a row in the last hunk. The
// ScrollEnd cases depend on this gap to tell the widest line in view from the widest in the file.
constexpr int kWidestLine = 1500;

// Three files: a.txt with three hunks, b/moved.txt renamed from old.txt with
// a change, gone.txt deleted.
QString makePatch(GitRepo& repo)
{
    // The first commit is only the base of the diff. Everything the tests look at comes from the
    // second one.
    repo.write("a.txt", numberedLines(60, "line"));
    repo.write("old.txt", numberedLines(8, "moved"));
    repo.write("gone.txt", "bye\n");
    repo.commitAll("Initial");
    QByteArray a = numberedLines(60, "line");
    const QByteArray five = "line five ";
    const QByteArray fiftyFive = "line fifty-five ";
    a.replace("line 5\n", five + QByteArray(kWideLine - five.size(), 'w') + '\n');
    a.replace("line 30\n", "line thirty\n");
    // Here the prefix has 16 characters, so 1484 of filler make kWidestLine.
    a.replace("line 55\n", fiftyFive + QByteArray(kWidestLine - fiftyFive.size(), 'w') + '\n');
    repo.write("a.txt", a);
    // Deleting the old path and writing nearly the same text under a new one is what lets -M
    // report a rename: seven of the eight lines are unchanged.
    QFile::remove(repo.file("old.txt"));
    QByteArray m = numberedLines(8, "moved");
    m.replace("moved 8\n", "moved eight\n");
    repo.write("b/moved.txt", m);
    QFile::remove(repo.file("gone.txt"));
    repo.commitAll("Edit, move and delete");
    // HEAD~1 limits the output to the second commit. The wide context of -U10 is needed as well,
    // since it gives the viewer unchanged runs long enough to fold.
    return repo.writeScratch("edit.patch", repo.git({"format-patch", "-M", "-U10", "--stdout", "HEAD~1"}));
}

// For handing straight to matchesCommand; no widget sees the event.
QKeyEvent press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return QKeyEvent(QEvent::KeyPress, key, mods);
}

}  // namespace


// One command pressed where it applies: the widget holding the focus, the
// state it starts from, and what the press must change (or leave alone).
class TestCommands;

// Names a widget without holding a pointer to it, because the table is built once while the
// widgets are new for each test. focusWidget() finds the present one.
enum class Focus { List, Tree, Filter };

// One row of the command table. start may be empty, for a case that needs nothing beyond the state
// init() leaves; effect must be set, as commandTable() calls it without asking.
struct CommandCase {
    const char* name;
    Focus focus;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    // Runs with the viewer showing a.txt, the list focused and no current
    // row; the effect sees the rows and the current row as they were just
    // before the press (foldsAtStart, currentAtStart).
    std::function<void(TestCommands&)> start;
    // Runs after the press has settled: queued calls are delivered and the rows of the file shown
    // are there.
    std::function<void(TestCommands&)> effect;
};

// Declared ahead of the class because its slots read the table, and defined after it because the
// table's lambdas need the whole class.
const QList<CommandCase>& commandCases();

// Holds one viewer per test and the helpers that the slots and the command table share. The
// helpers are public because the table's lambdas stand outside the class.
class TestCommands : public QObject {
    Q_OBJECT
public:
    // Made once for the whole run and only read after initTestCase(), so the tests can share it
    // whatever they do to their viewers.
    GitRepo m_repo;
    QString m_patch;
    std::unique_ptr<ViewerHarness> m_h;
    // Belongs to the viewer inside m_h. Whoever replaces m_h must look it up again before using
    // it, as init() and reloadWith() do.
    DiffListView* m_list = nullptr;

    Quillmere* v() const { return m_h->viewer(); }
    // Minus one stands for no current row. Tests compare against it, but rowAt() must not be given
    // it.
    int current() const { return m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1; }
    const DisplayRow& rowAt(int r) const
    {
        return static_cast<DiffRowModel*>(m_list->model())->displayRows().at(r);
    }
    // The pane's own sideways scroll bar (the list's is always off).
    QScrollBar* sideways() const
    {
        // Only the pane's direct children are asked, which leaves out scroll bars nested inside
        // the list. isHidden() looks at the bar's own state, so a bar whose parent is not on
        // screen yet still counts.
        auto* pane = v()->findChild<DiffPane*>();
        for (QScrollBar* b : pane->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            if (b->orientation() == Qt::Horizontal && !b->isHidden())
                return b;
        // Null when no horizontal bar is showing. The tests that use the result rely on the long
        // lines of a.txt to make one appear.
        return nullptr;
    }
    // A viewport a few rows high, scrolled to the top: the last hunk is out
    // of view.
    void fewRowsInView()
    {
        // The new size reaches the viewport through the layout, some events later, so the height
        // is waited for before anything is scrolled.
        m_h->window()->resize(1200, 300);
        QVERIFY(waitUntil([this] { return m_list->viewport()->height() < 200; }));
        m_list->scrollToTop();
        // The bottom pixel of the viewport must show either no row or a row above the third hunk's
        // header (the index counts from 0). Otherwise the widest line might be in view and the
        // ScrollEnd case would prove nothing.
        QVERIFY(!m_list->indexAt(QPoint(0, m_list->viewport()->height() - 1)).isValid()
                || m_list->indexAt(QPoint(0, m_list->viewport()->height() - 1)).row()
                       < model()->headerRowOfHunk(2));
    }
    int textAreaWidth() const
    {
        // Worked out from the viewport's present width, so a value taken before a resize no longer
        // fits afterwards.
        return v()->findChild<DiffRowDelegate*>()->textAreaWidth(m_list->viewport()->width());
    }
    double charWidth() const { return v()->findChild<DiffRowDelegate*>()->charWidth(); }
    // A fresh viewer on the patch with these settings, the list focused.
    void reloadWith(const QByteArray& ini)
    {
        // The new settings go in before the new harness is built, so the viewer starts with these
        // bindings and does not have to pick up a change. Unlike init(), this leaves the current
        // row and the recorded messages as loading made them.
        m_h.reset();
        useTemporarySettings(ini);
        m_h = std::make_unique<ViewerHarness>(m_patch);
        QVERIFY(m_h->load());
        QVERIFY(m_h->waitForRows());
        // The former list went away with the former viewer.
        m_list = v()->findChild<DiffListView*>();
        m_list->setFocus();
    }
    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // Clicks, then lets queued calls run and the rows arrive, so a caller can check the result
        // on its next line. Tests about what happens during loading call QTest::keyClick
        // themselves to skip this wait. A failing check in here ends only this helper, though the
        // test still counts as failed.
        QTest::keyClick(w, k, m);
        QVERIFY(test::drainQueuedCalls());
        QVERIFY(m_h->waitForRows());
    }

    // The file header's text after the path: its detail and badges.
    QString headerTail() const
    {
        // The label is known by its status letter and path. For "M  a.txt  ·  1 / 3 · hunk 1 / 3"
        // the result is "  ·  1 / 3 · hunk 1 / 3": the cut is at the first dot with two blanks on
        // either side, while the dot before "hunk" has one.
        for (QLabel* l : v()->findChild<DiffPane*>()->findChildren<QLabel*>())
            if (l->text().startsWith(QLatin1String("M  a.txt")) || l->text().startsWith(QLatin1String("R  "))
                || l->text().startsWith(QLatin1String("D  ")))
                return l->text().mid(l->text().indexOf(QStringLiteral("  \u00B7  ")));
        // A null string if no label fits, which then fails the caller's comparison.
        return {};
    }
    QLineEdit* filterEdit() const { return v()->findChild<QLineEdit*>(); }
    bool diffHasFocus() const
    {
        // The pane counts as well as the list, because the list is hidden while a file's rows load
        // and cannot hold the focus then.
        QWidget* f = QApplication::focusWidget();
        return f && (f == m_list || f == v()->findChild<DiffPane*>());
    }
    // The file of the tree's topmost file row, walking the rows as shown.
    int firstFileInTree() const
    {
        // indexBelow() follows the order on screen through expanded folders. A row without a valid
        // file index, such as a folder, is passed over, so the answer can differ from the lowest
        // file number.
        auto* view = v()->findChild<QTreeView*>();
        for (QModelIndex i = view->model()->index(0, 0); i.isValid(); i = view->indexBelow(i)) {
            const QVariant file = i.data(FileTreeModel::FileIndexRole);
            if (file.isValid())
                return file.toInt();
        }
        // No file row at all, for instance when the filter keeps nothing.
        return -1;
    }

    // Both are taken by commandTable() after the case's start and before its press, so an effect
    // can measure what the press alone changed.
    int foldsAtStart = 0;
    int currentAtStart = -1;
    // The cast is unchecked: it holds as long as the list is given a DiffRowModel and not a proxy
    // around one.
    DiffRowModel* model() const { return static_cast<DiffRowModel*>(m_list->model()); }
    void setCurrent(int r) { m_list->setCurrentIndex(model()->index(r, 0)); }
    int foldCount() const
    {
        // Each comparison adds 0 or 1.
        int folds = 0;
        for (int r = 0; r < model()->rowCount(); ++r)
            folds += rowAt(r).kind == DisplayRowKind::Fold;
        return folds;
    }
    int firstRowOf(DisplayRowKind kind) const
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (rowAt(r).kind == kind)
                return r;
        // Passed on to setCurrent(), this makes an invalid index and so clears the current row.
        return -1;
    }
    QWidget* focusWidget(Focus focus) const
    {
        // Every value returns from the switch. The null after it is for a value outside the enum,
        // and commandTable() checks for it.
        switch (focus) {
        case Focus::List:
            return m_list;
        case Focus::Tree:
            return v()->findChild<QTreeView*>();
        case Focus::Filter:
            return v()->findChild<QLineEdit*>();
        }
        return nullptr;
    }
    int switchesToText() const
    {
        // Counts only what was sent since the last clearCommands(). Comparing with 1 therefore
        // also catches a key that is handled twice.
        int switches = 0;
        for (const SentCommand& c : m_h->commands)
            switches += c.type == SwitchViewer && c.data.toString() == QLatin1String("Text");
        return switches;
    }

private slots:
    void initTestCase()
    {
        // Runs once, before the first test. Without a working repository there is no patch, and
        // none of the tests could mean anything.
        QVERIFY(m_repo.isValid());
        m_patch = makePatch(m_repo);
    }

    void init()
    {
        // Runs before every test and every data row. The empty settings undo bindings that an
        // earlier test put in force, and they must be there before the harness is built.
        useTemporarySettings({});
        m_h = std::make_unique<ViewerHarness>(m_patch);
        QVERIFY(m_h->load());
        QCOMPARE(m_h->loadState(), int(Loaded));
        QVERIFY(m_h->waitForRows());
        m_list = v()->findChild<DiffListView*>();
        QVERIFY(m_list);
        m_list->setFocus();
        // Tests start with no current row, which several cases depend on: J and K then go to row
        // 0, N to the first hunk and P to the last.
        m_list->setCurrentIndex(QModelIndex());
        // Comes last, so that nothing sent while loading shows up in a test's messages.
        m_h->clearCommands();
    }

    // Runs after a failed test too, so no viewer outlives its test and sees the settings of the
    // next.
    void cleanup() { m_h.reset(); }

    // A default that does not parse would leave its command silently
    // without that key; two commands of one name would share a binding.
    void defaultKeysAllParse()
    {
        // Kept in lower case because names in the settings are matched without regard to case, as
        // "nextfile" in boundKeysFromSettings() shows. Two names differing only in case would read
        // the same entry.
        QSet<QString> names;
        for (const Command* command : commands::kAll) {
            const QString keys = QString::fromLatin1(command->defaultKeys);
            QVERIFY2(!keys.isEmpty(), command->name);
            // parseKeyList() drops what it cannot read without complaint. A list shorter than the
            // number of parts between the bars is the only sign of a bad key.
            QCOMPARE(parseKeyList(keys).size(), keys.split(QLatin1Char('|')).size());
            QVERIFY2(!names.contains(QString::fromLatin1(command->name).toLower()), command->name);
            names.insert(QString::fromLatin1(command->name).toLower());
        }
        QCOMPARE(names.size(), int(std::size(commands::kAll)));
    }

    void defaultKeysDoNotClash()
    {
        // No two commands share a default key, and none takes a key the
        // list moves its rows or its selection with. The filter box's own
        // keys never reach the list: they are checked among the filter
        // box's commands below.
        const QList<const Command*> filterOnly = {&commands::kOpenMatch, &commands::kFocusFiles,
                                                  &commands::kCloseFind, &commands::kFindNextInBox,
                                                  &commands::kFindPreviousInBox};
        // Keys are compared in their portable text, so two spellings of one key count as the same.
        QSet<QString> seen;
        for (const Command* command : commands::kAll) {
            // These may reuse a key of the list, since they apply only while a text box has the
            // focus. They get their own sets further down.
            if (filterOnly.contains(command))
                continue;
            for (const QKeySequence& seq : parseKeyList(QString::fromLatin1(command->defaultKeys))) {
                const QString text = seq.toString(QKeySequence::PortableText);
                QVERIFY2(!seen.contains(text), qPrintable(text));
                seen.insert(text);
            }
        }
        // Each name goes through QKeySequence before the lookup, which brings it to the same
        // spelling as the texts in the set.
        const QStringList navigation = {"Up", "Down", "PgUp", "PgDown", "Home", "End", "Shift+Up", "Shift+Down",
                                        "Shift+PgUp", "Shift+PgDown", "Shift+Home", "Shift+End", "Ctrl+Home",
                                        "Ctrl+End", "Ctrl+Up", "Ctrl+Down", "Ctrl+A", "Ctrl+Space"};
        for (const QString& key : navigation)
            QVERIFY2(!seen.contains(QKeySequence(key).toString(QKeySequence::PortableText)), qPrintable(key));
        QSet<QString> inFilter;
        // kClearFilter and kFocusFilter are tested here as well as in the first set, because they
        // must be free of clashes both in the filter box and in the window.
        for (const Command* command : {&commands::kClearFilter, &commands::kFocusFilter, &commands::kOpenMatch,
                                       &commands::kFocusFiles}) {
            for (const QKeySequence& seq : parseKeyList(QString::fromLatin1(command->defaultKeys))) {
                const QString text = seq.toString(QKeySequence::PortableText);
                QVERIFY2(!inFilter.contains(text), qPrintable(text));
                inFilter.insert(text);
            }
        }
        // The find box's own keys, with the window's that reach it.
        QSet<QString> inFind;
        // kCloseFind and the two in-box steps are met here by window commands that still work
        // while the find box has the focus, so all seven must differ from one another.
        for (const Command* command : {&commands::kCloseFind, &commands::kFindNextInBox, &commands::kFindPreviousInBox,
                                       &commands::kFind, &commands::kFindNext, &commands::kFindPrevious,
                                       &commands::kFocusFilter}) {
            for (const QKeySequence& seq : parseKeyList(QString::fromLatin1(command->defaultKeys))) {
                const QString text = seq.toString(QKeySequence::PortableText);
                QVERIFY2(!inFind.contains(text), qPrintable(text));
                inFind.insert(text);
            }
        }
    }

    void keyRules()
    {
        // The same letter three ways: plain and from the keypad it matches, with Shift it does
        // not. The keypad flag says only where the key sits, so it is left out of the comparison.
        QKeyEvent j = press(Qt::Key_J);
        QKeyEvent shiftJ = press(Qt::Key_J, Qt::ShiftModifier);
        QKeyEvent keypadJ = press(Qt::Key_J, Qt::KeypadModifier);
        QVERIFY(matchesCommand(&j, {"NextRow", "J"}));
        QVERIFY(!matchesCommand(&shiftJ, {"NextRow", "J"}));
        QVERIFY(matchesCommand(&keypadJ, {"NextRow", "J"}));
        QKeyEvent c = press(Qt::Key_C, Qt::ControlModifier);
        // Modifiers must match exactly. A further Shift makes it a different key, not a looser
        // form of Ctrl+C.
        QKeyEvent sc = press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(matchesCommand(&c, {"Copy", "Ctrl+C"}));
        QVERIFY(!matchesCommand(&sc, {"Copy", "Ctrl+C"}));
        QVERIFY(!matchesCommand(nullptr, {"Copy", "Ctrl+C"}));
        // Unparsable parts are skipped, the rest still work.
        QCOMPARE(parseKeyList("Ctrl+| ] |Ctrl+Right").size(), 2);
        // The comma makes this one sequence of two presses. A single key event can never match
        // that, so it is dropped; only the bar separates alternatives.
        QCOMPARE(parseKeyList("Ctrl+K, Ctrl+L").size(), 0);  // two chords
        // Blanks around a key are trimmed, and the alternatives are joined for display in the
        // order they were given.
        QCOMPARE(shortcutText({"Nothing", " Space|Return "}), QStringLiteral("Space / Return"));
        // Without keys there is no hint at all, not an empty pair of brackets, so the result can
        // be appended to any tooltip.
        QCOMPARE(shortcutHint({"Nothing", ""}), QString());
        QCOMPARE(shortcutHint({"Nothing", "Alt+T"}), QStringLiteral(" (Alt+T)"));
    }

    void boundKeysFromSettings()
    {
        // Three rules at once: names match in any case, a bar gives several keys for one command,
        // and an empty value takes the default away. The file goes 0, 1, 2 with the two keys of
        // nextfile and then stays at 2.
        reloadWith("[Shortcuts]\nnextfile=]|Ctrl+Right\nPrevFile=\n");
        QCOMPARE(v()->currentFile(), 0);
        key(m_list, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(v()->currentFile(), 1);
        key(m_list, Qt::Key_BracketRight);
        QCOMPARE(v()->currentFile(), 2);
        key(m_list, Qt::Key_BracketLeft);  // PrevFile has no keys now
        QCOMPARE(v()->currentFile(), 2);
    }

    void sidewaysKeysRebound()
    {
        // Binding a command replaces its default key instead of adding to it, so Shift+Right is
        // dead here. PageLeft is not mentioned and keeps Shift+Left.
        reloadWith("[Shortcuts]\npageright=Alt+Right\nScrollEnd=\n");
        // Fetched after the reload, since the earlier viewer's bar is gone. The bar then goes 0,
        // 0, one page, one page, 0 over the four presses and the start.
        QScrollBar* bar = sideways();
        QVERIFY(bar);
        key(m_list, Qt::Key_Right, Qt::ShiftModifier);  // no longer bound
        QCOMPARE(bar->value(), 0);
        key(m_list, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(bar->value(), bar->pageStep());
        key(m_list, Qt::Key_End, Qt::AltModifier);  // no keys at all
        QCOMPARE(bar->value(), bar->pageStep());
        key(m_list, Qt::Key_Left, Qt::ShiftModifier);  // the default still
        QCOMPARE(bar->value(), 0);
    }

    void commandTable_data()
    {
        // Only the position in the table travels through the test data, so CommandCase need not be
        // known to Qt's type system.
        QTest::addColumn<int>("row");
        for (int i = 0; i < commandCases().size(); ++i)
            QTest::newRow(commandCases().at(i).name) << i;
    }

    void commandTable()
    {
        QFETCH(int, row);
        const CommandCase& c = commandCases().at(row);
        // The order matters from here on: start sets the scene, the focus goes to the case's
        // widget, and only then are the commands cleared and the folds and the row noted. A notice
        // raised by start would otherwise be taken for the result of the press.
        if (c.start)
            c.start(*this);
        QWidget* target = focusWidget(c.focus);
        QVERIFY(target);
        // After start, because start may have typed into another widget or loaded a file, and
        // either can leave the focus elsewhere.
        target->setFocus();
        m_h->clearCommands();
        foldsAtStart = foldCount();
        currentAtStart = current();
        key(target, c.key, c.mods);
        c.effect(*this);
    }

    void fileStepsAndHeader()
    {
        const auto header = v()->findChildren<QLabel*>();
        QLabel* fileHeader = nullptr;
        // Found once by the text it has now. The same label is then followed through the file
        // changes, which also shows that it is updated and not replaced.
        for (QLabel* l : header) {
            if (l->text().startsWith("M  a.txt"))
                fileHeader = l;
        }
        QVERIFY(fileHeader);
        // The first file is shown, so there is nothing before it: a message, and no change of
        // file.
        key(m_list, Qt::Key_BracketLeft);
        QCOMPARE(m_h->messages(), QStringList{"First file"});
        key(m_list, Qt::Key_BracketRight);
        QCOMPARE(v()->currentFile(), 1);
        // Each with its place among the files; no row is current yet.
        QCOMPARE(fileHeader->text(), QStringLiteral("R  old.txt → b/moved.txt  \u00B7  2 / 3"));
        key(m_list, Qt::Key_BracketRight);
        QCOMPARE(fileHeader->text(), QStringLiteral("D  gone.txt  \u00B7  3 / 3"));
        // Drops "First file" from above, so the next comparison sees only the message of the last
        // press.
        m_h->clearCommands();
        key(m_list, Qt::Key_BracketRight);
        QCOMPARE(m_h->messages(), QStringList{"Last file"});
        QCOMPARE(v()->currentFile(), 2);
    }

    void filterHidingSelectedFile()
    {
        auto* edit = v()->findChild<QLineEdit*>();
        QVERIFY(edit);
        // The file is chosen first and hidden by the filter afterwards. It stays on show, and the
        // file box gets an extra item to stand for it.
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
        // From a hidden file, a step either way lands on a file the filter keeps. Only file 1 is
        // left, so "]" goes there although its number is lower than 2.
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

    // In the compact layout the files' list is the file box, and Down in
    // the filter goes there; Return still opens the match in the diff.
    void filterKeysInTheCompactLayout()
    {
        // Built by hand because the window size is given to the constructor. The empty settings
        // from init() still apply.
        m_h.reset();
        m_h = std::make_unique<ViewerHarness>(m_patch, QSize(600, 700));
        // A fixed character width makes the limit the same on every machine, whatever its font. At
        // 600 pixels the window is well below it.
        m_h->viewer()->setMonoAdvanceForTesting(7.0);  // compact below 925 pixels
        QVERIFY(m_h->load());
        QVERIFY(m_h->waitForRows());
        QVERIFY(v()->isCompact());
        m_list = v()->findChild<DiffListView*>();
        auto* combo = v()->findChild<QComboBox*>();
        QVERIFY(combo && combo->isVisible());
        filterEdit()->setFocus();
        key(filterEdit(), Qt::Key_Down);
        QVERIFY(combo->hasFocus());
        filterEdit()->setFocus();
        // Typed and confirmed without a wait between: Return must apply the text itself. Only
        // gone.txt, file 2, matches.
        QTest::keyClicks(filterEdit(), "gone");
        key(filterEdit(), Qt::Key_Return);
        QCOMPARE(v()->currentFile(), 2);
        QVERIFY(diffHasFocus());
    }

    // The header says when the file it shows is one the filter hides.
    void headerNoteForFilteredOutFile_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("noted");
        // The compact layout's file box: its items once the filter is in
        // force (the kept files, and an item for a file filtered out).
        QTest::addColumn<int>("items");
        // The item counts follow one sum, the kept files plus one if the shown file is hidden: 3,
        // then 1, then 1 + 1, then 0 + 1.
        QTest::newRow("no filter") << 0 << QString() << false << 3;
        QTest::newRow("kept by the filter") << 0 << QStringLiteral("a.t") << false << 1;
        QTest::newRow("hidden by the filter") << 2 << QStringLiteral("moved") << true << 2;
        QTest::newRow("hidden, the filter matching nothing") << 0 << QStringLiteral("nothing matches this") << true
                                                            << 1;
    }
    void headerNoteForFilteredOutFile()
    {
        QFETCH(int, file);
        QFETCH(QString, filter);
        QFETCH(bool, noted);
        QFETCH(int, items);
        auto* combo = v()->findChild<QComboBox*>();
        auto* pane = v()->findChild<DiffPane*>();
        // Gives the header room for the path with the note behind it.
        pane->resize(1200, pane->height());
        // The file is shown before the filter is set, so the note has to appear on a header that
        // is already there.
        v()->selectFile(file);
        QVERIFY(m_h->waitForRows());
        filterEdit()->setText(filter);
        // The number of items tells that the filter is in force. With no filter it is right from
        // the start and the wait ends at once.
        QVERIFY(waitUntil([&] { return combo->count() == items; }));
        QLabel* header = nullptr;
        for (QLabel* l : pane->findChildren<QLabel*>())
            if (l->text().contains(QLatin1String(file == 2 ? "gone.txt" : "a.txt")))
                header = l;
        QVERIFY(header);
        // Comparing the two truth values checks both that the note is there when it should be and
        // that it is absent when it should not.
        QCOMPARE(header->text().endsWith(QLatin1String("(not in the filter)")), noted);
        // Taking the filter away must remove the note without the file being chosen again.
        filterEdit()->clear();
        QVERIFY(waitUntil([&] { return combo->count() == 3; }));
        QVERIFY(!header->text().contains(QLatin1String("(not in the filter)")));
    }

    void foldRowsAndHover()
    {
        // With ten lines of context, trimming folds the long runs.
        auto* model = static_cast<DiffRowModel*>(m_list->model());
        // The loop does not stop at a find, so this ends up as the last fold. The table's
        // ExpandRow cases use the first.
        int fold = -1;
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->displayRows().at(r).kind == DisplayRowKind::Fold)
                fold = r;
        }
        QVERIFY(fold >= 0);
        // An opened fold gives way to the lines it hid, so the model grows and the first of those
        // lines takes the fold's row number.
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
        // Making a row current may select it too. With the selection emptied, a selected row
        // afterwards can only come from the list's own handling of Space.
        m_list->selectionModel()->clearSelection();
        QTest::keyClick(m_list, Qt::Key_Space);
        QVERIFY(m_list->selectionModel()->isSelected(model->index(fold, 0)));
    }

    void keysClaimedFromWindowShortcuts()
    {
        // A host shortcut on the same key never swallows the list's keys.
        int hostShortcut = 0;
        // Qt offers a key to the focused widget as a shortcut override before it fires a shortcut.
        // The viewer has to claim it there, or the host's shortcut would take N away.
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_N), m_h->window());
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, [&] { ++hostShortcut; });
        key(m_list, Qt::Key_N);
        QCOMPARE(hostShortcut, 0);
        // Not firing the shortcut is half of it; the hunk step must also have happened.
        QCOMPARE(rowAt(current()).kind, DisplayRowKind::HunkHeader);
        delete shortcut;
    }

    void keyboardContextMenuActsOnCurrentRow()
    {
        key(m_list, Qt::Key_N);
        key(m_list, Qt::Key_N);  // the second hunk's header
        const int row = current();
        QString opened;
        // The timer is set before the event is sent because the menu holds up sendEvent() until it
        // closes. The lambda then runs inside the menu's own event loop, reads the entries and
        // closes it, which lets the test go on.
        QTimer::singleShot(50, [&opened] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                opened += a->text() + QLatin1Char('|');
            menu->close();
        });
        // The position is the list's corner and says nothing about the row, so the menu has to go
        // by the current row.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), m_list->mapToGlobal(QPoint(0, 0)));
        QCoreApplication::sendEvent(m_list, &event);
        QVERIFY(opened.contains("Collapse this hunk"));
        QCOMPARE(current(), row);
    }

    void nonsenseKeyListsLeaveOtherCommandsWorking()
    {
        // Nothing usable is left of either list: a key without its last part, a sequence of two
        // presses, empty parts. A list like that leaves its command with no key and does not fall
        // back to the default, hence J does nothing below.
        reloadWith("[Shortcuts]\nNextRow=Ctrl+|Ctrl+K, Ctrl+L|||\nNextHunk=nonsense+++\n");
        // Loading the new viewer may have made a row current, and the checks count from none.
        m_list->setCurrentIndex(QModelIndex());
        key(m_list, Qt::Key_J);  // no longer bound
        QCOMPARE(current(), -1);
        key(m_list, Qt::Key_K);
        QCOMPARE(current(), 0);
        key(m_list, Qt::Key_BracketRight);
        QCOMPARE(v()->currentFile(), 1);
    }

    // The window shortcuts the viewer made itself.
    QList<QKeySequence> windowShortcutKeys() const
    {
        QList<QKeySequence> keys;
        // Only the viewer's direct children, so shortcuts of nested widgets or of the surrounding
        // window are not counted.
        for (const QShortcut* s : v()->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly))
            keys << s->key();
        return keys;
    }

    void longKeyListsAreCut()
    {
        // 110,000 keys on a window command once made as many shortcuts, each
        // dearer than the last; a key list now counts its first 64 keys.
        const QList<QKeySequence> defaults = windowShortcutKeys();
        // The starting point for the sum below: six window shortcuts, one of them for FocusFilter.
        QCOMPARE(defaults.size(), 6);
        QStringList filler;
        // Repeats count towards the limit, so 63 times the same key puts "]" in place 64 and
        // Ctrl+Right in place 65, one on each side of the cut.
        for (int i = 0; i < 63; ++i)
            filler << QStringLiteral("F13");
        const QByteArray nextFile = (filler.join(QLatin1Char('|')) + QStringLiteral("|]|Ctrl+Right")).toLatin1();
        QByteArray focusFilter = "Ctrl+Shift+F";
        for (int i = 0; i < 110000; ++i)
            focusFilter += "|Ctrl+F12";
        m_h.reset();
        // Announced before the viewer is built, because the warnings come while it reads its keys.
        // The test fails if either of them does not appear, so this checks the warnings as well as
        // silencing them.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("FocusFilter binds more than 64 keys")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("NextFile binds more than 64 keys")));
        useTemporarySettings("[Shortcuts]\nFocusFilter=" + focusFilter + "\nNextFile=" + nextFile + "\n");
        m_h = std::make_unique<ViewerHarness>(m_patch);
        QVERIFY(m_h->load());
        QVERIFY(m_h->waitForRows());
        // FocusFilter gives up its one default shortcut and gets 64, and the other five commands
        // keep theirs: 6 - 1 + 64 = 69.
        QCOMPARE(windowShortcutKeys().size(), 5 + 64);
        m_list = v()->findChild<DiffListView*>();
        m_list->setFocus();
        key(m_list, Qt::Key_BracketRight);  // the 64th key
        QCOMPARE(v()->currentFile(), 1);
        key(m_list, Qt::Key_Right, Qt::ControlModifier);  // the 65th: ignored
        QCOMPARE(v()->currentFile(), 1);
    }

    void keysFollowTheSettingsFile()
    {
        // Bindings edited while the viewer is open take effect once the file
        // is saved, for the event filter's keys and the window shortcuts.
        SettingsWatch* watch = Settings::instance().watch();
        QVERIFY(watch);
        // The spy has to exist before the file is written, or the signal could come and go unseen.
        QSignalSpy reread(watch, &SettingsWatch::reread);
        QVERIFY(windowShortcutKeys().contains(QKeySequence(QStringLiteral("Ctrl+Shift+F"))));
        // QSaveFile writes beside the target and swaps it in on commit(), so the watch meets a
        // complete file under the same name, never a half-written one.
        QSaveFile out(Settings::instance().filePath());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[Shortcuts]\nNextFile=Ctrl+Right\nFocusFilter=Ctrl+Shift+G\n");
        QVERIFY(out.commit());
        // The time is an upper limit; the wait ends with the signal.
        QVERIFY(reread.wait(10000));
        QCoreApplication::sendPostedEvents();  // the commands take the new lists in the turn after

        m_list->setFocus();
        // The new list replaces the old one, so "]" does nothing although it worked until the
        // save.
        key(m_list, Qt::Key_BracketRight);
        QCOMPARE(v()->currentFile(), 0);
        key(m_list, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(v()->currentFile(), 1);
        const QList<QKeySequence> keys = windowShortcutKeys();
        // Still six: FocusFilter's shortcut was exchanged, not added to.
        QCOMPARE(keys.size(), 6);
        QVERIFY(keys.contains(QKeySequence(QStringLiteral("Ctrl+Shift+G"))));
        QVERIFY(!keys.contains(QKeySequence(QStringLiteral("Ctrl+Shift+F"))));
    }

    void windowShortcutSavesAfterHandEdit()
    {
        // Alt+V saves the mode; the save finds the file edited by hand and
        // reads it again. The window shortcuts are made anew once the one
        // that fired has returned, with the hand-made binding in force.
        QVERIFY(!v()->isCompact());
        Settings& s = Settings::instance();
        // Noted before the edit. A higher number afterwards shows that the save read the file
        // again and did not write over it from memory.
        const int revision = s.revision();
        QVERIFY(patch::test::writeFile(s.filePath(), "; edited by hand\n[Shortcuts]\nNextFile=]|Ctrl+Right\n"));
        // Sent without the key() helper, so that the state straight after the shortcut can be
        // checked before any queued call runs.
        QTest::keyClick(m_list, Qt::Key_V, Qt::AltModifier);
        QVERIFY(v()->isSplit());
        QCOMPARE(s.viewMode(), QStringLiteral("split"));
        QVERIFY(s.revision() > revision);
        // Delivers the queued renewal of the shortcuts. Destroying them at once would remove the
        // very shortcut whose handler was still running.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(windowShortcutKeys().size(), 6);
        // Works only if the hand-made line survived the save and was taken over by the commands.
        key(m_list, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(v()->currentFile(), 1);
        // The renewed Alt+V shortcut must work as the first one did, and turns the split view off
        // again.
        QTest::keyClick(m_list, Qt::Key_V, Qt::AltModifier);
        QVERIFY(!v()->isSplit());
    }

    void rapidFileKeys()
    {
        // Two steps forward and one back, ten times, with no wait for rows. The files go 1, 2, 1,
        // then 2, 2, 1 over and over, so each load is overtaken by the next key.
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(m_list, i % 3 == 2 ? Qt::Key_BracketLeft : Qt::Key_BracketRight);
        QVERIFY(m_h->waitForRows());
        QVERIFY(test::drainQueuedCalls());  // a superseded job's delivery, if any, has been dropped
        const auto* model = static_cast<DiffRowModel*>(m_list->model());
        // Compares pointers: the model must hold the very rows the session has for the file now
        // shown, not those of a load that finished late.
        QCOMPARE(model->file(), v()->session()->rowsFor(v()->currentFile()).get());
        QVERIFY(!m_list->isHidden());
    }

    void keysWhileLoading()
    {
        auto* edit = v()->findChild<QLineEdit*>();
        m_list->setFocus();
        v()->selectFile(1);  // its rows are loading: the list is hidden
        // Hiding the list moves the focus. The key goes to whichever widget has it now, as a
        // user's would.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY(focus != edit);  // never the filter box, where "]" would be typed
        QTest::keyClick(focus, Qt::Key_BracketRight);
        QCOMPARE(v()->currentFile(), 2);
        QVERIFY(edit->text().isEmpty());
        // Once the rows are there, the focus must come back to the list by itself.
        QVERIFY(m_h->waitForRows());
        QVERIFY(m_list->hasFocus());
    }

};

// The small lambdas at the top build starts and effects for the rows below them. They capture by
// value because the table outlives this call and its entries run much later.
const QList<CommandCase>& commandCases()
{
    using T = TestCommands;
    const auto currentIs = [](int r) { return [r](T& t) { QCOMPARE(t.current(), r); }; };
    const auto onHunkHeader = [](int hunk) {
        return [hunk](T& t) {
            // Guards the next two lines, since rowAt() needs a real row. A failing check leaves
            // only this lambda.
            QVERIFY(t.current() >= 0);
            QCOMPARE(t.rowAt(t.current()).kind, DisplayRowKind::HunkHeader);
            QCOMPARE(t.rowAt(t.current()).hunkIndex, hunk);
        };
    };
    const auto lastRow = [](T& t) { t.setCurrent(t.model()->rowCount() - 1); };
    // Asks the model for the header's row each time it runs, as the row number depends on the file
    // shown and on its folds.
    const auto onHunk = [](int hunk) { return [hunk](T& t) { t.setCurrent(t.model()->headerRowOfHunk(hunk)); }; };
    // File `file` shown, on hunk `hunk`'s header, where pressing `key`
    // gives the notice of the file's edge.
    const auto noticeIn = [onHunk](int file, int hunk, Qt::Key key) {
        // Brings the viewer to the point where one more press crosses into the neighbouring file.
        // The press here must give the notice and nothing else. commandTable() then clears the
        // messages and sends the second one.
        return [=](T& t) {
            if (file != t.v()->currentFile()) {
                t.v()->selectFile(file);
                QVERIFY(t.m_h->waitForRows());
            }
            onHunk(hunk)(t);
            t.key(t.m_list, key);
            QCOMPARE(t.m_h->messages(), QStringList{"No more hunks in this file"});
            QCOMPARE(t.v()->currentFile(), file);
        };
    };
    // The press gave the notice at a.txt's last hunk once more.
    const auto noticeAgain = [onHunkHeader](T& t) {
        // The messages were cleared after start, so a single notice means that the tested press
        // gave it and did not change the file.
        QCOMPARE(t.v()->currentFile(), 0);
        onHunkHeader(2)(t);
        QCOMPARE(t.m_h->messages(), QStringList{"No more hunks in this file"});
    };
    // Built on the first call and kept, so references to its entries stay valid between the data
    // function and the test.
    static const QList<CommandCase> cases = {
        {"NextRow: no current row, the first", Focus::List, Qt::Key_J, {}, nullptr, currentIs(0)},
        {"PrevRow: no current row, the first", Focus::List, Qt::Key_K, {}, nullptr, currentIs(0)},
        {"NextRow: the next", Focus::List, Qt::Key_J, {}, [](T& t) { t.setCurrent(0); }, currentIs(1)},
        {"NextRow: stays on the last row", Focus::List, Qt::Key_J, {}, lastRow,
         [](T& t) { QCOMPARE(t.current(), t.model()->rowCount() - 1); }},
        {"Shift+J is no command", Focus::List, Qt::Key_J, Qt::ShiftModifier, [](T& t) { t.setCurrent(1); },
         currentIs(1)},
        {"NextRow is no tree command", Focus::Tree, Qt::Key_J, {}, nullptr, currentIs(-1)},
        {"NextHunk: the first hunk", Focus::List, Qt::Key_N, {}, nullptr,
         [onHunkHeader](T& t) {
             onHunkHeader(0)(t);
             QVERIFY(t.m_h->messages().isEmpty());
         }},
        {"NextHunk: the next hunk", Focus::List, Qt::Key_N, {}, onHunk(1), onHunkHeader(2)},
        {"NextHunk: past the last hunk", Focus::List, Qt::Key_N, {}, onHunk(2),
         [onHunkHeader](T& t) {
             onHunkHeader(2)(t);
             QCOMPARE(t.m_h->messages(), QStringList{"No more hunks in this file"});
         }},
        {"PrevHunk: no current row, the last hunk", Focus::List, Qt::Key_P, {}, nullptr, onHunkHeader(2)},
        {"PrevHunk: before the first hunk", Focus::List, Qt::Key_P, {}, onHunk(0),
         [onHunkHeader](T& t) {
             onHunkHeader(0)(t);
             QCOMPARE(t.m_h->messages(), QStringList{"No more hunks in this file"});
         }},
        // N at the last hunk gives the notice; N again, no key between,
        // goes on into the next file (P likewise backwards).
        {"NextHunk: again after the notice, the next file's first hunk", Focus::List, Qt::Key_N, {},
         noticeIn(0, 2, Qt::Key_N),
         [onHunkHeader](T& t) {
             QCOMPARE(t.v()->currentFile(), 1);
             onHunkHeader(0)(t);
             // Moving on to the next file is the answer to the second press; the notice is not
             // repeated.
             QVERIFY(t.m_h->messages().isEmpty());
         }},
        {"PrevHunk: again after the notice, the previous file's last hunk", Focus::List, Qt::Key_P, {},
         noticeIn(1, 0, Qt::Key_P),
         [onHunkHeader](T& t) {
             QCOMPARE(t.v()->currentFile(), 0);
             onHunkHeader(2)(t);
         }},
        {"NextHunk: a key between, the notice again", Focus::List, Qt::Key_N, {},
         [onHunk](T& t) {
             // The notice prepares a move to the next file only for the key that follows directly.
             // J uses that up, so N begins again with the notice.
             onHunk(2)(t);
             t.key(t.m_list, Qt::Key_N);
             t.key(t.m_list, Qt::Key_J);  // still in the last hunk
         },
         noticeAgain},
        {"NextHunk: a hunk step back between, the notice again", Focus::List, Qt::Key_N, {},
         [onHunk](T& t) {
             // N gives the notice, P goes back to the second hunk and N returns to the third. The
             // tested N is then a first press again.
             onHunk(2)(t);
             t.key(t.m_list, Qt::Key_N);
             t.key(t.m_list, Qt::Key_P);
             t.key(t.m_list, Qt::Key_N);
         },
         noticeAgain},
        {"NextHunk: again at the last file's last hunk, the last file", Focus::List, Qt::Key_N, {},
         noticeIn(2, 0, Qt::Key_N),
         [onHunkHeader](T& t) {
             // There is no file to go on to, so the second press changes only the message.
             QCOMPARE(t.v()->currentFile(), 2);
             onHunkHeader(0)(t);
             QCOMPARE(t.m_h->messages(), QStringList{"Last file"});
         }},
        {"NextHunk: again from the tree, the next file", Focus::Tree, Qt::Key_N, {},
         [onHunk](T& t) {
             // The first N goes to the tree while the list has the focus, and commandTable() then
             // focuses the tree. That change of focus must not undo what the notice prepared.
             onHunk(2)(t);
             t.key(t.v()->findChild<QTreeView*>(), Qt::Key_N);
         },
         [onHunkHeader](T& t) {
             QCOMPARE(t.v()->currentFile(), 1);
             onHunkHeader(0)(t);
         }},
        // The header's position: the file among those kept, the hunk of
        // the current row.
        {"Position: the first hunk of a.txt", Focus::List, Qt::Key_N, {}, nullptr,
         [](T& t) { QCOMPARE(t.headerTail(), QStringLiteral("  \u00B7  1 / 3 \u00B7 hunk 1 / 3")); }},
        {"Position: a row inside the second hunk", Focus::List, Qt::Key_J, {},
         [onHunk](T& t) { onHunk(1)(t); },
         [](T& t) { QCOMPARE(t.headerTail(), QStringLiteral("  \u00B7  1 / 3 \u00B7 hunk 2 / 3")); }},
        {"Position: the next file's first hunk", Focus::List, Qt::Key_N, {}, noticeIn(0, 2, Qt::Key_N),
         [](T& t) { QCOMPARE(t.headerTail(), QStringLiteral("  \u00B7  2 / 3 \u00B7 hunk 1 / 1")); }},
        {"Position: among the files the filter keeps", Focus::Filter, Qt::Key_Return, {},
         [](T& t) { QTest::keyClicks(t.filterEdit(), "o"); },
         [](T& t) {
             // b/moved.txt and gone.txt are kept; a.txt is not.
             QCOMPARE(t.v()->currentFile(), 1);
             // No hunk is named, because no row of the newly opened file is current yet.
             QCOMPARE(t.headerTail(), QStringLiteral("  \u00B7  1 / 2"));
         }},
        {"PrevHunk from the tree", Focus::Tree, Qt::Key_P, {}, nullptr, onHunkHeader(2)},
        {"NextFile from the list", Focus::List, Qt::Key_BracketRight, {}, nullptr,
         [](T& t) { QCOMPARE(t.v()->currentFile(), 1); }},
        {"NextFile from the tree", Focus::Tree, Qt::Key_BracketRight, {}, nullptr,
         [](T& t) { QCOMPARE(t.v()->currentFile(), 1); }},
        {"PrevFile: before the first file", Focus::List, Qt::Key_BracketLeft, {}, nullptr,
         [](T& t) {
             QCOMPARE(t.v()->currentFile(), 0);
             QCOMPARE(t.m_h->messages(), QStringList{"First file"});
         }},
        {"ExpandRow: Space opens a fold in place", Focus::List, Qt::Key_Space, {},
         [](T& t) { t.setCurrent(t.firstRowOf(DisplayRowKind::Fold)); },
         [](T& t) {
             // Exactly one fold fewer: the others must stay closed.
             QCOMPARE(t.foldCount(), t.foldsAtStart - 1);
             QCOMPARE(t.current(), t.currentAtStart);  // on the first opened line
             QVERIFY(t.rowAt(t.current()).kind != DisplayRowKind::Fold);
         }},
        {"ExpandRow: Return opens a fold", Focus::List, Qt::Key_Return, {},
         [](T& t) { t.setCurrent(t.firstRowOf(DisplayRowKind::Fold)); },
         [](T& t) {
             QCOMPARE(t.foldCount(), t.foldsAtStart - 1);
             QVERIFY(t.rowAt(t.current()).kind != DisplayRowKind::Fold);
         }},
        {"ExpandRow: on a line the list gets Space", Focus::List, Qt::Key_Space, {},
         [](T& t) {
             // Makes sure that row 2 is a line and not a fold, as the case would otherwise test
             // the wrong thing.
             QVERIFY(t.rowAt(2).kind != DisplayRowKind::Fold);
             t.setCurrent(2);
             t.m_list->selectionModel()->clearSelection();
         },
         // The list's own Space selects (and searches for a row starting with
         // a blank); no fold opens.
         [](T& t) {
             QVERIFY(t.m_list->selectionModel()->hasSelection());
             QCOMPARE(t.foldCount(), t.foldsAtStart);
         }},
        {"Copy: no selection, the path", Focus::List, Qt::Key_C, Qt::ControlModifier, nullptr,
         [](T& t) {
             QCOMPARE(t.m_h->messages(), QStringList{"Copied path"});
             QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a.txt"));
         }},
        {"ClearFilter: Esc clears the filter", Focus::Filter, Qt::Key_Escape, {},
         [](T& t) { QTest::keyClicks(t.v()->findChild<QLineEdit*>(), "a.t"); },
         [](T& t) {
             // The first Esc only empties the box and keeps the focus there; leaving it takes an
             // Esc in an empty box, which is the next case.
             QVERIFY(t.v()->findChild<QLineEdit*>()->text().isEmpty());
             QVERIFY(t.v()->findChild<QLineEdit*>()->hasFocus());
         }},
        {"ClearFilter: Esc in an empty filter goes to the diff", Focus::Filter, Qt::Key_Escape, {}, nullptr,
         [](T& t) { QVERIFY(t.m_list->hasFocus()); }},
        // Return in the filter box applies what was typed at once, opens
        // the first file the filter keeps and hands the focus to the diff.
        {"OpenMatch: the only match opens", Focus::Filter, Qt::Key_Return, {},
         [](T& t) { QTest::keyClicks(t.filterEdit(), "moved"); },
         [](T& t) {
             QCOMPARE(t.v()->currentFile(), 1);
             QVERIFY(t.diffHasFocus());
         }},
        {"OpenMatch: Enter as Return", Focus::Filter, Qt::Key_Enter, {},
         [](T& t) { QTest::keyClicks(t.filterEdit(), "gone"); },
         [](T& t) {
             QCOMPARE(t.v()->currentFile(), 2);
             QVERIFY(t.diffHasFocus());
         }},
        {"OpenMatch: of several, the first in the tree", Focus::Filter, Qt::Key_Return, {},
         [](T& t) {
             // Starts on the last file, so that opening the first match is a change that can be
             // seen. The letter "t" occurs in all three paths.
             t.v()->selectFile(2);
             QVERIFY(t.m_h->waitForRows());
             QTest::keyClicks(t.filterEdit(), "t");
         },
         [](T& t) {
             // Compared with the tree and not with a fixed number, since the tree's order need not
             // be the order of the patch.
             QCOMPARE(t.v()->currentFile(), t.firstFileInTree());
             QVERIFY(t.v()->currentFile() != 2);
             QVERIFY(t.diffHasFocus());
         }},
        {"OpenMatch: no match, nothing moves", Focus::Filter, Qt::Key_Return, {},
         [](T& t) { QTest::keyClicks(t.filterEdit(), "nothing matches this"); },
         [](T& t) {
             // Return without a match must lose nothing: the file, the focus and the typed text
             // all stay.
             QCOMPARE(t.v()->currentFile(), 0);
             QVERIFY(t.filterEdit()->hasFocus());
             QCOMPARE(t.filterEdit()->text(), QStringLiteral("nothing matches this"));
         }},
        {"FocusFiles: Down moves into the tree", Focus::Filter, Qt::Key_Down, {},
         [](T& t) { QTest::keyClicks(t.filterEdit(), "a.t"); },
         [](T& t) {
             QVERIFY(t.v()->findChild<QTreeView*>()->hasFocus());
             QCOMPARE(t.filterEdit()->text(), QStringLiteral("a.t"));
         }},
        {"FocusFilter from the list", Focus::List, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, nullptr,
         [](T& t) { QVERIFY(t.v()->findChild<QLineEdit*>()->hasFocus()); }},
        {"TextView from the list", Focus::List, Qt::Key_T, Qt::AltModifier, nullptr,
         [](T& t) { QCOMPARE(t.switchesToText(), 1); }},
        {"TextView from the tree", Focus::Tree, Qt::Key_T, Qt::AltModifier, nullptr,
         [](T& t) { QCOMPARE(t.switchesToText(), 1); }},
        {"PageRight: a page of the visible width", Focus::List, Qt::Key_Right, Qt::ShiftModifier, nullptr,
         [](T& t) {
             // A page is the width left for text, not the whole viewport, so no characters are
             // skipped between two pages.
             QCOMPARE(t.sideways()->pageStep(), t.textAreaWidth());
             QCOMPARE(t.sideways()->value(), t.textAreaWidth());
         }},
        {"PageLeft: a page back", Focus::List, Qt::Key_Left, Qt::ShiftModifier,
         [](T& t) { t.sideways()->setValue(t.sideways()->maximum()); },
         [](T& t) { QCOMPARE(t.sideways()->value(), t.sideways()->maximum() - t.textAreaWidth()); }},
        {"PageLeft: stays at the start", Focus::List, Qt::Key_Left, Qt::ShiftModifier, nullptr,
         [](T& t) { QCOMPARE(t.sideways()->value(), 0); }},
        {"ScrollEnd: the end of the widest line in view", Focus::List, Qt::Key_End, Qt::AltModifier,
         [](T& t) { t.fewRowsInView(); },
         [](T& t) {
             // The first hunk's long line ends at the right edge; the last
             // hunk's, wider, is out of view.
             const int wide = qRound(kWideLine * t.charWidth());
             // The bar's value is the left edge of what is shown, so the line's end meets the
             // right edge at its width less the text area. At 7 pixels a character and a text area
             // of 1000 that is 2240 - 1000 = 1240. One pixel is allowed for rounding.
             QVERIFY(qAbs(t.sideways()->value() - (wide - t.textAreaWidth())) <= 1);
             // The maximum belongs to the line of 1500 characters, so stopping short of it proves
             // that rows out of view were left aside.
             QVERIFY(t.sideways()->value() < t.sideways()->maximum());
             QCOMPARE(t.current(), -1);
         }},
        {"ScrollEnd: the file's widest line in view", Focus::List, Qt::Key_End, Qt::AltModifier,
         [](T& t) {
             // Goes first because it scrolls to the top itself. Scrolling down afterwards brings
             // the widest line into view.
             t.fewRowsInView();
             t.m_list->scrollToBottom();
         },
         [](T& t) { QCOMPARE(t.sideways()->value(), t.sideways()->maximum()); }},
        {"ScrollStart: where every line starts", Focus::List, Qt::Key_Home, Qt::AltModifier,
         [](T& t) {
             // A row other than the first is made current, so a jump to the top would show up as a
             // change.
             t.setCurrent(3);
             t.sideways()->setValue(t.sideways()->maximum() / 2);
         },
         [](T& t) {
             QCOMPARE(t.sideways()->value(), 0);
             QCOMPARE(t.current(), 3);  // no row step
         }},
        {"PageRight is no tree command", Focus::Tree, Qt::Key_Right, Qt::ShiftModifier, nullptr,
         [](T& t) { QCOMPARE(t.sideways()->value(), 0); }},
    };
    return cases;
}

// Makes a QApplication, which the widgets need, and runs the slots in their order. The moc file is
// included because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestCommands)
#include "test_commands.moc"
