// The file tree pane and its filter box: selection signals, keys, the
// no-match message, the counter and the painted rows. The context menu is
// checked in test_filetreemenu.

#include "document/pathtree.h"
#include "filetree/filefilterbox.h"
#include "filetree/filetree.h"
#include "filetree/filetreemodel.h"
#include "settings/settings.h"
#include "treefixtures.h"
#include "treepane.h"
#include "theme/changeshades.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <limits>

using namespace patch;
using namespace patch::ui;
using patch::test::changedFile;
using patch::test::commitOf;
using patch::test::outcomeOf;
using patch::test::Pane;
using patch::test::sampleOutcome;

namespace {

// Renders the markup and returns only the characters a reader would see. Escaped text comes back
// as typed, while markup that was interpreted loses its tags, so comparing the result with the
// filter text shows which happened. The end of a paragraph becomes a line break.
QString shownText(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

}  // namespace

// QtTest runs initTestCase() first and then the slots in declaration order. Each test builds its
// own pane or filter box, so the one thing carried from test to test is the Settings state and the
// directory behind it.
class TestFileTree : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listAccess();

    void counter_data();
    void counter();
    void counterWithFilesOutsideCommits();
    void filterToolTip_data();
    void filterToolTip();

    void noMatchMessage_data();
    void noMatchMessage();
    void messageFollowsTheView();
    void messageLinkClearsFilter();
    void sameKeyKeepsTheRows();

    void everythingExpanded();
    void rowsFollowTheScale();
    void keys_data();
    void keys();
    void keysWinOverWindowShortcuts();
    void clickSelects();
    void arrowsSelect();
    void newSourceClearsCurrent();
    void filteredSelectionComesBack();
    void selectingReportsNothingBack();

    void paintsSelectionAndTheme();
    void hoverFill();

private:
    // Holds the files that Settings is pointed at, so it has to outlive every test. It is deleted
    // together with the test object.
    QTemporaryDir m_settingsDir;
};

void TestFileTree::initTestCase()
{
    // Key bindings come from a settings file of our own, never the user's.
    QVERIFY(m_settingsDir.isValid());
    // The fresh directory has no ini file yet, so the tests run with the built-in key bindings
    // until filterToolTip() writes one.
    Settings::reinitializeForTesting({m_settingsDir.path(), m_settingsDir.filePath("user")});
}

void TestFileTree::counter_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    // The counter is meant to appear only when the filter hides something. 12 of 12 and 0 of 0
    // both give an empty text, while 0 of 5 hides everything and is still shown as "0/5".
    QTest::newRow("all match") << 12 << 12 << QString();
    QTest::newRow("some match") << 3 << 12 << QStringLiteral("3/12");
    QTest::newRow("none match") << 0 << 5 << QStringLiteral("0/5");
    QTest::newRow("no files") << 0 << 0 << QString();
}

void TestFileTree::counter()
{
    QFETCH(int, shown);
    QFETCH(int, total);
    QFETCH(QString, text);
    FileFilterBox box;
    box.setCounts(shown, total);
    QCOMPARE(box.countLabel()->text(), text);
    // isHidden() is asked instead of isVisible() because the box is never shown: without a shown
    // window isVisible() would be false in every case.
    QCOMPARE(box.countLabel()->isHidden(), text.isEmpty());
    // A new scale keeps the counts.
    box.applyScale(UiScale{1.5});
    QCOMPARE(box.countLabel()->text(), text);
    // 36 is a height of 24 at factor 1.5.
    QCOMPARE(box.edit()->minimumHeight(), 36);
}

void TestFileTree::counterWithFilesOutsideCommits()
{
    // Files outside both mails are still rows, so an empty filter hides
    // nothing and the counter stays empty.
    ScanOutcome o = sampleOutcome();
    // Files 2 and 3 belong to neither commit. Counting only files reached through commits would
    // give 2 of 4 and show a counter although no filter is set.
    o.commits = {commitOf("one", {0}), commitOf("two", {1})};
    Pane pane(std::move(o));
    FileFilterBox box;
    // The total has to be read from the pane's outcome, since the local one was moved into it.
    box.setCounts(pane.widget.matchCount(), pane.outcome.files.size());
    QCOMPARE(box.countLabel()->text(), QString());
    pane.widget.setFilter(QStringLiteral("txt"));
    box.setCounts(pane.widget.matchCount(), pane.outcome.files.size());
    // Of the four files only top.txt contains "txt".
    QCOMPARE(box.countLabel()->text(), QStringLiteral("1/4"));
}

void TestFileTree::filterToolTip_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("default") << QByteArray() << QStringLiteral("Filter files (Ctrl+Shift+F)");
    // The bar in the ini value separates alternative keys, which the tool-tip joins with a slash.
    QTest::newRow("two keys") << QByteArray("[Shortcuts]\nFocusFilter=Ctrl+Shift+F|F3\n")
                              << QStringLiteral("Filter files (Ctrl+Shift+F / F3)");
    // A key that is present but empty means no binding at all, not the default one, and the
    // parentheses disappear with it.
    QTest::newRow("no keys") << QByteArray("[Shortcuts]\nFocusFilter=\n") << QStringLiteral("Filter files");
}

void TestFileTree::filterToolTip()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, toolTip);
    QFile file(m_settingsDir.filePath("quillmere.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ini);
    // Closing flushes the text to disk, which must happen before Settings reads the file again.
    file.close();
    Settings::reinitializeForTesting({m_settingsDir.path(), m_settingsDir.filePath("user")});
    // Built after the settings are reloaded, so the tool-tip it starts with reflects the ini just
    // written.
    FileFilterBox box;
    QCOMPARE(box.edit()->toolTip(), toolTip);
    QCOMPARE(box.edit()->placeholderText(), QStringLiteral("Filter files"));
    QVERIFY(box.edit()->isClearButtonEnabled());
    // Removing the file and loading once more puts the default bindings back. Later tests press
    // Ctrl+Shift+F and Return and must not inherit the bindings of the last data row.
    QVERIFY(file.remove());
    Settings::reinitializeForTesting({m_settingsDir.path(), m_settingsDir.filePath("user")});
}

void TestFileTree::noMatchMessage_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("shown");  // empty: no message

    QTest::newRow("matches") << QStringLiteral("src") << QString();
    // Blanks alone count as no filter, so every row stays and there is nothing to report.
    QTest::newRow("blanks only") << QStringLiteral("   ") << QString();
    QTest::newRow("nothing") << QStringLiteral("zzz") << QStringLiteral("No files match \"zzz\"\nClear filter");
    QTest::newRow("markup stays text") << QStringLiteral("<b>x</b>")
                                       << QStringLiteral("No files match \"<b>x</b>\"\nClear filter");
    // The message quotes the filter as typed, surrounding blanks included, although
    // sameKeyKeepsTheRows() shows that these blanks make no difference to what matches.
    QTest::newRow("blanks kept in the quote") << QStringLiteral(" q&a ")
                                              << QStringLiteral("No files match \" q&a \"\nClear filter");
}

void TestFileTree::noMatchMessage()
{
    QFETCH(QString, filter);
    QFETCH(QString, shown);
    Pane pane;
    pane.widget.setFilter(filter);
    QCOMPARE(pane.label->isHidden(), shown.isEmpty());
    if (shown.isEmpty())
        return;
    QCOMPARE(shownText(pane.label->text()), shown);
    // The exact markup is compared as well, because the rendered text says nothing about the
    // colours or the link target. The user's text enters it escaped: "<b>" has to appear as
    // "&lt;b&gt;".
    QCOMPARE(pane.label->text(),
             QStringLiteral("<p style='color:#212121;'>No files match &quot;%1&quot;</p>"
                            "<a href='clear' style='color:#0288d1;'>Clear filter</a>")
                 .arg(filter.toHtmlEscaped()));
    // The message already on display must be rebuilt in the dark colours straight away, without
    // waiting for another filter change.
    pane.widget.setDark(true);
    QVERIFY(pane.label->text().startsWith(QStringLiteral("<p style='color:#eeeeee;'>")));
    pane.widget.setFilter(QString());
    QVERIFY(pane.label->isHidden());
}

void TestFileTree::messageFollowsTheView()
{
    Pane pane;
    pane.widget.setScale(UiScale{1.5});
    pane.widget.show();
    // Geometry can be relied on only after the window is exposed and its layout has run.
    QVERIFY(QTest::qWaitForWindowExposed(&pane.widget));
    pane.widget.setFilter(QStringLiteral("nothing here"));
    // The label covers the view except for a margin of 12 on the left and right, which is 8 at
    // factor 1.5.
    QCOMPARE(pane.label->geometry(), pane.view->geometry().adjusted(12, 0, -12, 0));
    pane.widget.resize(420, 260);
    QCOMPARE(pane.label->geometry(), pane.view->geometry().adjusted(12, 0, -12, 0));
    // The pane is 420 wide and loses 12 on each side, leaving 396. This also pins the view to the
    // full width of the pane.
    QCOMPARE(pane.label->width(), 420 - 24);

    // The filter box arriving in the header strip moves the view down.
    const int top = pane.view->geometry().top();
    auto* strip = pane.widget.headerStrip();
    strip->layout()->addWidget(new FileFilterBox(strip));
    // The layout reacts to the new child through posted events, so the check spins the event loop
    // until the view has moved. The label must have followed by then, although the pane itself was
    // not resized.
    QTRY_VERIFY(pane.view->geometry().top() > top);
    QCOMPARE(pane.label->geometry(), pane.view->geometry().adjusted(12, 0, -12, 0));
}

void TestFileTree::messageLinkClearsFilter()
{
    Pane pane;
    QSignalSpy clear(&pane.widget, &FileTree::clearFilterRequested);
    pane.widget.setFilter(QStringLiteral("zzz"));
    // Emitting the label's own signal stands in for a click on the link, so the test needs neither
    // a shown window nor the link's position.
    emit pane.label->linkActivated(QStringLiteral("clear"));
    QCOMPARE(clear.count(), 1);
}

void TestFileTree::sameKeyKeepsTheRows()
{
    Pane pane;
    // Each rebuild of the rows shows up as one model reset, which makes this count a measure of
    // the work a filter change causes.
    QSignalSpy resets(pane.view->model(), &QAbstractItemModel::modelReset);
    pane.widget.setFilter(QStringLiteral("zzz"));
    QCOMPARE(resets.count(), 1);
    // Only the text changes: the message quotes it, the rows stay.
    pane.widget.setFilter(QStringLiteral(" ZZZ "));
    // " ZZZ " comes down to the same key as "zzz" once blanks at the ends and case are ignored, so
    // a second reset would be wasted. It would also throw away the view's state for nothing.
    QCOMPARE(resets.count(), 1);
    QVERIFY(!pane.label->isHidden());
    QCOMPARE(shownText(pane.label->text()), QStringLiteral("No files match \" ZZZ \"\nClear filter"));

    // The tree filtered behind the pane's back is shown by the next call
    // even with the same text.
    pane.tree.setFilter(QStringLiteral("readme"));
    pane.widget.setFilter(QStringLiteral("readme"));
    QCOMPARE(resets.count(), 2);
    QVERIFY(pane.label->isHidden());
    // File 2 is readme.md and matches; file 0 does not and so has no row.
    QVERIFY(pane.fileIndex(2).isValid());
    QVERIFY(!pane.fileIndex(0).isValid());
}

void TestFileTree::everythingExpanded()
{
    ScanOutcome o = sampleOutcome();
    // Two commits with files from different directories give three levels to walk: commit,
    // directory and file.
    o.commits = {commitOf("one", {0, 2}), commitOf("two", {1, 3})};
    Pane pane(std::move(o));
    const QAbstractItemModel* model = pane.view->model();
    // A std::function is used because the lambda calls itself. A failing QVERIFY leaves only the
    // current call of the lambda, but QtTest still records the failure.
    std::function<void(const QModelIndex&)> check = [&](const QModelIndex& parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            // Rows without children have no expanded state worth checking, so only parents are
            // tested and entered.
            if (model->rowCount(i) > 0) {
                QVERIFY(pane.view->isExpanded(i));
                check(i);
            }
        }
    };
    check({});
    // Collapsing first makes sure that the expansion seen after the filter comes from the filter
    // change and is not left over from before.
    pane.view->collapseAll();
    pane.widget.setFilter(QStringLiteral("c"));
    check({});
}

void TestFileTree::rowsFollowTheScale()
{
    Pane pane;
    pane.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane.widget));
    const QModelIndex dir = pane.view->model()->index(0, 0);
    QCOMPARE(pane.view->visualRect(pane.fileIndex(1)).height(), 22);
    // A collapsed directory shows whether setScale() expands the tree again; without this the
    // check inside the loop would pass by itself.
    pane.view->collapse(dir);
    for (const double factor : {2.0, 0.5}) {
        pane.widget.setScale(UiScale{factor});
        const int height = UiScale{factor}.px(22);
        QVERIFY(pane.view->isExpanded(dir));
        QCOMPARE(pane.view->visualRect(dir).height(), height);
        // The file lies inside the directory collapsed above, so a full row height also proves
        // that its row is laid out again.
        QCOMPARE(pane.view->visualRect(pane.fileIndex(1)).height(), height);
        // Rows: src/ui, a.c, b.c, docs, readme.md, top.txt.
        QCOMPARE(pane.view->visualRect(pane.fileIndex(3)).top(), 5 * height);
    }
    // A factor no display has counts as 1.
    for (const double unusable : {std::numeric_limits<double>::infinity(), 1e300}) {
        // Infinity and a finite but huge factor are both covered, since a check for infinity alone
        // would let 1e300 through to the pixel conversion.
        pane.widget.setScale(UiScale{unusable});
        QCOMPARE(pane.view->visualRect(pane.fileIndex(1)).height(), 22);
        QCOMPARE(pane.view->indentation(), 12);
    }
}

void TestFileTree::keys_data()
{
    QTest::addColumn<QString>("row");  // "file", "directory" or "commit"
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("focusDiff");
    // Says whether a row that was collapsed before the key press is expanded after it.
    QTest::addColumn<bool>("expands");

    QTest::newRow("Return on a file") << "file" << int(Qt::Key_Return) << true << false;
    QTest::newRow("Enter on a file") << "file" << int(Qt::Key_Enter) << true << false;
    QTest::newRow("Right on a file") << "file" << int(Qt::Key_Right) << true << false;
    // Right keeps its usual tree meaning on a row with children and asks for the diff only on a
    // file.
    QTest::newRow("Right on a directory") << "directory" << int(Qt::Key_Right) << false << true;
    // Return on a directory does nothing in the pane: no request and no expansion.
    // keysWinOverWindowShortcuts() shows where the key goes instead.
    QTest::newRow("Return on a directory") << "directory" << int(Qt::Key_Return) << false << false;
    QTest::newRow("Right on a commit") << "commit" << int(Qt::Key_Right) << false << true;
}

void TestFileTree::keys()
{
    QFETCH(QString, row);
    QFETCH(int, key);
    QFETCH(bool, focusDiff);
    QFETCH(bool, expands);
    ScanOutcome o = sampleOutcome();
    // With commits present the top-level rows are commits and the directories move one level down,
    // which gives all three kinds of row in one tree.
    o.commits = {commitOf("one", {0, 1}), commitOf("two", {2, 3})};
    Pane pane(std::move(o));
    QSignalSpy focus(&pane.widget, &FileTree::focusDiffRequested);

    // Row 0 is the first commit, its first child the directory src/ui.
    const QModelIndex commit = pane.view->model()->index(0, 0);
    const QModelIndex dir = pane.view->model()->index(0, 0, commit);
    const QModelIndex target = row == "file" ? pane.fileIndex(0) : row == "directory" ? dir : commit;
    // Starting collapsed makes an expansion attributable to the key. A file row has nothing to
    // collapse.
    if (row != "file")
        pane.view->collapse(target);
    pane.view->setCurrentIndex(target);
    // The Enter key of the number pad arrives with the keypad modifier, so a handler that insists
    // on no modifiers at all would miss it.
    QTest::keyClick(pane.view, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(focus.count(), focusDiff ? 1 : 0);
    if (row != "file")
        QCOMPARE(pane.view->isExpanded(target), expands);
}

namespace {

// Takes the keys it is given and counts the key presses it sees.
class KeyTaker : public QObject {
public:
    explicit KeyTaker(int key) : m_key(key) {}
    int seen = 0;

protected:
    // Counts every key press, taken or not, and stops only the chosen key by returning true. Other
    // events pass uncounted, so the press and release sent by one keyClick() add up to one.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        ++seen;
        return static_cast<QKeyEvent*>(event)->key() == m_key;
    }

private:
    int m_key;
};

}  // namespace

void TestFileTree::listAccess()
{
    // Declared before the pane so that it is destroyed after it. The pane's widget is a child of
    // this window but is owned by the pane, and a parent going first would try to delete it.
    QWidget window;
    Pane pane;
    pane.widget.setParent(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    // A widget has keyboard focus only while its window is active, so the focus checks below
    // depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(pane.widget.isList(pane.view));
    QVERIFY(!pane.widget.isList(&pane.widget));
    // A null widget is a valid question and gets the answer no.
    QVERIFY(!pane.widget.isList(nullptr));

    pane.widget.focusList(Qt::OtherFocusReason);
    QVERIFY(pane.view->hasFocus());
    QVERIFY(pane.widget.listHasFocus());
    pane.widget.setFocusPolicy(Qt::StrongFocus);
    // The focus now sits on the pane itself. listHasFocus() must answer for the list alone, not
    // for everything inside the pane.
    pane.widget.setFocus();
    QVERIFY(!pane.widget.listHasFocus());

    // A filter installed through the pane sees the list's keys before the
    // pane: a key it takes never asks for the diff's focus.
    pane.view->setFocus();
    // A file row has to be current, since on other rows these keys do not ask for the diff.
    pane.view->setCurrentIndex(pane.fileIndex(1));
    QSignalSpy focus(&pane.widget, &FileTree::focusDiffRequested);
    KeyTaker taker(Qt::Key_Return);
    pane.widget.installListFilter(&taker);
    QTest::keyClick(pane.view, Qt::Key_Return);
    // The filter saw Return and took it, so the pane did not act. Right is then seen but not
    // taken, giving 2 seen and 1 request. After the removal Return gives a second request while
    // the seen count stays at 2.
    QCOMPARE(taker.seen, 1);
    QCOMPARE(focus.count(), 0);
    QTest::keyClick(pane.view, Qt::Key_Right);  // not taken: the pane's own
    QCOMPARE(taker.seen, 2);
    QCOMPARE(focus.count(), 1);
    pane.widget.removeListFilter(&taker);
    QTest::keyClick(pane.view, Qt::Key_Return);
    QCOMPARE(taker.seen, 2);
    QCOMPARE(focus.count(), 2);
}

void TestFileTree::keysWinOverWindowShortcuts()
{
    QWidget window;
    Pane pane;
    pane.widget.setParent(&window);
    // These shortcuts cover the whole window and use the same keys as the tree, so for each press
    // one side has to give way.
    QShortcut returnShortcut(QKeySequence(Qt::Key_Return), &window);
    QShortcut rightShortcut(QKeySequence(Qt::Key_Right), &window);
    QShortcut filterShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")), &window);
    QSignalSpy returnFired(&returnShortcut, &QShortcut::activated);
    QSignalSpy rightFired(&rightShortcut, &QShortcut::activated);
    QSignalSpy filterFired(&filterShortcut, &QShortcut::activated);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    pane.view->setFocus();
    pane.view->setCurrentIndex(pane.fileIndex(1));
    QSignalSpy focus(&pane.widget, &FileTree::focusDiffRequested);

    QTest::keyClick(pane.view, Qt::Key_Return);
    QTest::keyClick(pane.view, Qt::Key_Right);
    // One request for each of the two keys. Qt first offers a key to the focused widget as a
    // shortcut override, and only a key accepted there arrives as a normal press instead of firing
    // the shortcut.
    QCOMPARE(focus.count(), 2);
    QCOMPARE(returnFired.count(), 0);
    QCOMPARE(rightFired.count(), 0);
    // Keys the tree does not handle still reach the window's shortcuts.
    QTest::keyClick(pane.view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(filterFired.count(), 1);
    // On a directory row Return is not the tree's: the shortcut gets it.
    pane.view->setCurrentIndex(pane.view->model()->index(0, 0));
    QTest::keyClick(pane.view, Qt::Key_Return);
    QCOMPARE(returnFired.count(), 1);
    // Still the two requests from the file row; the Return on the directory added none.
    QCOMPARE(focus.count(), 2);
}

void TestFileTree::clickSelects()
{
    Pane pane;
    pane.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane.widget));
    QSignalSpy selected(&pane.widget, &FileTree::fileSelected);
    // The row's position is known only once the view has been shown and laid out.
    const QPoint p = pane.centreOf(pane.fileIndex(1));
    QTest::mouseClick(pane.view->viewport(), Qt::LeftButton, {}, p);
    // A click on a new row reports twice, once because the row becomes current and once for the
    // click itself. Receivers must cope with the same file arriving twice in a row.
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(0).at(0).toInt(), 1);
    QCOMPARE(selected.at(1).at(0).toInt(), 1);
    // Already current: the click alone reports it again.
    QTest::mouseClick(pane.view->viewport(), Qt::LeftButton, {}, p);
    QCOMPARE(selected.count(), 3);
    // A directory row reports nothing.
    selected.clear();
    // Top-level row 1 is the directory docs, which follows src/ui.
    QTest::mouseClick(pane.view->viewport(), Qt::LeftButton, {}, pane.centreOf(pane.view->model()->index(1, 0)));
    QCOMPARE(selected.count(), 0);
}

void TestFileTree::arrowsSelect()
{
    Pane pane;
    // Done before the spy exists, so the counts below hold only the moves made by key.
    pane.widget.selectFile(0);
    QSignalSpy selected(&pane.widget, &FileTree::fileSelected);
    QTest::keyClick(pane.view, Qt::Key_Down);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 1);
    // Onto the directory row "docs": no file.
    QTest::keyClick(pane.view, Qt::Key_Down);
    QCOMPARE(selected.count(), 1);
    // Three presses walk from a.c over b.c and docs to readme.md, but only the two files are
    // reported, as 1 and then 2.
    QTest::keyClick(pane.view, Qt::Key_Down);
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(1).at(0).toInt(), 2);
}

void TestFileTree::newSourceClearsCurrent()
{
    Pane pane;
    pane.widget.selectFile(2);
    QCOMPARE(pane.view->currentIndex(), pane.fileIndex(2));
    // This source also has a file 2, so a pane that remembered only the number would select
    // three.c here by mistake.
    ScanOutcome other = outcomeOf({"x/one.c", "x/two.c", "three.c"});
    PathTree otherTree;
    otherTree.build(&other);
    pane.widget.setSource(&other, &otherTree);
    QVERIFY(!pane.view->currentIndex().isValid());
    // A later filter does not bring the old file's index back.
    pane.widget.setFilter(QStringLiteral("c"));
    QVERIFY(!pane.view->currentIndex().isValid());
    // All three paths contain "c", so nothing is filtered out.
    QCOMPARE(pane.widget.matchCount(), 3);
    // Detaches the pane from the second source before the end of the test. Both of its objects are
    // declared after the pane and are therefore destroyed first. Without a source a filter is
    // still accepted and matches nothing.
    pane.widget.setSource(nullptr, nullptr);
    pane.widget.setFilter(QStringLiteral("c"));
    QCOMPARE(pane.widget.matchCount(), 0);
    QCOMPARE(pane.view->model()->rowCount(), 0);
}

void TestFileTree::filteredSelectionComesBack()
{
    Pane pane;
    pane.widget.setFilter(QStringLiteral("readme"));
    QSignalSpy selected(&pane.widget, &FileTree::fileSelected);
    pane.widget.selectFile(0);
    // The filter leaves file 0 without a row, so no row can be current; the pane has to remember
    // the choice until the row returns.
    QVERIFY(!pane.view->currentIndex().isValid());
    QCOMPARE(selected.count(), 0);
    pane.widget.setFilter(QString());
    QCOMPARE(pane.view->currentIndex(), pane.fileIndex(0));
    // The file was chosen by the caller: its row coming back is no news.
    QCOMPARE(selected.count(), 0);
    // The user's next move is.
    QTest::keyClick(pane.view, Qt::Key_Down);
    // Down goes from the restored a.c to b.c, which also shows that the restored row is the real
    // starting point for the keyboard.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 1);
}

void TestFileTree::selectingReportsNothingBack()
{
    Pane pane;
    QSignalSpy selected(&pane.widget, &FileTree::fileSelected);
    // The list jumps forwards and backwards and repeats 3, so moving to a new row and choosing the
    // current one again are both covered. A report from either would send the caller's own choice
    // back to it.
    for (const int file : {2, 0, 3, 3, 1}) {
        pane.widget.selectFile(file);
        QCOMPARE(pane.view->currentIndex(), pane.fileIndex(file));
    }
    QCOMPARE(selected.count(), 0);
    // The user moves back onto a file the caller had selected before.
    QTest::keyClick(pane.view, Qt::Key_Up);
    QCOMPARE(selected.count(), 1);
    // The last file selected was 1 (b.c), and one row up from it is file 0 (a.c).
    QCOMPARE(selected.at(0).at(0).toInt(), 0);
}

void TestFileTree::paintsSelectionAndTheme()
{
    for (const bool dark : {false, true}) {
        Pane pane;
        pane.widget.setDark(dark);
        pane.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane.widget));
        pane.widget.selectFile(3);
        const QRect row = pane.view->visualRect(pane.fileIndex(3));
        // The image is read with widget coordinates, which match its pixels only at a device pixel
        // ratio of 1.
        const QImage image = pane.view->viewport()->grab().toImage();
        // A spot close to the right edge and just under the top of the row, clear of the name and
        // the change bar, so only the background is sampled.
        const QPoint inRow(row.right() - 2, row.top() + 1);
        // Comparing rgb() values looks at the 8-bit colours alone, whereas comparing QColor
        // objects would also compare how each colour is stored.
        QCOMPARE(image.pixelColor(inRow).rgb(), selection(dark).rgb());
        // Below the last row: the view's base colour.
        QCOMPARE(image.pixelColor(5, image.height() - 3).rgb(), ui::window(dark).rgb());
        // The red squares of top.txt's change bar (7 removed of 7), in the
        // red that reads on the selection.
        QCOMPARE(image.pixelColor(row.right() - 6 - 24 + 1, row.center().y()).rgb(), ui::redOnSelection().rgb());
    }
}

void TestFileTree::hoverFill()
{
    Pane pane;
    pane.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane.widget));
    const QRect row = pane.view->visualRect(pane.fileIndex(2));
    const QPoint probe(row.right() - 2, row.top() + 1);
    // Taken before the mouse moves, this fixes the plain background and proves that the later
    // change comes from hovering.
    QCOMPARE(pane.view->viewport()->grab().toImage().pixelColor(probe).rgb(), ui::window(false).rgb());
    QTest::mouseMove(pane.view->viewport(), row.center());
    // The hover state reaches the view through events, so a new image is grabbed on each try until
    // the colour changes.
    QTRY_VERIFY(pane.view->viewport()->grab().toImage().pixelColor(probe).rgb() != ui::window(false).rgb());
    const QColor hovered = pane.view->viewport()->grab().toImage().pixelColor(probe);
    // Black at 14 of 255 over white.
    QVERIFY2(std::abs(hovered.red() - 241) <= 1 && hovered.red() == hovered.blue(), qPrintable(hovered.name()));
}

// The test class is declared in a source file, so its generated meta-object code has to be
// included after it.
QTEST_MAIN(TestFileTree)
#include "test_filetree.moc"
