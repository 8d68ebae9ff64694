// The find bar in a viewer: Ctrl+F opens it with the focus in its box,
// typing counts what the search of the whole patch finds, Esc closes it
// (from the box, and from the list before anything else), F3 and Shift+F3
// go from match to match across files in the tree's order, and a new
// keystroke stops the running search.

#include "fixtures.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "diffview/diffrowmodel.h"
#include "diffview/headerposition.h"
#include "search/findjob.h"
#include "viewer/findbar.h"
#include "viewer/quillmere.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace patch;
using namespace patch::ui;
using patch::test::GitRepo;

namespace {

// The engine's own count of `word` over the patch at `path`.
std::int64_t engineCount(const QString& path, const QString& word, std::int64_t* files = nullptr)
{
    const ScanOutcome outcome = test::scanFile(path);
    const FindJob job = makeFindJob(path, outcome, FindQuery(word, {}));
    std::int64_t total = 0, withMatches = 0;
    runFind(job, nullptr, [&](FindBatch&& batch) {
        for (const FindFileCount& c : batch.counts) {
            total += c.count;
            if (c.file >= 0 && c.count > 0)
                ++withMatches;
        }
    });
    if (files)
        *files = withMatches;
    return total;
}

// `count` lines, each "line N", with "needle" in the lines `withNeedle`.
QByteArray linesWith(int count, std::initializer_list<int> withNeedle)
{
    QByteArray out;
    for (int i = 1; i <= count; ++i) {
        out += "line " + QByteArray::number(i);
        for (int n : withNeedle)
            if (n == i)
                out += " needle";
        out += '\n';
    }
    return out;
}

struct Opened {
    ViewerHarness* h = nullptr;
    FindBar* bar = nullptr;
    DiffListView* list = nullptr;
};

}  // namespace

class TestFindBar : public QObject {
    Q_OBJECT
    GitRepo m_repo;
    QString m_patch;
    GitRepo m_bigRepo;
    QString m_bigPatch;

    bool loadInto(ViewerHarness& h, Opened& o)
    {
        h.window()->show();
        if (!QTest::qWaitForWindowExposed(h.window()))
            return false;
        h.window()->activateWindow();
        if (!QTest::qWaitForWindowActive(h.window()) || !h.load() || !h.waitForRows())
            return false;
        o.h = &h;
        o.list = h.viewer()->findChild<DiffListView*>();
        if (!o.list)
            return false;
        o.list->setFocus(Qt::OtherFocusReason);
        return waitUntil([&o] { return o.list->hasFocus(); });
    }

    // Ctrl+F in the list; the bar is made the first time.
    static void ctrlF(Opened& o)
    {
        QTest::keyClick(o.list, Qt::Key_F, Qt::ControlModifier);
        o.bar = o.h->viewer()->findChild<FindBar*>();
    }

    static bool searchFor(FindBar* bar, const char* text)
    {
        QSignalSpy finished(bar, &FindBar::searchFinished);
        QTest::keyClicks(bar->box(), QString::fromLatin1(text));
        return finished.wait(20000) || !finished.isEmpty();
    }

    // Loads, opens the bar and types `text`, until its search has ended.
    bool loadAndFind(ViewerHarness& h, Opened& o, const char* text)
    {
        if (!loadInto(h, o))
            return false;
        ctrlF(o);
        return o.bar && searchFor(o.bar, text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_repo.isValid());
        // In the tree's order: a/one (1 match), b/two (2), c/none (0),
        // d/three (3, one of them on a context line).
        m_repo.write("a/one.txt", linesWith(30, {}));
        m_repo.write("b/two.txt", linesWith(30, {}));
        m_repo.write("c/none.txt", linesWith(30, {}));
        m_repo.write("d/three.txt", linesWith(30, {11}));
        QVERIFY(m_repo.commitAll("Initial"));
        m_repo.write("a/one.txt", linesWith(30, {5}));
        m_repo.write("b/two.txt", linesWith(30, {5, 20}));
        m_repo.write("c/none.txt", linesWith(30, {}).replace("line 7\n", "line seven\n"));
        m_repo.write("d/three.txt", linesWith(30, {10, 11, 12}));
        QVERIFY(m_repo.commitAll("Needles"));
        m_patch = m_repo.writeScratch("needles.patch", m_repo.git({"diff", "HEAD~1", "HEAD"}));

        // Enough files and lines that a search is still running when the
        // next key comes, on most machines.
        QVERIFY(m_bigRepo.isValid());
        for (int f = 0; f < 200; ++f)
            m_bigRepo.write(QStringLiteral("f%1.txt").arg(f), test::numberedLines(400, "needle"));
        QVERIFY(m_bigRepo.commitAll("Initial"));
        for (int f = 0; f < 200; ++f)
            m_bigRepo.write(QStringLiteral("f%1.txt").arg(f), test::numberedLines(400, "needles"));
        QVERIFY(m_bigRepo.commitAll("Plural"));
        m_bigPatch = m_bigRepo.writeScratch("big.patch", m_bigRepo.git({"diff", "HEAD~1", "HEAD"}));
    }

    void init() { useTemporarySettings({}); }

    void ctrlFOpensWithTheTextSelected()
    {
        ViewerHarness h(m_patch);
        Opened o;
        QVERIFY(loadInto(h, o));
        QVERIFY(!h.viewer()->findChild<FindBar*>());
        ctrlF(o);
        QVERIFY(o.bar && o.bar->isOpen());
        QVERIFY(waitUntil([&o] { return o.bar->box()->hasFocus(); }));
        QTest::keyClicks(o.bar->box(), QStringLiteral("line"));
        QTest::keyClick(o.bar->box(), Qt::Key_Escape);
        QVERIFY(!o.bar->isOpen());
        ctrlF(o);
        QVERIFY(o.bar && o.bar->isOpen());
        QCOMPARE(o.bar->box()->selectedText(), QStringLiteral("line"));
    }

    void typingCountsWhatTheEngineFinds()
    {
        std::int64_t files = 0;
        const std::int64_t total = engineCount(m_patch, QStringLiteral("needle"), &files);
        QCOMPARE(total, std::int64_t(6));
        QCOMPARE(files, std::int64_t(3));
        ViewerHarness h(m_patch);
        Opened o;
        QVERIFY(loadAndFind(h, o, "needle"));
        QCOMPARE(o.bar->total(), total);
        QCOMPARE(o.bar->countText(), QStringLiteral("6 matches in 3 files"));
        QTest::keyClicks(o.bar->box(), QStringLiteral("zz"));
        QVERIFY(waitUntil([&o] { return !o.bar->isSearching() && o.bar->countText() == QLatin1String("No matches"); }));
    }

    void caseAndWholeWordToggles()
    {
        // The text typed, the toggles pressed and the matches; the bar
        // counts what the engine counts with the same options.
        struct Case {
            const char* text;
            bool caseSensitive;
            bool wholeWord;
            std::int64_t count;
        };
        const Case cases[] = {
            {"NEEDLE", false, false, 6}, {"NEEDLE", true, false, 0}, {"needl", false, false, 6},
            {"needl", false, true, 0},   {"needle", true, true, 6},
        };
        ViewerHarness h(m_patch);
        Opened o;
        QVERIFY(loadInto(h, o));
        ctrlF(o);
        QVERIFY(o.bar);
        auto* caseButton = o.bar->findChild<QAbstractButton*>(QStringLiteral("findCase"));
        auto* wordButton = o.bar->findChild<QAbstractButton*>(QStringLiteral("findWholeWord"));
        QVERIFY(caseButton && wordButton);
        const ScanOutcome outcome = test::scanFile(m_patch);
        for (const Case& c : cases) {
            const FindQuery query(QString::fromLatin1(c.text), {c.caseSensitive, c.wholeWord});
            const FindJob job = makeFindJob(m_patch, outcome, query);
            std::int64_t expected = 0;
            runFind(job, nullptr, [&](FindBatch&& batch) {
                for (const FindFileCount& fc : batch.counts)
                    expected += fc.count;
            });
            o.bar->box()->clear();
            caseButton->setChecked(c.caseSensitive);
            wordButton->setChecked(c.wholeWord);
            QSignalSpy finished(o.bar, &FindBar::searchFinished);
            QTest::keyClicks(o.bar->box(), QString::fromLatin1(c.text));
            QVERIFY(finished.wait(20000) || !finished.isEmpty());
            QCOMPARE(expected, c.count);
            QCOMPARE(o.bar->total(), expected);
        }
    }

    void escClosesTheBarBeforeAnythingElse()
    {
        ViewerHarness h(m_patch);
        Opened o;
        QVERIFY(loadInto(h, o));
        ctrlF(o);
        QVERIFY(o.bar && o.bar->isOpen());
        QTest::keyClick(o.bar->box(), Qt::Key_Escape);
        QVERIFY(!o.bar->isOpen());
        QVERIFY(!o.bar->box()->hasFocus());
        // Open again, the focus back in the list: Esc there closes the bar.
        ctrlF(o);
        QVERIFY(o.bar && o.bar->isOpen());
        o.list->setFocus(Qt::OtherFocusReason);
        QVERIFY(waitUntil([&o] { return o.list->hasFocus(); }));
        QTest::keyClick(o.list, Qt::Key_Escape);
        QVERIFY(!o.bar->isOpen());
    }

    void nextAndPreviousFollowTheTree()
    {
        const ScanOutcome outcome = test::scanFile(m_patch);
        auto indexOf = [&outcome](const char* path) {
            const DiffFile* f = test::fileNamed(outcome, QString::fromLatin1(path));
            return f ? int(f - outcome.files.constData()) : -1;
        };
        ViewerHarness h(m_patch);
        Opened o;
        QVERIFY(loadAndFind(h, o, "needle"));
        // The key pressed, where it is pressed, the file then shown and
        // the counter.
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            bool inBox;
            const char* file;
            const char* count;
        };
        const Step steps[] = {
            {Qt::Key_F3, Qt::NoModifier, false, "a/one.txt", "1 of 6 matches in 3 files"},
            {Qt::Key_F3, Qt::NoModifier, false, "b/two.txt", "2 of 6 matches in 3 files"},
            {Qt::Key_Return, Qt::NoModifier, true, "b/two.txt", "3 of 6 matches in 3 files"},
            {Qt::Key_F3, Qt::NoModifier, true, "d/three.txt", "4 of 6 matches in 3 files"},
            {Qt::Key_F3, Qt::ShiftModifier, false, "b/two.txt", "3 of 6 matches in 3 files"},
            {Qt::Key_Return, Qt::ShiftModifier, true, "b/two.txt", "2 of 6 matches in 3 files"},
            {Qt::Key_F3, Qt::ShiftModifier, false, "a/one.txt", "1 of 6 matches in 3 files"},
            // Round the start to the last match.
            {Qt::Key_F3, Qt::ShiftModifier, false, "d/three.txt", "6 of 6 matches in 3 files"},
            {Qt::Key_F3, Qt::NoModifier, false, "a/one.txt", "1 of 6 matches in 3 files"},
        };
        auto* model = h.viewer()->findChild<DiffRowModel*>();
        QVERIFY(model);
        for (const Step& s : steps) {
            QWidget* target = s.inBox ? static_cast<QWidget*>(o.bar->box()) : static_cast<QWidget*>(o.list);
            target->setFocus(Qt::OtherFocusReason);
            QVERIFY(waitUntil([target] { return target->hasFocus(); }));
            QTest::keyClick(target, s.key, s.mods);
            QCOMPARE(h.viewer()->currentFile(), indexOf(s.file));
            QCOMPARE(o.bar->countText(), QString::fromLatin1(s.count));
            // Once the file's rows are shown the match's line is current.
            QVERIFY(h.waitForRows());
            QVERIFY(waitUntil([&o, model] {
                const DisplayRow* r = model->rowAt(o.list->currentIndex().row());
                const DiffRow* line = r ? model->diffRow(r->leftRow) : nullptr;
                return line && line->text.contains(QLatin1String("needle"));
            }));
        }
    }

    void aNewKeystrokeStopsTheRunningSearch()
    {
        ViewerHarness h(m_bigPatch);
        Opened o;
        QVERIFY(loadInto(h, o));
        ctrlF(o);
        QVERIFY(o.bar);
        QTest::keyClicks(o.bar->box(), QStringLiteral("needle"));
        o.bar->searchNow();
        QVERIFY(o.bar->isSearching());
        // Every line of the patch holds the word; the next key makes a word
        // found nowhere. Whatever the stopped search had found before the
        // key is dropped, and nothing of it comes after.
        QSignalSpy finished(o.bar, &FindBar::searchFinished);
        QTest::keyClick(o.bar->box(), Qt::Key_Q);
        QVERIFY(!o.bar->isSearching());
        QVERIFY(finished.wait(20000) || !finished.isEmpty());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(o.bar->total(), std::int64_t(0));
        QCOMPARE(o.bar->countText(), QStringLiteral("No matches"));
        // The same word searched to its end finds every line.
        QTest::keyClick(o.bar->box(), Qt::Key_Backspace);
        QVERIFY(finished.wait(20000));
        QCOMPARE(o.bar->total(), engineCount(m_bigPatch, QStringLiteral("needle")));
        QVERIFY(o.bar->total() > 1000);
        const QString expected = groupedCount(o.bar->total()) + QStringLiteral(" matches in 200 files");
        QCOMPARE(o.bar->countText(), expected);
    }
};

QTEST_MAIN(TestFindBar)
#include "test_findbar.moc"
