// The find bar in a viewer: Ctrl+F opens it with the focus in its box,
// typing counts what the search of the whole patch finds, Esc closes it
// (from the box, and from the list before anything else), F3 and Shift+F3
// go from match to match across files in the tree's order (a fold hiding
// the match opens, the sideways scroll shows it, a commit's message is
// opened in the card before its commit's files, a file over the row limits
// shows its note), and a new keystroke stops the running search.

#include "fixtures.h"
#include "viewerharness.h"

#include "diffview/difflistview.h"
#include "diffview/diffrowdelegate.h"
#include "diffview/diffrowmodel.h"
#include "header/commitcard.h"
#include "materialize/limits.h"
#include "diffview/headerposition.h"
#include "search/findjob.h"
#include "viewer/findbar.h"
#include "viewer/quillmere.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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

// The index of the file shown as `path`; -1 when there is none.
int fileIndex(const ScanOutcome& outcome, const QString& path)
{
    const DiffFile* f = test::fileNamed(outcome, path);
    return f ? int(f - outcome.files.constData()) : -1;
}

// The line of the list's current row (its left side, else its right).
const DiffRow* currentLine(const Opened& o)
{
    const auto* model = static_cast<const DiffRowModel*>(o.list->model());
    const DisplayRow* r = model->rowAt(o.list->currentIndex().row());
    if (!r || (r->kind != DisplayRowKind::Single && r->kind != DisplayRowKind::Pair))
        return nullptr;
    return model->diffRow(r->leftRow >= 0 ? r->leftRow : r->rightRow);
}

// Whether a side of the current row holds a line that `test` accepts.
bool currentHas(const Opened& o, const std::function<bool(const QString&)>& test)
{
    const auto* model = static_cast<const DiffRowModel*>(o.list->model());
    const DisplayRow* r = model->rowAt(o.list->currentIndex().row());
    if (!r)
        return false;
    const DiffRow* left = model->diffRow(r->leftRow);
    const DiffRow* right = model->diffRow(r->rightRow);
    return (left && test(left->text)) || (right && test(right->text));
}

// F3 (Shift+F3 for `dir` < 0) in the list, or in the find box while a
// file without rows hides the list, then the shown file's rows.
bool stepInList(const Opened& o, int dir)
{
    QWidget* target = o.list->isVisible() ? static_cast<QWidget*>(o.list) : o.bar->box();
    target->setFocus(Qt::OtherFocusReason);
    if (!waitUntil([target] { return target->hasFocus(); }))
        return false;
    QTest::keyClick(target, Qt::Key_F3, dir < 0 ? Qt::ShiftModifier : Qt::NoModifier);
    return o.h->waitForRows();
}

// The current row lies in the list's viewport.
bool currentInView(const Opened& o)
{
    const QRect r = o.list->visualRect(o.list->currentIndex());
    return r.isValid() && o.list->viewport()->rect().intersects(r);
}

// The texts of the diff pane's lines shown (its header and status lines).
QStringList paneTexts(const QWidget* viewer)
{
    QStringList texts;
    for (const QLabel* label : viewer->findChildren<QLabel*>())
        if (label->isVisible() && label->parentWidget() && label->parentWidget()->inherits("patch::ui::DiffPane"))
            texts << label->text();
    return texts;
}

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

    // Steps through the needles of the patch at `patch`: one in the file
    // of each of two commits, two in the second's message.
    void stepThroughMessages(const QString& patch)
    {
        const ScanOutcome outcome = test::scanFile(patch);
        QCOMPARE(outcome.commits.size(), 2);
        const int a = fileIndex(outcome, QStringLiteral("a.txt"));
        const int b = fileIndex(outcome, QStringLiteral("b.txt"));

        ViewerHarness h(patch);
        Opened o;
        QVERIFY(loadAndFind(h, o, "needle"));
        QCOMPARE(o.bar->countText(), QStringLiteral("4 matches in 2 files"));
        auto* card = h.viewer()->findChild<CommitCard*>();
        auto* panel = card ? card->findChild<QPlainTextEdit*>() : nullptr;
        QVERIFY(card && panel);
        QVERIFY(!card->messageOpen());
        // The direction, the file shown, the counter, and the needle of the
        // second commit's message selected in its panel (0: none).
        struct Step {
            int dir;
            int file;
            const char* count;
            int inMessage;
        };
        const Step steps[] = {
            {+1, a, "1 of 4 matches in 2 files", 0}, {+1, b, "2 of 4 matches in 2 files", 1},
            {+1, b, "3 of 4 matches in 2 files", 2}, {+1, b, "4 of 4 matches in 2 files", 0},
            {+1, a, "1 of 4 matches in 2 files", 0}, {-1, b, "4 of 4 matches in 2 files", 0},
            {-1, b, "3 of 4 matches in 2 files", 2}, {-1, b, "2 of 4 matches in 2 files", 1},
            {-1, a, "1 of 4 matches in 2 files", 0},
        };
        for (const Step& s : steps) {
            QVERIFY(stepInList(o, s.dir));
            QCOMPARE(h.viewer()->currentFile(), s.file);
            QCOMPARE(o.bar->countText(), QString::fromLatin1(s.count));
            if (s.inMessage == 0) {
                QVERIFY(currentLine(o) && currentLine(o)->text.contains(QLatin1String("needle")));
                continue;
            }
            QVERIFY(card->messageOpen());
            // The panel shows the message as git log says it, marks and all;
            // the selection is the n-th needle of what it shows.
            QVERIFY(waitUntil([&] { return panel->textCursor().hasSelection(); }));
            const QString shown = card->shownMessageText();
            QVERIFY(shown.contains(QStringLiteral("Move the [U+202E] needle along,")));
            qsizetype at = -1;
            for (int n = 0; n < s.inMessage; ++n)
                at = shown.indexOf(QLatin1String("needle"), at + 1);
            QCOMPARE(panel->textCursor().selectedText(), QStringLiteral("needle"));
            QCOMPARE(qsizetype(panel->textCursor().selectionStart()), at);
            QVERIFY(panel->viewport()->rect().intersects(panel->cursorRect()));
        }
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
        auto indexOf = [&outcome](const char* path) { return fileIndex(outcome, QString::fromLatin1(path)); };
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

    void aFoldHidingTheMatchOpens()
    {
        // A needle on a context line in the middle of a long run of
        // context (git diff with 40 lines of it), between two changes.
        // Stepping on from the only match comes back to it.
        GitRepo repo;
        QVERIFY(repo.isValid());
        QVERIFY(repo.write("long.txt", linesWith(60, {30})));
        QVERIFY(repo.commitAll("Initial"));
        QByteArray changed = linesWith(60, {30});
        changed.replace("line 2\n", "line two\n").replace("line 58\n", "line fifty-eight\n");
        QVERIFY(repo.write("long.txt", changed));
        QVERIFY(repo.commitAll("Ends"));
        const QString patch = repo.writeScratch("fold.patch", repo.git({"diff", "-U40", "HEAD~1", "HEAD"}));
        QCOMPARE(engineCount(patch, QStringLiteral("needle")), std::int64_t(1));

        for (const char* mode : {"unified", "split"}) {
            useTemporarySettings(QByteArray("[%General]\nTrimContext=true\nViewMode=") + mode + "\n");
            ViewerHarness h(patch);
            Opened o;
            QVERIFY(loadAndFind(h, o, "needle"));
            auto* model = h.viewer()->findChild<DiffRowModel*>();
            QVERIFY(model && model->file());
            // One context row holds the needle, and a fold hides it.
            std::int32_t needleRow = -1;
            for (std::int32_t i = 0; i < model->file()->rows.size(); ++i)
                if (model->file()->rows.at(i).text.contains(QLatin1String("needle")))
                    needleRow = i;
            QVERIFY(needleRow >= 0);
            QCOMPARE(model->file()->rows.at(needleRow).kind, DiffRowKind::Context);
            QCOMPARE(model->rowShowingLine(0, needleRow), -1);
            QVERIFY(stepInList(o, +1));
            QCOMPARE(o.bar->countText(), QStringLiteral("1 of 1 matches in 1 file"));
            QVERIFY(model->rowShowingLine(0, needleRow) >= 0);
            const DiffRow* line = currentLine(o);
            QVERIFY(line && line->text.contains(QLatin1String("needle")));
            QVERIFY(currentInView(o));
            // The fold stays open: the file remembers it as a click would.
            QVERIFY(stepInList(o, +1));
            QVERIFY(model->rowShowingLine(0, needleRow) >= 0);
        }
    }

    void theMatchIsScrolledIntoViewSideways()
    {
        // A needle far beyond the pane's width, then one at the left.
        GitRepo repo;
        QVERIFY(repo.isValid());
        QVERIFY(repo.write("wide.txt", linesWith(30, {})));
        QVERIFY(repo.commitAll("Initial"));
        const int farColumn = 600;
        QByteArray changed = linesWith(30, {});
        changed.replace("line 5\n", QByteArray(farColumn, 'x') + "needle\n");
        changed.replace("line 25\n", "needle at the left\n");
        QVERIFY(repo.write("wide.txt", changed));
        QVERIFY(repo.commitAll("Wide"));
        const QByteArray diff = repo.git({"diff", "HEAD~1", "HEAD"});
        const QString patch = repo.writeScratch("wide.patch", diff);
        QCOMPARE(engineCount(patch, QStringLiteral("needle")), std::int64_t(diff.count("needle")));

        const auto farNeedle = [](const QString& t) { return t.endsWith(QLatin1String("xneedle")); };
        const auto leftNeedle = [](const QString& t) { return t.startsWith(QLatin1String("needle")); };
        for (const char* mode : {"unified", "split"}) {
            useTemporarySettings(QByteArray("[%General]\nViewMode=") + mode + "\n");
            ViewerHarness h(patch);
            Opened o;
            QVERIFY(loadAndFind(h, o, "needle"));
            auto* delegate = qobject_cast<DiffRowDelegate*>(o.list->itemDelegate());
            QVERIFY(delegate && !delegate->wrap());
            QCOMPARE(delegate->horizontalOffset(), 0);
            // The font in use: one advance of "0" per ASCII character.
            const double cell = QFontMetricsF(o.list->font()).horizontalAdvance(QLatin1Char('0'));
            const int area = delegate->textAreaWidth(o.list->viewport()->width());
            const double left = farColumn * cell;
            const double right = (farColumn + 6) * cell;
            QVERIFY2(right > area, "the far needle starts out of view");
            QVERIFY(stepInList(o, +1));
            QVERIFY(waitUntil([&] { return delegate->horizontalOffset() > 0; }));
            const int offset = delegate->horizontalOffset();
            QVERIFY2(offset <= left + 1 && right <= offset + area + 1,
                     qPrintable(QStringLiteral("%5: offset %1, area %2, match %3..%4")
                                    .arg(offset).arg(area).arg(left).arg(right).arg(QLatin1String(mode))));
            QVERIFY(currentHas(o, farNeedle));
            // The next needle is at the left: back to the start.
            QVERIFY(stepInList(o, +1));
            QCOMPARE(delegate->horizontalOffset(), 0);
            QVERIFY(currentHas(o, leftNeedle));
            // Round the end, and back again.
            QVERIFY(stepInList(o, +1));
            QVERIFY(delegate->horizontalOffset() > 0);
            QVERIFY(stepInList(o, -1));
            QCOMPARE(delegate->horizontalOffset(), 0);
        }

        // With lines wrapped the far needle is on a row in view, and
        // nothing scrolls sideways.
        useTemporarySettings("[%General]\nWrap=true\n");
        ViewerHarness wrapped(patch);
        Opened w;
        QVERIFY(loadAndFind(wrapped, w, "needle"));
        auto* wrapping = qobject_cast<DiffRowDelegate*>(w.list->itemDelegate());
        QVERIFY(wrapping && wrapping->wrap());
        QVERIFY(stepInList(w, +1));
        QVERIFY(currentHas(w, farNeedle));
        QVERIFY(currentInView(w));
        QCOMPARE(wrapping->horizontalOffset(), 0);
    }

    void aMessageMatchOpensTheCommitsMessage()
    {
        // Two mailed commits: no needle in the first's message, two in the
        // second's (one after a character the panel marks), one in each
        // commit's file.
        GitRepo repo;
        QVERIFY(repo.isValid());
        QVERIFY(repo.write("a.txt", linesWith(10, {})));
        QVERIFY(repo.write("b.txt", linesWith(10, {})));
        QVERIFY(repo.commitAll("Base"));
        const QString base = QString::fromLatin1(repo.git({"rev-parse", "HEAD"}).trimmed());
        QVERIFY(repo.write("a.txt", linesWith(10, {4})));
        QVERIFY(repo.commitAll("First change\n\nNothing to find here."));
        QVERIFY(repo.write("b.txt", linesWith(10, {6})));
        QVERIFY(repo.commitAll(QString::fromUtf8("Second change\n\nMove the \u202E needle along,\nand a second needle.")));
        const QString bodies = QString::fromUtf8(repo.git({"log", "--format=%b", base + "..HEAD"}));
        QCOMPARE(bodies.count(QLatin1String("needle")), 2);
        // As mails (the subject a header) and as a log (the subject the
        // message's first line).
        stepThroughMessages(repo.writeScratch("series.patch", repo.git({"format-patch", "--stdout", base + "..HEAD"})));
        if (QTest::currentTestFailed())
            return;
        stepThroughMessages(repo.writeScratch("series.log", repo.git({"log", "-p", "--reverse", base + "..HEAD"})));
    }

    void aCoverLetterMatchShowsTheLetter()
    {
        // A cover letter written from the branch's description holds a
        // needle; it has no file, so the card shows the letter alone. The
        // commit after it has one in its message and one in its file.
        GitRepo repo;
        QVERIFY(repo.isValid());
        QVERIFY(repo.write("a.txt", linesWith(10, {})));
        QVERIFY(repo.commitAll("Base"));
        QVERIFY(repo.write("a.txt", linesWith(10, {4})));
        QVERIFY(repo.commitAll("The change\n\nA needle in the message."));
        const QString branch = QString::fromLatin1(repo.git({"rev-parse", "--abbrev-ref", "HEAD"}).trimmed());
        bool ok = false;
        repo.git({"config", "branch." + branch + ".description", "Letter\n\nThe cover letter's needle."}, &ok);
        QVERIFY(ok);
        const QString patch = repo.writeScratch(
            "cover.patch", repo.git({"format-patch", "--stdout", "--cover-letter", "--cover-from-description=default", "-1"}));
        const ScanOutcome outcome = test::scanFile(patch);
        QCOMPARE(outcome.commits.size(), 2);
        QVERIFY(outcome.commits.first().coverLetter);

        ViewerHarness h(patch);
        Opened o;
        QVERIFY(loadAndFind(h, o, "needle"));
        QCOMPARE(o.bar->countText(), QStringLiteral("3 matches in 1 file"));
        auto* card = h.viewer()->findChild<CommitCard*>();
        auto* panel = card ? card->findChild<QPlainTextEdit*>() : nullptr;
        QVERIFY(card && panel);
        const int shown = h.viewer()->currentFile();
        const QString letter = QStringLiteral("The cover letter's needle.");
        const QString change = QStringLiteral("The change\n\nA needle in the message.");
        // The direction, the counter, and the message shown with its needle
        // selected (none: the file's line is current). The file shown stays.
        const struct {
            int dir;
            const char* count;
            const QString* message;
        } steps[] = {{+1, "1 of 3 matches in 1 file", &letter}, {+1, "2 of 3 matches in 1 file", &change},
                     {+1, "3 of 3 matches in 1 file", nullptr},  {+1, "1 of 3 matches in 1 file", &letter},
                     {-1, "3 of 3 matches in 1 file", nullptr}};
        for (const auto& s : steps) {
            QVERIFY(stepInList(o, s.dir));
            QCOMPARE(o.bar->countText(), QString::fromLatin1(s.count));
            QCOMPARE(h.viewer()->currentFile(), shown);
            if (s.message) {
                QVERIFY(waitUntil([&] {
                    return card->shownMessageText().contains(*s.message)
                        && panel->textCursor().selectedText() == QLatin1String("needle");
                }));
                continue;
            }
            QVERIFY(currentLine(o) && currentLine(o)->text.contains(QLatin1String("needle")));
            // Back from the letter the card shows the file's commit again.
            QVERIFY(waitUntil([&] { return card->shownMessageText() == change; }));
        }
    }

    void aFileOverTheRowLimitsShowsItsNote()
    {
        // More changed lines than a file shows rows for, one a needle, and
        // a small file before it with one more.
        GitRepo repo;
        QVERIFY(repo.isValid());
        QVERIFY(repo.write("big.txt", QByteArray()));
        QVERIFY(repo.write("a-small.txt", linesWith(10, {})));
        QVERIFY(repo.commitAll("Initial"));
        QVERIFY(repo.write("big.txt", linesWith(int(kMaxChangedRows) + 1, {50000})));
        QVERIFY(repo.write("a-small.txt", linesWith(10, {3})));
        QVERIFY(repo.commitAll("Grow"));
        const QByteArray diff = repo.git({"diff", "HEAD~1", "HEAD"});
        QCOMPARE(diff.count("\n+line 50000 needle\n") + diff.count("\n+line 3 needle\n"), qsizetype(2));
        const QString patch = repo.writeScratch("big.patch", diff);
        const ScanOutcome outcome = test::scanFile(patch);
        const int big = fileIndex(outcome, QStringLiteral("big.txt"));
        const int small = fileIndex(outcome, QStringLiteral("a-small.txt"));

        ViewerHarness h(patch);
        Opened o;
        QVERIFY(loadAndFind(h, o, "needle"));
        QCOMPARE(o.bar->countText(), QStringLiteral("2 matches in 2 files"));
        const struct {
            int dir;
            int file;
            const char* count;
        } steps[] = {{+1, small, "1 of 2 matches in 2 files"}, {+1, big, "2 of 2 matches in 2 files"},
                     {-1, small, "1 of 2 matches in 2 files"}, {-1, big, "2 of 2 matches in 2 files"}};
        for (const auto& s : steps) {
            QVERIFY(stepInList(o, s.dir));
            QCOMPARE(h.viewer()->currentFile(), s.file);
            QCOMPARE(o.bar->countText(), QString::fromLatin1(s.count));
            if (s.file == big) {
                QVERIFY(o.list->isHidden());
                QVERIFY(paneTexts(h.viewer()).contains(QStringLiteral("This file is too large to render inline")));
            } else {
                QVERIFY(currentLine(o) && currentLine(o)->text.contains(QLatin1String("needle")));
            }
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
