// The session's second pass: the syntax colours of the rows shown, made on a
// worker after the rows and handed over with the rows they were made for,
// kept with the rows of the recent files, and never delivered once another
// file is asked for. Patches are made by git.

#include "fixtures.h"
#include "jobends.h"

#include "diffview/diffpane.h"
#include "signfile.h"
#include "syntax/colouring.h"
#include "viewer/quillmere.h"
#include "viewerharness.h"
#include "viewer/filesession.h"

#include <QSignalSpy>
#include <QTest>

using namespace patch;
using patch::test::GitRepo;

namespace {

// Files 0 to 3: a.c, b.py, c.txt (no known language) and d.c, each with one
// changed line, as a patch beside the repository.
QString fourPatch(GitRepo& repo)
{
    const QByteArray c = "int f(void)\n{\n    return 1;\n}\n";
    repo.write(QStringLiteral("a.c"), c);
    repo.write(QStringLiteral("b.py"), "def f():\n    return 'one'\n");
    repo.write(QStringLiteral("c.txt"), "one\ntwo\n");
    repo.write(QStringLiteral("d.c"), c);
    repo.commitAll(QStringLiteral("base"));
    repo.write(QStringLiteral("a.c"), QByteArray(c).replace("1", "2"));
    repo.write(QStringLiteral("b.py"), "def f():\n    return 'two'\n");
    repo.write(QStringLiteral("c.txt"), "one\nTWO\n");
    repo.write(QStringLiteral("d.c"), QByteArray(c).replace("1", "3"));
    return repo.writeScratch(QStringLiteral("four.patch"), repo.git({QStringLiteral("diff")}));
}

// The files whose styles arrived, in order, each checked against the rows
// held for it when they came.
struct StylesLog {
    QList<int> files;
    bool allMadeForHeldRows = true;
};

void record(FileSession& session, StylesLog& log)
{
    QObject::connect(&session, &FileSession::stylesReady, &session,
                     [&session, &log](int index, const std::shared_ptr<const RowStyles>& styles) {
                         log.files.append(index);
                         if (!styles || !styles->madeFor(session.rowsFor(index)) || session.stylesFor(index) != styles)
                             log.allMadeForHeldRows = false;
                     });
}

// A session over fourPatch, loaded, with its signals recorded.
struct LoadedSession {
    GitRepo repo;
    FileSession session;
    StylesLog log;
    QSignalSpy ready{&session, &FileSession::fileReady};
    QSignalSpy coloured{&session, &FileSession::stylesReady};

    bool load()
    {
        record(session, log);
        QSignalSpy loaded(&session, &FileSession::loaded);
        return repo.isValid() && session.startScan(fourPatch(repo)) && loaded.wait(10000)
            && session.outcome()->files.size() == 4;
    }
};

// Files 0 and 1: big.c, of 24,000 lines with every 20th changed (1,200
// hunks, far above one delivery's size), and small.c with one change.
QString bigPatch(GitRepo& repo)
{
    QByteArray before;
    QByteArray after;
    for (int i = 1; i <= 24000; ++i) {
        const QByteArray line = "int value_" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";";
        before += line + '\n';
        after += (i % 20 == 3 ? line + " /* changed */" : line) + '\n';
    }
    repo.write(QStringLiteral("big.c"), before);
    repo.write(QStringLiteral("small.c"), "int f(void);\n");
    repo.commitAll(QStringLiteral("base"));
    repo.write(QStringLiteral("big.c"), after);
    repo.write(QStringLiteral("small.c"), "int g(void);\n");
    return repo.writeScratch(QStringLiteral("big.patch"), repo.git({QStringLiteral("diff")}));
}

bool hunkHasSpans(const RowStyles& styles, const DiffHunk& hunk)
{
    for (std::int32_t r = hunk.firstRow; r < hunk.endRow; ++r)
        if (!styles.of(r, RowSide::Old).isEmpty() || !styles.of(r, RowSide::New).isEmpty())
            return true;
    return false;
}

}  // namespace

class TestRowColouring : public QObject {
    Q_OBJECT
private slots:
    // Rows first, colours after, for the rows shown; held colours come back
    // with held rows and are not made again.
    void coloursFollowRows()
    {
        LoadedSession l;
        QVERIFY(l.load());

        QCOMPARE(l.session.requestRows(0), FileSession::RowsRequest::Started);
        QVERIFY(l.ready.wait(10000));
        QVERIFY(!l.session.stylesFor(0));  // the rows are shown before their colours
        QVERIFY(l.coloured.wait(10000));
        QCOMPARE(l.log.files, QList<int>{0});
        QVERIFY(l.log.allMadeForHeldRows);
        QVERIFY(!l.session.hasColourJob());

        QCOMPARE(l.session.requestRows(1), FileSession::RowsRequest::Started);
        QVERIFY(l.coloured.wait(10000));
        QCOMPARE(l.log.files, (QList<int>{0, 1}));

        // Held: the same styles, no second pass.
        const std::shared_ptr<const RowStyles> held = l.session.stylesFor(0);
        QCOMPARE(l.session.requestRows(0), FileSession::RowsRequest::Held);
        QVERIFY(!l.session.hasColourJob());
        QCOMPARE(l.session.stylesFor(0), held);
        QVERIFY(l.log.allMadeForHeldRows);
    }

    // A file of no known language stays plain: its pass ends without
    // colours and is not run again for the same rows.
    void plainFileGetsNoColours()
    {
        LoadedSession l;
        QVERIFY(l.load());
        QCOMPARE(l.session.requestRows(2), FileSession::RowsRequest::Started);
        QVERIFY(l.ready.wait(10000));
        const std::weak_ptr<const TaskState> pass = l.session.colourTask();
        QVERIFY(!pass.expired());
        QVERIFY(test::waitForTaskEnd(pass));
        QVERIFY(l.log.files.isEmpty());
        QVERIFY(!l.session.stylesFor(2));
        QVERIFY(!l.session.hasColourJob());
        QCOMPARE(l.session.requestRows(2), FileSession::RowsRequest::Held);
        QVERIFY(!l.session.hasColourJob());
    }

    // Another file asked for stops the pass: whether it had finished or not,
    // its colours never arrive.
    void stoppedPassDeliversNothing()
    {
        LoadedSession l;
        QVERIFY(l.load());
        QCOMPARE(l.session.requestRows(0), FileSession::RowsRequest::Started);
        QVERIFY(l.ready.wait(10000));
        const std::weak_ptr<const TaskState> first = l.session.colourTask();
        QVERIFY(!first.expired());
        QCOMPARE(l.session.requestRows(3), FileSession::RowsRequest::Started);
        QVERIFY(test::waitForTaskEnd(first));
        QVERIFY(!l.coloured.isEmpty() || l.coloured.wait(10000));  // file 3's, maybe already in
        QVERIFY(test::drainQueuedCalls());
        QCOMPARE(l.log.files, QList<int>{3});
        QVERIFY(!l.session.stylesFor(0));

        // Stopping the session stops its pass too.
        QCOMPARE(l.session.requestRows(1), FileSession::RowsRequest::Started);
        QVERIFY(l.ready.wait(10000));
        const std::weak_ptr<const TaskState> last = l.session.colourTask();
        l.session.stop();
        QVERIFY(test::waitForTaskEnd(last));
        QVERIFY(test::drainQueuedCalls());
        QCOMPARE(l.log.files, QList<int>{3});
        QVERIFY(l.log.allMadeForHeldRows);
    }
    // A large file: the hunk in view comes coloured first, the far ones
    // plain; then the whole, as one pass colours it; the held styles are
    // the last delivered.
    void hunkInViewFirst()
    {
        GitRepo repo;
        FileSession session;
        QSignalSpy loaded(&session, &FileSession::loaded);
        QVERIFY(repo.isValid() && session.startScan(bigPatch(repo)) && loaded.wait(10000));
        QCOMPARE(session.outcome()->files.size(), 2);
        constexpr int kViewed = 700;
        session.setHunksInView([](int) { return HunksInView{kViewed, kViewed}; });
        QList<std::shared_ptr<const RowStyles>> got;
        QObject::connect(&session, &FileSession::stylesReady, &session,
                         [&](int index, const std::shared_ptr<const RowStyles>& styles) {
                             if (index == 0)
                                 got.append(styles);
                         });
        QCOMPARE(session.requestRows(0), FileSession::RowsRequest::Started);
        const std::shared_ptr<const FileRows> rows = [&] {
            QSignalSpy ready(&session, &FileSession::fileReady);
            return ready.wait(10000) ? session.rowsFor(0) : nullptr;
        }();
        QVERIFY(rows && rows->hunks.size() == 1200);
        const std::weak_ptr<const TaskState> pass = session.colourTask();
        QVERIFY(test::waitForTaskEnd(pass));
        QVERIFY(test::drainQueuedCalls());
        QCOMPARE(got.size(), 2);
        QVERIFY(got[0] && got[1] && got[0]->madeFor(rows) && got[1]->madeFor(rows));
        QVERIFY(hunkHasSpans(*got[0], rows->hunks.at(kViewed)));
        QVERIFY(!hunkHasSpans(*got[0], rows->hunks.at(0)));
        QVERIFY(!hunkHasSpans(*got[0], rows->hunks.at(1199)));
        const Colouring oneShot = colourRows(rows, QStringLiteral("big.c"), nullptr);
        QVERIFY(oneShot.styles);
        QCOMPARE(got[1]->sideStart, oneShot.styles->sideStart);
        QCOMPARE(got[1]->spans.size(), oneShot.styles->spans.size());
        QCOMPARE(session.stylesFor(0), got[1]);
        QVERIFY(!session.hasColourJob());

        // The small file: one delivery.
        int small = 0;
        QObject::connect(&session, &FileSession::stylesReady, &session, [&](int index) { small += index == 1; });
        QCOMPARE(session.requestRows(1), FileSession::RowsRequest::Started);
        QSignalSpy ready(&session, &FileSession::fileReady);
        QVERIFY(ready.wait(10000));
        QVERIFY(test::waitForTaskEnd(session.colourTask()));
        QVERIFY(test::drainQueuedCalls());
        QCOMPARE(small, 1);
    }

    // Another file asked for once the hunks in view arrived: the whole of
    // the first never comes; asked for again, the first is coloured anew.
    void stoppedAfterHunksInView()
    {
        GitRepo repo;
        FileSession session;
        QSignalSpy loaded(&session, &FileSession::loaded);
        QVERIFY(repo.isValid() && session.startScan(bigPatch(repo)) && loaded.wait(10000));
        session.setHunksInView([](int) { return HunksInView{10, 11}; });
        QList<int> files;
        std::weak_ptr<const TaskState> firstPass;
        QObject::connect(&session, &FileSession::stylesReady, &session,
                         [&](int index, const std::shared_ptr<const RowStyles>&) {
                             files.append(index);
                             if (files.size() == 1)
                                 session.requestRows(1);  // stops the pass that delivered
                         });
        QCOMPARE(session.requestRows(0), FileSession::RowsRequest::Started);
        QSignalSpy ready(&session, &FileSession::fileReady);
        QVERIFY(ready.wait(10000));
        firstPass = session.colourTask();
        QVERIFY(!firstPass.expired());
        QVERIFY(test::waitForTaskEnd(firstPass));
        QTRY_VERIFY_WITH_TIMEOUT(files.size() >= 1, 10000);
        QVERIFY(test::waitForTaskEnd(session.colourTask()));
        QVERIFY(test::drainQueuedCalls());
        QCOMPARE(files.first(), 0);
        QVERIFY(!files.mid(1).contains(0));
        QVERIFY(session.stylesFor(0));  // the hunks in view, held

        // The first file again: held rows, its colouring not finished, so run again.
        QCOMPARE(session.requestRows(0), FileSession::RowsRequest::Held);
        QVERIFY(session.hasColourJob());
        QVERIFY(test::waitForTaskEnd(session.colourTask()));
        QVERIFY(test::drainQueuedCalls());
        QVERIFY(session.stylesFor(0) && session.stylesFor(0)->spans.size() > 1000);
    }
    // The hunks the pane says are in view, which the pass colours first:
    // the top ones for a file opened at its top, the line's for one opened
    // at a line (as find and a reload open it), before anything is painted.
    void paneSaysHunksInView_data()
    {
        QTest::addColumn<int>("lineHunk");  // -1: opened at the top
        QTest::addColumn<bool>("reopened");  // at the place another pane had (a reload)
        QTest::newRow("top") << -1 << false;
        QTest::newRow("middle") << 150 << false;
        QTest::newRow("last") << 199 << false;
        QTest::newRow("reopened at the middle") << 150 << true;
    }
    void paneSaysHunksInView()
    {
        QFETCH(int, lineHunk);
        QFETCH(bool, reopened);
        auto rows = std::make_shared<const FileRows>(test::fileFromSigns(QStringList(200, QStringLiteral("   -+   "))));
        DiffFile record;
        const auto opened = [&](ui::DiffPane& pane, bool atLine) {
            pane.resize(800, 400);
            pane.setFile(0, &record);
            if (atLine)
                pane.showLineOnceShown(0, lineHunk, rows->hunks.at(lineHunk).firstRow + 3);
            pane.showRows(rows, ViewState());
        };
        ui::DiffPane before;
        ui::DiffPane pane;
        QCOMPARE(pane.hunksInView(), (std::pair<int, int>{0, 0}));  // nothing shown
        if (reopened) {
            opened(before, true);
            pane.openNextFileAt(before.place());
            opened(pane, false);
        } else {
            opened(pane, lineHunk >= 0);
        }
        const auto [first, last] = pane.hunksInView();
        const int want = lineHunk < 0 ? 0 : lineHunk;
        QVERIFY2(first <= want && want <= last, qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));
        QVERIFY(last - first < 100);  // a view's worth, not the file
    }

    // In the viewer: the large file opened at its top gets its top hunks
    // coloured first, then the whole, which the pane paints.
    void viewerColoursTopHunksFirst()
    {
        useTemporarySettings("[%General]\nSyntaxColours=true\n");
        GitRepo repo;
        QVERIFY(repo.isValid());
        ViewerHarness h(bigPatch(repo));
        QVERIFY(h.viewer() && h.viewer()->session());
        QList<std::shared_ptr<const RowStyles>> got;
        QObject::connect(h.viewer()->session(), &FileSession::stylesReady, h.viewer(),
                         [&](int index, const std::shared_ptr<const RowStyles>& styles) {
                             if (index == 0)
                                 got.append(styles);
                         });
        QVERIFY(h.load());
        QVERIFY(h.waitForRows());
        auto* pane = h.viewer()->findChild<ui::DiffPane*>();
        QVERIFY(pane && pane->shownRows());
        QVERIFY(test::waitForTaskEnd(h.viewer()->session()->colourTask()));
        QVERIFY(test::drainQueuedCalls());
        QCOMPARE(got.size(), 2);
        const std::shared_ptr<const FileRows> rows = pane->shownRows();
        QVERIFY(got[0]->madeFor(rows) && got[1]->madeFor(rows));
        QVERIFY(hunkHasSpans(*got[0], rows->hunks.at(0)));
        QVERIFY(!hunkHasSpans(*got[0], rows->hunks.at(600)));
        QVERIFY(hunkHasSpans(*got[1], rows->hunks.at(600)));
        QCOMPARE(pane->paintedStyles(), got[1].get());
    }

};

QTEST_MAIN(TestRowColouring)
#include "test_rowcolouring.moc"
