// The store of viewed marks: its text form, the merge of toggles (the later
// wins), its bounds, what it does with a store that is not one, two
// processes saving marks of one patch at once, and the marks of a mailed
// series made again after one commit changed.

#include "fixtures.h"
#include "marks/storefile.h"
#include "marks/viewedmarks.h"
#include "marks/viewedstore.h"
#include "platform/filelock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace patch;
using namespace patch::test;

namespace {

// Every mark made here carries this build's digest version, so viewedFiles() can match it; a test
// that needs another version has to build its ViewedMark by hand.
ViewedMark mark(const QString& path, std::uint64_t digest, bool viewed, qint64 time)
{
    return {path, kContentDigestVersion, digest, viewed, time};
}

// The marks the store at `store` keeps for `patch`, as "path=1@time".
QStringList marksIn(const QString& store, const QString& patch)
{
    // The parser is used rather than readViewedMarks(), which also records that the patch was
    // opened and so could change the store under test.
    const ParsedStore parsed = parseViewedStore(readFile(store));
    QStringList out;
    // A patch that the store does not hold comes back as null and gives an empty list.
    if (const PatchMarks* p = marksOfPatch(parsed.store, patch))
        for (const ViewedMark& m : p->marks)
            out << QStringLiteral("%1=%2@%3").arg(m.displayPath).arg(int(m.viewed)).arg(m.time);
    // Sorting keeps the comparison from depending on the order in which the store holds its marks.
    out.sort();
    return out;
}

// Each kind needs a case in makeBadStore(), which builds it, and one in addBadStoreRows(), which
// names its row. The same kinds are put in the place of the store and of its lock file.
enum class BadStore { Pipe, DevNull, Folder, Huge, Garbled, DanglingLink, LinkLoop, LinkOfOther, FileOfOther,
                      Unreadable };

// Puts something that is not a store of marks at `path`; false when this
// machine cannot make it (another user's file or link needs root).
// A store whose patch "/p", opened at `time`, has file "a" of twoFiles()
// viewed, its digest made by this build's rules.
QByteArray storeWithOneMark(int time)
{
    const QByteArray t = QByteArray::number(time);
    // A mark line is time, flag, digest version, digest and path. With time 5 the patch line is "P
    // 5 %2Fp" and the mark line starts "5 1"; its digest of 1 is the one twoFiles() gives to "a",
    // so the mark matches.
    return "quillmere-viewed 1\nP " + t + " %2Fp\n" + t + " 1 " + QByteArray::number(int(kContentDigestVersion))
        + " 0000000000000001 a\n";
}

// Nothing may stand at the path yet. False makes the caller skip its row, so a step that fails for
// any other reason skips it as well.
bool makeBadStore(BadStore kind, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    // By default, opening a pipe for reading waits until somebody writes to it, so this kind also
    // shows that a reader does not hang.
    case BadStore::Pipe: return ::mkfifo(native.constData(), 0600) == 0;
    case BadStore::DevNull: return QFile::link(QStringLiteral("/dev/null"), path);
    case BadStore::Folder: return QDir().mkpath(path);
    // The first line is a good one, and resize() then stretches the file to one byte over the
    // bound without writing the bytes out.
    case BadStore::Huge: {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("quillmere-viewed 1\n") > 0
               && f.resize(kMaxViewedStoreBytes + 1);
    }
    // The length is passed because the bytes include zeros, and a QByteArray made without a length
    // would end at the first of them.
    case BadStore::Garbled: return writeFile(path, QByteArray("\x89PNG\r\n\x1a\n\0\0garbage\nP 1 x\n", 22));
    // The target is never created, so a writer that followed the link would leave a new file
    // there.
    case BadStore::DanglingLink: return QFile::link(path + QStringLiteral(".nowhere"), path);
    case BadStore::LinkLoop: return QFile::link(path, path);
    // The target is a good store of the user running the test, and lchown() changes the owner of
    // the link alone, so only the link's owner can be the reason to refuse it.
    case BadStore::LinkOfOther:
        return ::geteuid() == 0 && writeFile(path + ".target", "quillmere-viewed 1\n")
               && QFile::link(path + ".target", path) && ::lchown(native.constData(), 65534, 65534) == 0;
    // This store holds a good mark for "a", so a test can tell whether it was read; the other
    // kinds hold no mark that could show it.
    case BadStore::FileOfOther:
        return ::geteuid() == 0 && writeFile(path, storeWithOneMark(5))
               && ::chown(native.constData(), 65534, 65534) == 0;
    // Mode 0 does not stop root, so a test run as root has to read this file as another user.
    case BadStore::Unreadable:
        return writeFile(path, "quillmere-viewed 1\n") && ::chmod(native.constData(), 0) == 0;
    }
    // The switch has no default, which lets a compiler warn when a new kind has no case; this line
    // only satisfies the return type.
    return false;
}

// What stands at `path`, to show that it was left as it was.
QString describe(const QString& path)
{
    // lstat() looks at a link itself and not at what it leads to, so a link replaced by a plain
    // file shows up as a change.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    const QFileInfo info(path);
    // The mode includes the type of the file, and the modification time goes down to nanoseconds,
    // so writing the same bytes again normally shows too. The access time is left out because
    // reading may change it.
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(st.st_mode)
        .arg(st.st_size)
        .arg(st.st_uid)
        .arg(info.symLinkTarget())
        .arg(QString::number(qint64(st.st_mtim.tv_sec)) + QLatin1Char('.') + QString::number(st.st_mtim.tv_nsec));
}

// The digests 1 and 2 belong together with the marks the tests make, mark("a", 1, ...) and
// mark("b", 2, ...); changing them here stops those marks from matching.
ScanOutcome twoFiles()
{
    ScanOutcome o;
    DiffFile a;
    a.setPaths(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("a"));
    a.contentDigest = 1;
    // The copy takes over everything set on the first file, so both the paths and the digest have
    // to be replaced below.
    DiffFile b = a;
    b.setPaths(QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("b"));
    b.contentDigest = 2;
    o.files = {a, b};
    return o;
}


}  // namespace

// The macro specialises a Qt template and so must stand at global scope, which is why the unnamed
// namespace closes before it and opens again after. It must also come before the first use of
// BadStore as a column type.
Q_DECLARE_METATYPE(BadStore)

namespace {

// A _data function passes the kinds that make sense for what it tests, and the row names stay the
// same in all of them.
void addBadStoreRows(std::initializer_list<BadStore> kinds)
{
    QTest::addColumn<BadStore>("kind");
    for (const BadStore kind : kinds) {
        switch (kind) {
        case BadStore::Pipe: QTest::newRow("a named pipe") << kind; break;
        case BadStore::DevNull: QTest::newRow("a link to /dev/null") << kind; break;
        case BadStore::Folder: QTest::newRow("a folder") << kind; break;
        case BadStore::Huge: QTest::newRow("over 4 MiB") << kind; break;
        case BadStore::Garbled: QTest::newRow("garbled") << kind; break;
        case BadStore::DanglingLink: QTest::newRow("a link that leads nowhere") << kind; break;
        case BadStore::LinkLoop: QTest::newRow("a link to itself") << kind; break;
        case BadStore::LinkOfOther: QTest::newRow("another user's link") << kind; break;
        case BadStore::FileOfOther: QTest::newRow("another user's file") << kind; break;
        case BadStore::Unreadable: QTest::newRow("unreadable") << kind; break;
        }
    }
}

}  // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to get its rows. The class has no fields, so no test depends on what another one left
// behind.
class TestViewedStore : public QObject {
    Q_OBJECT
private slots:
    void textFormRoundTrips();
    void recordsThatDoNotParseAreSkipped_data();
    void recordsThatDoNotParseAreSkipped();
    void laterToggleWins_data();
    void laterToggleWins();
    void marksMatchPathDigestAndVersion_data();
    void marksMatchPathDigestAndVersion();
    void nextUnviewed_data();
    void nextUnviewed();
    void boundDropsLeastRecentlyOpened();
    void boundKeepsTheBytes();
    void fiveHundredAndFirstPatchDropsTheOldest();
    void badStoreGivesNoMarksAndStaysAsItWas_data();
    void badStoreGivesNoMarksAndStaysAsItWas();
    void missingStoreIsCreated();
    void lockFileThatIsNotOneIsRefused_data();
    void lockFileThatIsNotOneIsRefused();
    void lockHeldElsewhereGivesUpAndChangesNothing();
    void twoProcessesLoseNoMarks();
    void seriesMadeAgainKeepsMarksOfUnchangedFiles();
};

void TestViewedStore::textFormRoundTrips()
{
    ViewedStore store;
    // The paths hold what could break a form of lines and fields: a space, a line break, a percent
    // sign followed by digits, and letters beyond ASCII. The digest ~0ULL is the largest that fits
    // its 64 bits.
    store.patches.push_back({QStringLiteral("/tmp/a b/x.patch"), 17,
                             {mark(QStringLiteral("src/with space.c"), 0xdeadbeefULL, true, 5),
                              mark(QStringLiteral("line\nbreak%25/\u00e9t\u00e9"), ~0ULL, false, 6)}});
    store.patches.push_back({QStringLiteral("/p2"), 3, {}});
    const QByteArray text = viewedStoreText(store);
    // Fields are parted by spaces, so a space left as it is in a path would split that path into
    // two fields.
    QVERIFY(!text.contains(" space"));
    // There are five line ends: the first line, two patch lines and two mark lines. A line break
    // written as it is in a path would make a sixth.
    QCOMPARE(text.count('\n'), 1 + 2 + 1 + 1);
    const ParsedStore back = parseViewedStore(text);
    QVERIFY(back.understood);
    QCOMPARE(back.skippedLines, 0);
    // Writing the parsed store again compares every field that is written at once; the checks
    // below then look at the hardest path and digest by themselves.
    QCOMPARE(viewedStoreText(back.store), text);
    // The "%25" in the path is literal text. It returns unchanged only if the writer escapes the
    // percent sign itself; otherwise the parser would turn it into a bare "%".
    QCOMPARE(back.store.patches.at(0).marks.at(1).displayPath, QStringLiteral("line\nbreak%25/\u00e9t\u00e9"));
    QCOMPARE(back.store.patches.at(0).marks.at(1).digest, ~0ULL);

    // The bound counts the text as it is written, to the byte: the whole
    // text fits in its own length, and one byte less drops the patch
    // opened first.
    ViewedStore bounded = store;
    boundViewedStore(bounded, kMaxViewedPatches, text.size());
    QCOMPARE(int(bounded.patches.size()), 2);
    boundViewedStore(bounded, kMaxViewedPatches, text.size() - 1);
    QCOMPARE(int(bounded.patches.size()), 1);
    // The patches were opened at 17 and at 3, so the one opened at 3 is dropped even though it has
    // no marks and the other has two.
    QCOMPARE(bounded.patches.at(0).opened, qint64(17));
}

void TestViewedStore::recordsThatDoNotParseAreSkipped_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("understood");
    QTest::addColumn<int>("marks");   // kept for the patch "/p"
    QTest::addColumn<int>("skipped");
    // Rows built on this start with a good first line and a good patch line, so the one record
    // after them decides the result.
    const QByteArray head = "quillmere-viewed 1\nP 1 %2Fp\n";
    QTest::newRow("good") << head + "5 1 1 00000000000000ff a\n" << true << 1 << 0;
    // A first line that is not known ends the parse: the store is not understood, and the lines
    // after it are not counted as skipped.
    QTest::newRow("other form") << QByteArray("quillmere-viewed 2\nP 1 %2Fp\n") << false << 0 << 0;
    QTest::newRow("empty") << QByteArray() << false << 0 << 0;
    QTest::newRow("no line end after the first line") << QByteArray("quillmere-viewed 1") << false << 0 << 0;
    // A mark belongs to the patch line above it, so with none above it there is nowhere to put it.
    QTest::newRow("mark before any patch") << QByteArray("quillmere-viewed 1\n5 1 1 00000000000000ff a\n") << true
                                           << 0 << 1;
    // The digest has to be exactly 16 hexadecimal digits in lower case, so that one digest has one
    // written form.
    QTest::newRow("short digest") << head + "5 1 1 ff a\n" << true << 0 << 1;
    QTest::newRow("upper-case digest") << head + "5 1 1 00000000000000FF a\n" << true << 0 << 1;
    QTest::newRow("flag 2") << head + "5 2 1 00000000000000ff a\n" << true << 0 << 1;
    // Qt's own number parsing would accept the plus sign, so the parser has to check for digits
    // itself.
    QTest::newRow("signed time") << head + "+5 1 1 00000000000000ff a\n" << true << 0 << 1;
    // Narrowed to eight bits, 256 would turn into 0 and pass for another version.
    QTest::newRow("version over 255") << head + "5 1 256 00000000000000ff a\n" << true << 0 << 1;
    QTest::newRow("no path") << head + "5 1 1 00000000000000ff\n" << true << 0 << 1;
    QTest::newRow("extra field") << head + "5 1 1 00000000000000ff a b\n" << true << 0 << 1;
    // This number would still fit a qint64, whose largest value also has 19 digits. The limit goes
    // by the count of digits, which rules out overflow without working out the value.
    QTest::newRow("time of 19 digits") << head + "1234567890123456789 1 1 00000000000000ff a\n" << true << 0 << 1;
    // Two lines are skipped, the bad patch line and the mark under it; otherwise the mark could
    // end up with whatever patch came before.
    QTest::newRow("bad patch line takes its marks") << QByteArray("quillmere-viewed 1\nP x %2Fp\n5 1 1 00000000000000ff a\n")
                                                    << true << 0 << 2;
    QTest::newRow("carriage returns") << head + "5 1 1 00000000000000ff a\r\n" << true << 1 << 0;
}

void TestViewedStore::recordsThatDoNotParseAreSkipped()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, understood);
    QFETCH(int, marks);
    QFETCH(int, skipped);
    const ParsedStore parsed = parseViewedStore(text);
    QCOMPARE(parsed.understood, understood);
    QCOMPARE(parsed.skippedLines, skipped);
    const PatchMarks* p = marksOfPatch(parsed.store, QStringLiteral("/p"));
    // A patch that is missing and a patch without marks both count as 0 here.
    QCOMPARE(p ? int(p->marks.size()) : 0, marks);
}

void TestViewedStore::laterToggleWins_data()
{
    QTest::addColumn<bool>("storedViewed");
    QTest::addColumn<qint64>("storedTime");
    QTest::addColumn<bool>("changeViewed");
    QTest::addColumn<qint64>("changeTime");
    QTest::addColumn<bool>("viewed");
    QTest::addColumn<qint64>("time");
    QTest::newRow("later mark over an earlier unmark") << false << qint64(10) << true << qint64(20) << true << qint64(20);
    QTest::newRow("later unmark over an earlier mark") << true << qint64(10) << false << qint64(20) << false << qint64(20);
    // The times decide, not the order of arrival: the change comes in last, but its 20 is earlier
    // than the stored 30, so the stored unmark and its time both stay.
    QTest::newRow("earlier mark under a later unmark") << false << qint64(30) << true << qint64(20) << false << qint64(30);
    QTest::newRow("earlier unmark under a later mark") << true << qint64(30) << false << qint64(20) << true << qint64(30);
    // On equal times the change wins, so switching a file twice within one tick of the clock
    // leaves it as it was last set.
    QTest::newRow("the same time: the change") << true << qint64(20) << false << qint64(20) << false << qint64(20);
}

void TestViewedStore::laterToggleWins()
{
    QFETCH(bool, storedViewed);
    QFETCH(qint64, storedTime);
    QFETCH(bool, changeViewed);
    QFETCH(qint64, changeTime);
    QFETCH(bool, viewed);
    QFETCH(qint64, time);
    ViewedStore store;
    store.patches.push_back({QStringLiteral("/p"), 1, {mark(QStringLiteral("a"), 1, storedViewed, storedTime),
                                                       mark(QStringLiteral("b"), 2, true, 1)}});
    // The change names only "a", and 50 is the time at which the patch counts as opened, which
    // moves on whichever toggle wins.
    mergeViewedChanges(store, QStringLiteral("/p"), 50, {mark(QStringLiteral("a"), 1, changeViewed, changeTime)});
    const PatchMarks& p = store.patches.at(0);
    QCOMPARE(p.opened, qint64(50));
    // Two marks remain: the change replaces the record of "a" or gives way to it, and does not add
    // a second one for the same file.
    QCOMPARE(int(p.marks.size()), 2);
    QCOMPARE(p.marks.at(0).viewed, viewed);
    QCOMPARE(p.marks.at(0).time, time);
    QCOMPARE(p.marks.at(1).viewed, true);  // the other file's mark stays
}

void TestViewedStore::marksMatchPathDigestAndVersion_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<quint64>("digest");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("viewed");
    QTest::addColumn<bool>("aViewed");
    QTest::newRow("same path, digest and version") << "a" << quint64(1) << int(kContentDigestVersion) << true << true;
    QTest::newRow("another digest") << "a" << quint64(9) << int(kContentDigestVersion) << true << false;
    // The digest is the same here, but numbers made by different rules cannot be compared, so the
    // mark does not count.
    QTest::newRow("another version") << "a" << quint64(1) << int(kContentDigestVersion) + 1 << true << false;
    QTest::newRow("another path") << "A" << quint64(1) << int(kContentDigestVersion) << true << false;
    // An unmark is a record too, with its flag off; it matches the file but does not make it
    // viewed.
    QTest::newRow("taken off") << "a" << quint64(1) << int(kContentDigestVersion) << false << false;
}

void TestViewedStore::marksMatchPathDigestAndVersion()
{
    QFETCH(QString, path);
    QFETCH(quint64, digest);
    QFETCH(int, version);
    QFETCH(bool, viewed);
    QFETCH(bool, aViewed);
    const ScanOutcome o = twoFiles();
    // The first mark is written out because mark() would fix its version. The second matches "b"
    // in every row, which shows that a mismatch on one file leaves the others alone.
    PatchMarks marks{QStringLiteral("/p"), 1, {{path, std::uint8_t(version), digest, viewed, 5}, mark("b", 2, true, 5)}};
    const std::vector<char> v = viewedFiles(&marks, o);
    QCOMPARE(int(v.size()), 2);
    QCOMPARE(bool(v[0]), aViewed);
    QVERIFY(v[1]);
    // Without any marks the result still has one entry for each file, so callers can index it by
    // file.
    QCOMPARE(int(viewedFiles(nullptr, o).size()), 2);
}

void TestViewedStore::nextUnviewed_data()
{
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("viewedFiles");
    QTest::addColumn<int>("next");
    // The kept list gives file indexes in the order shown, and the answer is a file index as well,
    // or -1 when there is none.
    QTest::newRow("the next one") << QList<int>{0, 1, 2, 3} << 0 << QList<int>{} << 1;
    QTest::newRow("over viewed ones") << QList<int>{0, 1, 2, 3} << 0 << QList<int>{1, 2} << 3;
    // After 2 comes 3, which is viewed, so the search goes on from the front and finds 0.
    QTest::newRow("round to the start") << QList<int>{0, 1, 2, 3} << 2 << QList<int>{3} << 0;
    QTest::newRow("the tree's order, not the files'") << QList<int>{3, 0, 2, 1} << 0 << QList<int>{2} << 1;
    // The current file is itself not viewed, but it is not offered as its own next one.
    QTest::newRow("only the current one left") << QList<int>{0, 1, 2} << 1 << QList<int>{0, 2} << -1;
    QTest::newRow("all viewed") << QList<int>{0, 1, 2} << 1 << QList<int>{0, 1, 2} << -1;
    // File 0 is not in the list, so there is no place to go on from; the search starts at the
    // front, passes over the viewed 1 and gives 2.
    QTest::newRow("current filtered out") << QList<int>{1, 2} << 0 << QList<int>{1} << 2;
    QTest::newRow("no current") << QList<int>{0, 1} << -1 << QList<int>{} << 0;
    QTest::newRow("nothing kept") << QList<int>{} << 0 << QList<int>{} << -1;
}

void TestViewedStore::nextUnviewed()
{
    QFETCH(QList<int>, kept);
    QFETCH(int, current);
    QFETCH(QList<int>, viewedFiles);
    QFETCH(int, next);
    // Four entries cover the indexes 0 to 3 used by the rows; a row with a higher index needs a
    // longer vector.
    std::vector<char> viewed(4, 0);
    for (const int f : viewedFiles)
        viewed[size_t(f)] = 1;
    QCOMPARE(nextUnviewedFile(kept, current, viewed), next);
    // Viewed files outside the kept list must not be counted, so the expected number is taken over
    // the kept ones alone.
    QCOMPARE(viewedAmong(kept, viewed), int(std::count_if(kept.begin(), kept.end(), [&](int f) { return viewed[size_t(f)]; })));
}

void TestViewedStore::boundDropsLeastRecentlyOpened()
{
    ViewedStore store;
    // As 5 and 8 share no factor, the times are 0, 5, 2, 7, 4, 1, 6, 3, each once and out of
    // order. The patches that stay are therefore /p3, /p6 and /p1, not simply the first or the
    // last ones added.
    for (int i = 0; i < 8; ++i)
        store.patches.push_back({QStringLiteral("/p%1").arg(i), qint64((i * 5) % 8), {mark("a", 1, true, i)}});
    // The byte bound is far larger than this text, so only the count of patches can drop anything.
    boundViewedStore(store, 3, kMaxViewedStoreBytes);
    QCOMPARE(int(store.patches.size()), 3);
    QCOMPARE(store.patches.at(0).opened, qint64(7));
    QCOMPARE(store.patches.at(1).opened, qint64(6));
    QCOMPARE(store.patches.at(2).opened, qint64(5));
}

void TestViewedStore::boundKeepsTheBytes()
{
    // Patches of many marks each: only as many as fit stay, the most
    // recently opened; then one patch alone over the bound keeps its
    // latest viewed marks.
    ViewedStore store;
    for (int p = 0; p < 4; ++p) {
        PatchMarks marks{QStringLiteral("/patch%1").arg(p), qint64(p), {}};
        // Every third mark, from 0 up to 999, is an unmark, so the very latest record is one that
        // the cut below has to pass over.
        for (int i = 0; i < 1000; ++i)
            marks.marks.push_back(mark(QStringLiteral("dir/file%1.c").arg(i), std::uint64_t(i), i % 3 != 0, i));
        store.patches.push_back(marks);
    }
    const qint64 onePatch = viewedStoreText({{store.patches.at(0)}}).size();
    // The four patches take equally many bytes, so two fit into two and a half times the size of
    // one and a third does not.
    const qint64 limit = onePatch * 5 / 2;
    boundViewedStore(store, kMaxViewedPatches, limit);
    QCOMPARE(int(store.patches.size()), 2);
    QCOMPARE(store.patches.at(0).patch, QStringLiteral("/patch3"));
    QVERIFY(viewedStoreText(store).size() <= limit);

    // Half the size of one patch forces a cut within that patch, since dropping whole patches
    // would leave nothing.
    boundViewedStore(store, kMaxViewedPatches, onePatch / 2);
    QCOMPARE(int(store.patches.size()), 1);
    const std::vector<ViewedMark>& kept = store.patches.at(0).marks;
    QVERIFY(!kept.empty());
    QVERIFY(viewedStoreText(store).size() <= onePatch / 2);
    // Two of every three times are viewed ones, so the latest n of them reach back about 1.5 n.
    // With 100 kept the earliest is 850, well above the 699 allowed here; marks kept from the old
    // end would fail.
    for (const ViewedMark& m : kept)
        QVERIFY2(m.viewed && m.time >= 999 - 3 * qint64(kept.size()), qPrintable(m.displayPath));

    // Ten bytes do not even hold the first line, so no patch can stay; the result is an empty
    // store, not a text over its bound.
    boundViewedStore(store, kMaxViewedPatches, 10);
    QVERIFY(store.patches.empty());
}

void TestViewedStore::fiveHundredAndFirstPatchDropsTheOldest()
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("viewed-marks"));
    ViewedStore full;
    // Patch 0 has the earliest opening time, so it is the one to go when the save below adds a
    // patch to a full store.
    for (int i = 0; i < kMaxViewedPatches; ++i)
        full.patches.push_back({QStringLiteral("/patches/%1.patch").arg(i), qint64(1000 + i), {mark("f", 1, true, 1)}});
    QVERIFY(writeFile(store, viewedStoreText(full)));
    QVERIFY(saveViewedChanges(store, QStringLiteral("/patches/new.patch"), {mark("g", 2, true, 5000)}, 5000));
    const ParsedStore after = parseViewedStore(readFile(store));
    QCOMPARE(int(after.store.patches.size()), kMaxViewedPatches);
    QVERIFY(!marksOfPatch(after.store, QStringLiteral("/patches/0.patch")));
    QVERIFY(marksOfPatch(after.store, QStringLiteral("/patches/1.patch")));
    QVERIFY(marksOfPatch(after.store, QStringLiteral("/patches/new.patch")));

    // Opening a patch again makes it the most recent: the next one to go is
    // the oldest but for it.
    const ScanOutcome o;
    // The returned marks are not looked at. The call is made because reading also writes the
    // opening time 6000 to the store, and an empty outcome is enough for that.
    readViewedMarks(store, QStringLiteral("/patches/1.patch"), o, 6000);
    QVERIFY(saveViewedChanges(store, QStringLiteral("/patches/newer.patch"), {mark("g", 2, true, 7000)}, 7000));
    const ParsedStore later = parseViewedStore(readFile(store));
    QVERIFY(marksOfPatch(later.store, QStringLiteral("/patches/1.patch")));
    // Patch 1 would have been next to go; opened again at 6000, it outlives patch 2.
    QVERIFY(!marksOfPatch(later.store, QStringLiteral("/patches/2.patch")));
}

void TestViewedStore::badStoreGivesNoMarksAndStaysAsItWas_data()
{
    addBadStoreRows({BadStore::Pipe, BadStore::DevNull, BadStore::Folder, BadStore::Huge, BadStore::Garbled,
                     BadStore::DanglingLink, BadStore::LinkLoop, BadStore::LinkOfOther, BadStore::FileOfOther,
                     BadStore::Unreadable});
}

void TestViewedStore::badStoreGivesNoMarksAndStaysAsItWas()
{
    QFETCH(BadStore, kind);
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("viewed-marks"));
    // The settings file beside it is never read nor written.
    const QString settings = dir.filePath(QStringLiteral("quillmere.ini"));
    QVERIFY(writeFile(settings, "[%General]\nWrap=true\n"));
    if (!makeBadStore(kind, store))
        QSKIP("this case needs another kind of user to be made");
    // This is taken after the bad store is made and before anything reads it, as the state that
    // must still be there at the end.
    const QString before = describe(store);
    const QString settingsBefore = describe(settings);

    if (kind == BadStore::Unreadable && ::geteuid() == 0) {
        // Root reads a file of mode 0 all the same: the store is made
        // another user's, and that user, without root's override, reads
        // and saves it in a process of its own.
        const QString tool = QStringLiteral(QUILLMERE_BIN_DIR "/viewedmarker");
        QVERIFY(::chown(QFile::encodeName(store).constData(), 65534, 65534) == 0);
        // A temporary folder is open to its owner alone. With this mode the other user can reach
        // the store and make files beside it, so a refusal comes from the store and not from the
        // folder.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
        // The change of owner shows in the description, so the one taken earlier can no longer
        // serve for the comparison.
        const QString owned = describe(store);
        const QStringList asOther{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"), tool};
        const ProcessResult read = runProcess(QStringLiteral("setpriv"), asOther + QStringList{"--read", store, "/p"});
        QVERIFY2(read.started && read.exitCode == 0, read.err.constData());
        // The tool ends with 0 here although the store could not be read; its output is what tells
        // the two apart.
        QCOMPARE(read.out, QByteArray("not read\n"));
        const ProcessResult save = runProcess(QStringLiteral("setpriv"), asOther + QStringList{store, "/p", "x", "1"});
        QCOMPARE(save.exitCode, 1);
        QCOMPARE(describe(store), owned);
        QCOMPARE(describe(settings), settingsBefore);
        return;
    }
    ScanOutcome o = twoFiles();
    const ViewedMarks read = readViewedMarks(store, QStringLiteral("/p"), o, 100);
    // A store that cannot be read still gives one entry for each file, all of them off.
    QCOMPARE(int(read.viewed.size()), 2);
    // Another user's file is read as the settings file would be (an
    // earlier install may have left it), never written.
    QCOMPARE(bool(read.viewed[0]), kind == BadStore::FileOfOther);
    QVERIFY(!read.viewed[1]);
    QCOMPARE(read.storeRead, kind == BadStore::FileOfOther);
    QVERIFY(!saveViewedChanges(store, QStringLiteral("/p"), {mark("a", 1, true, 100)}, 100));
    // This covers the read as well as the save: readViewedMarks() otherwise records the opening of
    // the patch, and here it must not.
    QCOMPARE(describe(store), before);
    QCOMPARE(describe(settings), settingsBefore);
    QCOMPARE(readFile(settings), QByteArray("[%General]\nWrap=true\n"));
}

void TestViewedStore::missingStoreIsCreated()
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("deeper/folder/viewed-marks"));
    const ScanOutcome o = twoFiles();
    // A missing store is no error for a reader: the files simply count as not viewed.
    QVERIFY(!readViewedMarks(store, QStringLiteral("/p"), o, 1).viewed[0]);
    QVERIFY(!QFileInfo::exists(store));  // reading makes nothing
    // Neither of the two folders above the store exists yet, so the save has to make them as well.
    QVERIFY(saveViewedChanges(store, QStringLiteral("/p"), {mark("b", 2, true, 3)}, 3));
    const ViewedMarks read = readViewedMarks(store, QStringLiteral("/p"), o, 4);
    QVERIFY(read.storeRead);
    QVERIFY(!read.viewed[0]);
    QVERIFY(read.viewed[1]);
}

void TestViewedStore::lockFileThatIsNotOneIsRefused_data()
{
    addBadStoreRows({BadStore::Pipe, BadStore::DevNull, BadStore::Folder, BadStore::DanglingLink, BadStore::FileOfOther});
}

// Nothing stands in for the lock file: no lock is taken through it (so no
// save), and it is left as it was.
void TestViewedStore::lockFileThatIsNotOneIsRefused()
{
    QFETCH(BadStore, kind);
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("viewed-marks"));
    // This is the name under which saveViewedChanges() looks for its lock, the path of the store
    // with ".lock" added, so the two must stay in step.
    const QString lockPath = store + QStringLiteral(".lock");
    if (!makeBadStore(kind, lockPath))
        QSKIP("this case needs another kind of user to be made");
    const QString before = describe(lockPath);
    platform::FileLock lock;
    QVERIFY(!lock.lock(lockPath, 0));
    QVERIFY(lock.error() != 0);
    QVERIFY(!saveViewedChanges(store, QStringLiteral("/p"), {mark("a", 1, true, 1)}, 1));
    // A save without its lock must stop before it creates the store, not only before it fills it.
    QVERIFY(!QFileInfo::exists(store));
    QCOMPARE(describe(lockPath), before);
    // Reading goes on without the lock.
    QVERIFY(writeFile(store, storeWithOneMark(1)));
    QVERIFY(readViewedMarks(store, QStringLiteral("/p"), twoFiles(), 2).viewed[0]);
}

// Another viewer keeps the lock: a save waits its bound, gives up and
// changes nothing; once the lock is free the same save goes through.
void TestViewedStore::lockHeldElsewhereGivesUpAndChangesNothing()
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("viewed-marks"));
    // This first save gives the store some content, so that the failed one has something it could
    // damage.
    QVERIFY(saveViewedChanges(store, QStringLiteral("/p"), {mark("a", 1, true, 1)}, 1));
    const QByteArray before = readFile(store);
    platform::FileLock other;
    // The lock is held from within the same process. The test therefore relies on a lock that
    // shuts out a second holder there too, which classic fcntl record locks do not do.
    QVERIFY(other.lock(store + QStringLiteral(".lock"), 0));
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!saveViewedChanges(store, QStringLiteral("/p"), {mark("b", 2, true, 2)}, 2));
    // Giving up at once would also return false; the elapsed time shows that the save kept trying
    // for its full wait.
    QVERIFY(waited.elapsed() >= kViewedLockWaitMs);
    QCOMPARE(readFile(store), before);
    other.unlock();
    QVERIFY(saveViewedChanges(store, QStringLiteral("/p"), {mark("b", 2, true, 2)}, 2));
    // The mark of "b" is there once and "a" is unchanged, so the save that gave up left nothing
    // that gets in the way of the next one.
    QCOMPARE(marksIn(store, QStringLiteral("/p")), (QStringList{"a=1@1", "b=1@2"}));
}

void TestViewedStore::twoProcessesLoseNoMarks()
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("viewed-marks"));
    const QString tool = QStringLiteral(QUILLMERE_BIN_DIR "/viewedmarker");
    QVERIFY(QFileInfo::exists(tool));
    constexpr int kEach = 150;
    QProcess one, two;
    // Both tools start before this process begins its own saves, so that three writers compete for
    // one store. Each uses its own prefix, so every mark has a path of its own and a lost one can
    // be named.
    one.start(tool, {store, QStringLiteral("/same.patch"), QStringLiteral("one"), QString::number(kEach)});
    two.start(tool, {store, QStringLiteral("/same.patch"), QStringLiteral("two"), QString::number(kEach)});
    // This process saves marks of the same patch meanwhile, trying a save
    // that gave up on the lock again, as a viewer's next write does.
    for (int i = 0; i < kEach; ++i) {
        bool saved = false;
        for (int attempt = 0; attempt < 5 && !saved; ++attempt)
            saved = saveViewedChanges(store, QStringLiteral("/same.patch"),
                                      {mark(QStringLiteral("three/%1").arg(i), std::uint64_t(i), true, 1)}, 1);
        QVERIFY(saved);
    }
    QVERIFY(one.waitForFinished(120000));
    QVERIFY(two.waitForFinished(120000));
    QCOMPARE(one.exitCode(), 0);
    QCOMPARE(two.exitCode(), 0);
    const ParsedStore parsed = parseViewedStore(readFile(store));
    QVERIFY(parsed.understood);
    // A line torn by two writers at once would be skipped by the parser, so a count of 0 shows
    // that each save was written whole.
    QCOMPARE(parsed.skippedLines, 0);
    const PatchMarks* marks = marksOfPatch(parsed.store, QStringLiteral("/same.patch"));
    QVERIFY(marks);
    // Three writers of 150 marks each make 450. Together with the check of every path below, this
    // rules out both lost marks and doubled ones.
    QCOMPARE(int(marks->marks.size()), 3 * kEach);
    QStringList paths;
    for (const ViewedMark& m : marks->marks)
        paths << m.displayPath;
    for (const char* who : {"one", "two", "three"})
        for (int i = 0; i < kEach; ++i)
            QVERIFY2(paths.contains(QStringLiteral("%1/%2").arg(QLatin1String(who)).arg(i)), who);
}

// A series mailed with git format-patch, all its files marked; the first
// commit changes, later commits' hunks move, and the series is written
// again to the same file: only the changed commit's changed file loses its
// mark.
void TestViewedStore::seriesMadeAgainKeepsMarksOfUnchangedFiles()
{
    GitRepo repo;
    QVERIFY(repo.isValid());
    QVERIFY(repo.write("a.txt", numberedLines(40, "alpha")));
    QVERIFY(repo.write("b.txt", numberedLines(20, "beta")));
    QVERIFY(repo.write("c.txt", numberedLines(20, "gamma")));
    QVERIFY(repo.commitAll("base"));
    const QByteArray base = repo.git({"rev-parse", "HEAD"}).trimmed();
    // QVERIFY leaves a function with a bare return, so the lambda must return nothing; a failure
    // in it ends the lambda and marks the test as failed, but does not return from the test
    // itself.
    auto makeSeries = [&](int topLines) {
        bool ok = false;
        // Going back to the base commit lets the second series grow from the same start as the
        // first, so that the lines at the top are the only difference between them.
        repo.git({"reset", "--hard", QString::fromLatin1(base)}, &ok);
        QVERIFY(ok);
        // The first commit touches two files: "a.txt" gets lines at the top whose number depends
        // on the series, and "c.txt" gets a change that is the same both times.
        QVERIFY(repo.write("a.txt", numberedLines(topLines, "top") + numberedLines(40, "alpha")));
        QByteArray c = numberedLines(20, "gamma");
        QVERIFY(repo.write("c.txt", c.replace("gamma 5\n", "gamma five\n")));
        QVERIFY(repo.commitAll("first"));
        QByteArray b = numberedLines(20, "beta");
        QVERIFY(repo.write("b.txt", b.replace("beta 10\n", "beta ten\n")));
        QVERIFY(repo.commitAll("second"));
        // The text repeats the lines at the top from the first commit, so the third commit's own
        // change is a single line further down.
        QByteArray a = numberedLines(topLines, "top") + numberedLines(40, "alpha");
        QVERIFY(repo.write("a.txt", a.replace("alpha 35\n", "alpha thirty-five\n")));
        QVERIFY(repo.commitAll("third"));
    };
    const QString patch = repo.scratch("series.patch");
    const QString store = repo.scratch("viewed-marks");
    makeSeries(3);
    QByteArray first = repo.git({"format-patch", "--stdout", QString::fromLatin1(base) + "..HEAD"});
    QVERIFY(writeFile(patch, first));
    const ScanOutcome before = scanFile(patch);
    // The first commit changes two files and the others one each, which makes four entries.
    // "a.txt" is among them twice, under the first and the third commit.
    QCOMPARE(before.files.size(), 4);
    QCOMPARE(before.commits.size(), 3);
    std::vector<ViewedMark> all;
    for (const DiffFile& f : before.files)
        all.push_back(markOf(f, before, true, 10));
    // The key comes from the path of the patch, and the second series is written to that same
    // path, so both share one record in the store.
    QVERIFY(saveViewedChanges(store, viewedPatchKey(patch), all, 10));

    makeSeries(5);
    const QByteArray second = repo.git({"format-patch", "--stdout", QString::fromLatin1(base) + "..HEAD"});
    QVERIFY(writeFile(patch, second));
    const ScanOutcome after = scanFile(patch);
    QCOMPARE(after.files.size(), 4);

    // What git says of the two series: the first commit's change is
    // another, the later two are the same changes (the third at other
    // line numbers).
    auto patchIds = [&](const QByteArray& series) {
        // git patch-id leaves line numbers out of its sum, so it gives an opinion independent of
        // the program on which changes stayed the same. It prints one line per commit, with the id
        // as the first field.
        const ProcessResult r = runProcess(QStringLiteral("git"), {"patch-id", "--stable"}, repo.path(),
                                           repo.environment(), series);
        QList<QByteArray> ids;
        for (const QByteArray& line : r.out.split('\n'))
            if (!line.isEmpty())
                ids << line.split(' ').at(0);
        return ids;
    };
    const QList<QByteArray> idsBefore = patchIds(first);
    const QList<QByteArray> idsAfter = patchIds(second);
    QCOMPARE(idsBefore.size(), 3);
    QCOMPARE(idsAfter.size(), 3);
    QVERIFY(idsBefore[0] != idsAfter[0]);
    QCOMPARE(idsBefore[1], idsAfter[1]);
    QCOMPARE(idsBefore[2], idsAfter[2]);
    // The last hunk in the series belongs to the third commit, and 16 characters take in its line
    // numbers. They must differ, or the test would not show that a mark survives a hunk that
    // moved.
    const QByteArray thirdBefore = first.mid(first.lastIndexOf("\n@@ ") + 1, 16);
    const QByteArray thirdAfter = second.mid(second.lastIndexOf("\n@@ ") + 1, 16);
    QVERIFY2(thirdBefore != thirdAfter, (thirdBefore + " / " + thirdAfter).constData());

    const ViewedMarks read = readViewedMarks(store, viewedPatchKey(patch), after, 20);
    QVERIFY(read.storeRead);
    QStringList kept, lost;
    // The commit index is part of the label because "a.txt" alone would not say which of its two
    // entries kept the mark.
    for (int i = 0; i < after.files.size(); ++i)
        (read.viewed[size_t(i)] ? kept : lost)
            << QStringLiteral("%1:%2").arg(after.files[i].commitIndex).arg(after.files[i].displayPath());
    QCOMPARE(lost, QStringList{"0:a.txt"});
    // The third commit's "a.txt" keeps its mark although its hunk now starts two lines lower, so
    // the digest cannot depend on line numbers.
    QCOMPARE(kept, (QStringList{"0:c.txt", "1:b.txt", "2:a.txt"}));
}

// This main makes a QCoreApplication and needs no display, which is enough for a test that runs
// other processes.
QTEST_GUILESS_MAIN(TestViewedStore)
#include "test_viewedstore.moc"
