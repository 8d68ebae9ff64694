// Finding text in a whole patch: the compiled query (cuts, folding, whole
// words), and the search job checked against an independent search over the
// rows the rows job builds for every file, on patches made by git.
#include "materialize/materializejob.h"
#include "scan/commitmessage.h"
#include "scan/scanjob.h"
#include "search/findjob.h"
#include "search/findruns.h"
#include "worker/workerhandle.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include "support/fixtures.h"
#include "support/jobends.h"

#include <algorithm>
#include <atomic>
#include <tuple>
#include <vector>

using namespace patch;
using patch::test::GitRepo;

namespace {

using Hit = std::tuple<int, int, int, int, int, int>;  // file, commit, hunk, row, start, length

// Puts a match into a tuple, which brings ordering and equality with it: hits compare by file
// first, then commit, hunk, row, start and length. Both searches are sorted in that order before
// they are compared.
Hit hitOf(const FindMatch& m) { return {m.file, m.commit, m.hunk, m.row, m.start, m.length}; }

// What one search handed on, summed over its batches. `total` comes from the per-file counts and
// not from `hits`, so it goes on growing once the search stops keeping matches.
struct Collected {
    std::vector<Hit> hits;
    std::vector<int> changed;
    std::int64_t total = 0;
    int batches = 0;
    bool last = false;
    bool overBound = false;
};

// Runs the search and gathers its batches into one result. The handler writes to `c` without a
// lock, so it relies on `runFind` handing on one batch at a time and being done with them when it
// returns.
Collected collect(const FindJob& job, const std::atomic<bool>* cancel = nullptr)
{
    Collected c;
    runFind(job, cancel, [&](FindBatch&& batch) {
        ++c.batches;
        for (const FindMatch& m : batch.matches)
            c.hits.push_back(hitOf(m));
        for (const FindFileCount& n : batch.counts)
            c.total += n.count;
        c.changed.insert(c.changed.end(), batch.changedFiles.begin(), batch.changedFiles.end());
        // Overwritten by each batch, not or-ed like `overBound`: a batch that came after the last
        // one would leave it false, and the caller's check would fail.
        c.last = batch.last;
        c.overBound = c.overBound || batch.overBound;
    });
    // With several threads the batches can come in any order, so hits and changed files are sorted
    // to make runs comparable.
    std::sort(c.hits.begin(), c.hits.end());
    std::sort(c.changed.begin(), c.changed.end());
    return c;
}

// Unit by unit, without the search's code: does `query` (already cut)
// match `text` at `at`?
bool naiveMatchAt(QStringView text, qsizetype at, const QString& query, bool caseSensitive)
{
    // Reads `text[at + k]` without a bounds check: the caller must see to it that `at +
    // query.size()` is within the text.
    for (qsizetype k = 0; k < query.size(); ++k) {
        QChar a = text[at + k];
        QChar b = query[k];
        // Folding works on single units, and half of a surrogate pair has no folding of its own,
        // so surrogates are compared as they stand. Queries checked against this search must not
        // depend on folding such pairs.
        if (!caseSensitive && !a.isSurrogate() && !b.isSurrogate()) {
            a = a.toCaseFolded();
            b = b.toCaseFolded();
        }
        if (a != b)
            return false;
    }
    return true;
}

// Marks count as part of a word, so a letter followed by a combining accent does not end the word
// between the two.
bool isWordUnit(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark(); }

// The independent search over one text: left to right, no overlaps.
void naiveFind(QStringView text, const QString& query, FindOptions options,
               const std::function<void(qsizetype, qsizetype)>& found)
{
    const qsizetype m = query.size();
    qsizetype at = 0;
    // An empty query would match at every place and advance by nothing, so `m > 0` is what keeps
    // this loop from running for ever.
    while (m > 0 && at + m <= text.size()) {
        if (naiveMatchAt(text, at, query, options.caseSensitive)) {
            bool word = true;
            if (options.wholeWord) {
                // An edge is refused when the units on both of its sides are word units. For "->"
                // in "p->q", `p` is one but `-` is not, so the match stands; for "foo" in
                // "foobar", `o` and `b` both are, so it falls.
                word = (at == 0 || !isWordUnit(text[at - 1]) || !isWordUnit(text[at]))
                    && (at + m == text.size() || !isWordUnit(text[at + m]) || !isWordUnit(text[at + m - 1]));
            }
            if (word) {
                found(at, m);
                // Goes on after the whole match, so matches never overlap: "aa" in "aaaaa" is
                // found at 0 and 2, and at 4 there is too little text left.
                at += m;
                continue;
            }
        }
        // A match refused by the whole-word test also moves on by one unit and not by its length,
        // so a match that begins inside the refused one is still tried.
        ++at;
    }
}

// Every file's rows built one by one by the rows job, and every commit's
// message, searched naively.
std::vector<Hit> referenceHits(const QString& path, const ScanOutcome& outcome, const QString& query,
                               FindOptions options)
{
    // Builds the expected hits from the rows job's output, so the search is held to the same
    // decoding and row numbers as that job. The result is sorted like the hits in `collect`.
    std::vector<Hit> hits;
    for (int f = 0; f < outcome.files.size(); ++f) {
        // Binary files have no rows to match; the search must leave them out too.
        if (outcome.files[f].binary)
            continue;
        const auto rows = runMaterialize(makeMaterializeJob(path, outcome, f, 1), nullptr);
        // A parse failure is only reported: the rows that were built are still searched, and the
        // search under test has to agree on them.
        if (rows->parseFailed)
            qWarning("rows of file %d: %s", f, qPrintable(rows->note));
        for (int h = 0; h < rows->hunks.size(); ++h) {
            const DiffHunk& hunk = rows->hunks[h];
            // `r` indexes the rows of the whole file, not of the hunk, and `endRow` is one past
            // the hunk's last row. Rows outside the hunks are not searched.
            for (int r = hunk.firstRow; r < hunk.endRow; ++r)
                naiveFind(rows->rows[r].text, query, options,
                          [&](qsizetype s, qsizetype n) { hits.emplace_back(f, -1, h, r, int(s), int(n)); });
        }
    }
    QFile patch(path);
    if (patch.open(QIODevice::ReadOnly)) {
        // A hit in a message has -1 for file, hunk and row, while a hit in a file has -1 for
        // commit. Messages therefore sort before all files.
        for (int c = 0; c < outcome.commits.size(); ++c)
            naiveFind(commitMessageText(&patch, outcome.commits[c].message), query, options,
                      [&](qsizetype s, qsizetype n) { hits.emplace_back(-1, c, -1, -1, int(s), int(n)); });
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

// Converts through the `iconv` tool, with the text on its standard input. An empty result stands
// for failure, which callers have to check.
QByteArray iconvTo(const QByteArray& utf8, const char* encoding)
{
    const auto r = test::runProcess(QStringLiteral("iconv"),
                                    {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                     QString::fromLatin1(encoding)},
                                    QString(), QProcessEnvironment::systemEnvironment(), utf8);
    return r.exitCode == 0 ? r.out : QByteArray();
}

// Counts what a running search delivers. The fields are plain values without a lock, so `take` has
// to run on the thread that reads them, which is the test's own.
class BatchReceiver : public QObject {
    Q_OBJECT
public:
    int batches = 0;
    int deliveries = 0;
    int afterStop = 0;
    bool stopped = false;
    bool lastIsLast = true;  // only the final batch of all says `last`
    bool seenLast = false;
    void take(std::vector<FindBatch>&& taken)
    {
        ++deliveries;
        for (const FindBatch& b : taken) {
            // Looks at `seenLast` before this batch is added to it, so the last batch itself
            // passes, while a batch following it turns `lastIsLast` false for good.
            lastIsLast = lastIsLast && !seenLast;
            seenLast = seenLast || b.last;
        }
        batches += int(taken.size());
        // Counts batches taken once the test has set `stopped`; an empty delivery adds nothing.
        if (stopped)
            afterStop += int(taken.size());
    }
};

}  // namespace

// Checks the compiled query first, then the whole search against the rows, then batches, stopping
// and bounds, and last the sharing of the patch into runs. A slot ending in `_data` supplies the
// rows for the test it is named after.
class TestFind : public QObject {
    Q_OBJECT
private slots:
    void queryCuts_data();
    void queryCuts();
    void folding_data();
    void folding();
    void wholeWord_data();
    void wholeWord();
    void asciiPathAgreesWithUnits();
    void bytesMayMatch_data();
    void bytesMayMatch();
    void multiEncodingPatchMatchesRows_data();
    void multiEncodingPatchMatchesRows();
    void gitCorpusMatchesRows_data();
    void gitCorpusMatchesRows();
    void headingsAndBinaryAreNotRows();
    void changedOnDiskDropsResults();
    void stoppedSearchDeliversNothing();
    void theInboxAsksForOneDelivery();
    void keptMatchesAreBounded();
    void runsShareOutEveryItem_data();
    void runsShareOutEveryItem();
    void runEdgesMatchRows_data();
    void runEdgesMatchRows();
};

void TestFind::queryCuts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("searched");
    QTest::addColumn<bool>("atLineEnd");
    QTest::addColumn<bool>("atBound");
    const QString big(1024 * 1024, QLatin1Char('x'));
    // One unit short of the bound, then a character of two units, so the bound falls between the
    // halves of the pair. The cut must go before the pair, leaving `kMaxQueryUnits - 1` units,
    // since half a pair is not a character.
    QString pairAtBound(kMaxQueryUnits - 1, QLatin1Char('y'));
    pairAtBound += QString::fromUcs4(U"\U0001F600");
    QTest::newRow("plain") << "word" << "word" << false << false;
    QTest::newRow("line feed") << "one\ntwo" << "one" << true << false;
    QTest::newRow("carriage return") << "one\r\ntwo" << "one" << true << false;
    // The cut leaves nothing to search for, yet `atLineEnd` is still reported, so an empty query
    // can be told from one that was cut down to nothing.
    QTest::newRow("newline first") << "\nrest" << "" << true << false;
    // The length is given because a string read up to its terminator would end at the NUL and lose
    // the "b".
    QTest::newRow("nul kept") << QString::fromUtf16(u"a\0b", 3) << QString::fromUtf16(u"a\0b", 3) << false << false;
    QTest::newRow("tab kept") << "a\tb" << "a\tb" << false << false;
    QTest::newRow("1 MB") << big << big.left(kMaxQueryUnits) << false << true;
    QTest::newRow("pair not split") << pairAtBound << pairAtBound.left(kMaxQueryUnits - 1) << false << true;
}

void TestFind::queryCuts()
{
    QFETCH(QString, typed);
    QFETCH(QString, searched);
    QFETCH(bool, atLineEnd);
    QFETCH(bool, atBound);
    const FindQuery q(typed, {});
    QCOMPARE(q.text(), searched);
    QCOMPARE(q.cutAtLineEnd(), atLineEnd);
    QCOMPARE(q.cutAtBound(), atBound);
    QCOMPARE(q.isEmpty(), searched.isEmpty());
}

void TestFind::folding_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstStart");
    QTest::newRow("ascii folded") << "Word" << "a WORD and a word" << false << 2 << 2;
    QTest::newRow("ascii sensitive") << "Word" << "a WORD and a word, Word" << true << 1 << 19;
    QTest::newRow("latin folded") << "ÄRGER" << "kein ärger" << false << 1 << 5;
    // The final sigma and the ordinary one fold to the same letter, so the capital query finds
    // both words, the first at 0.
    QTest::newRow("greek final sigma") << "ΟΔΟΣ" << "οδος οδοσ" << false << 2 << 0;
    QTest::newRow("kelvin sign folds to k") << "k" << QString::fromUtf16(u"\u212A") << false << 1 << 0;
    // Folding goes one character to one character. A folding of ß to "ss" would find a match here,
    // and its length would no longer be the query's.
    QTest::newRow("sharp s is not ss") << "ss" << "straße" << false << 0 << -1;
    // The letter takes two units in the query and in the text, so it has to be folded as a pair.
    // It stands after the "x", hence a start of 1.
    QTest::newRow("deseret pair folded") << QString::fromUcs4(U"\U00010400") << QString::fromUcs4(U"x\U00010428")
                                         << false << 1 << 1;
    // The first "a b" has a space where the query has a tab, so the match is the later one: "a b"
    // and a tab take units 0 to 3, and it starts at 4.
    QTest::newRow("tab matches tab") << "a\tb" << "a b\ta\tb" << false << 1 << 4;
    QTest::newRow("tab not space") << "a b" << "a\tb" << false << 0 << -1;
    QTest::newRow("hidden char itself") << QString::fromUtf16(u"x\u200By") << QString::fromUtf16(u"xy x\u200By")
                                        << false << 1 << 3;
    QTest::newRow("nul itself") << QString::fromUtf16(u"a\0", 2) << QString::fromUtf16(u"ba\0c", 4) << false << 1
                                << 1;
    QTest::newRow("no overlaps") << "aa" << "aaaaa" << false << 2 << 0;
}

void TestFind::folding()
{
    QFETCH(QString, query);
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(int, count);
    QFETCH(int, firstStart);
    const FindQuery q(query, {caseSensitive, false});
    int first = -1;
    // The callback returns nothing, so a failed QCOMPARE in it leaves just the callback; Qt Test
    // still records the failure for the row.
    const std::int64_t n = q.findIn(text, [&](qsizetype s, qsizetype length) {
        QCOMPARE(length, query.size());
        if (first < 0)
            first = int(s);
    });
    // With no match `first` stays -1, which is what the rows that expect a count of 0 give as
    // `firstStart`.
    QCOMPARE(n, count);
    QCOMPARE(first, firstStart);
}

void TestFind::wholeWord_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("alone") << "foo" << "foo" << 1;
    QTest::newRow("between spaces") << "foo" << "a foo b" << 1;
    QTest::newRow("prefix of a word") << "foo" << "foobar" << 0;
    QTest::newRow("inside a word") << "foo" << "afoob" << 0;
    QTest::newRow("underscore joins") << "foo" << "foo_bar" << 0;
    QTest::newRow("punctuation parts") << "foo" << "x.foo(y)" << 1;
    // The digit joins on to the first "foo" and makes it part of a longer word, so the second one
    // is the single match.
    QTest::newRow("digits join") << "foo" << "foo1 foo" << 1;
    QTest::newRow("two words") << "a b" << "a b c" << 1;
    // The units next to the match are letters, but the query's own ends are punctuation, and an
    // edge needs a non-word unit on one side only.
    QTest::newRow("punctuation query") << "->" << "p->q" << 1;
    QTest::newRow("accented letter joins") << "caf" << "café" << 0;
}

void TestFind::wholeWord()
{
    QFETCH(QString, query);
    QFETCH(QString, text);
    QFETCH(int, count);
    const FindQuery q(query, {false, true});
    // Without a callback the return value alone is checked: matches must be counted even when
    // nobody asks where they are.
    QCOMPARE(q.findIn(text, {}), std::int64_t(count));
    const QByteArray latin = text.toLatin1();
    // The byte search takes ASCII, so the text goes to it only if it survives the trip through
    // Latin-1 and has no é. The round trip catches characters Latin-1 cannot hold; é is the one in
    // these rows that it can.
    if (QString::fromLatin1(latin) == text && latin.size() == text.size() && !latin.contains('\xe9'))
        QCOMPARE(q.findInAscii(latin.constData(), latin.size(), {}), std::int64_t(count));
}

// Runs the byte search and the unit search over the same ASCII text and wants the same starts and
// lengths in the same order. The text has "foo" in several cases, beside brackets and a tab, and
// inside `xfoo_`.
void TestFind::asciiPathAgreesWithUnits()
{
    const QByteArray text = "int Foo = foo(FOO) + xfoo_; // fOo\tfoo";
    for (const char* query : {"foo", "FOO", "o", "fo", "(", "\t", "foo(", "x"}) {
        // The two low bits stand for the options: bit 0 is case sensitivity and bit 1 whole words.
        // The value 2, for example, is a folded search for whole words.
        for (int options = 0; options < 4; ++options) {
            const FindQuery q(QString::fromLatin1(query), {bool(options & 1), bool(options & 2)});
            std::vector<std::pair<qsizetype, qsizetype>> a;
            std::vector<std::pair<qsizetype, qsizetype>> b;
            q.findInAscii(text.constData(), text.size(), [&](qsizetype s, qsizetype n) { a.emplace_back(s, n); });
            q.findIn(QString::fromLatin1(text), [&](qsizetype s, qsizetype n) { b.emplace_back(s, n); });
            QVERIFY2(a == b, query);
        }
    }
}

void TestFind::bytesMayMatch_data()
{
    // The key is put at every place of 70 bytes of filler, so that it lies
    // at each place of the sixteen-byte loads, across two of them and in
    // the bytes left after the last.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("placed");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("may");
    QTest::newRow("one letter, other case") << "q" << QByteArray("Q") << false << true;
    QTest::newRow("one letter, case kept") << "q" << QByteArray("Q") << true << false;
    QTest::newRow("digits") << "494" << QByteArray("494") << false << true;
    // The first and last bytes fit and the middle one does not, so a test that looked at the two
    // ends alone would wrongly answer that it may match.
    QTest::newRow("first and last only") << "494" << QByteArray("4x4") << false << false;
    QTest::newRow("mixed case") << "NeeDle" << QByteArray("nEEdLE") << false << true;
    QTest::newRow("mixed case, sensitive") << "NeeDle" << QByteArray("nEEdLE") << true << false;
    QTest::newRow("longer than a load") << "abcdefghijklmnopq" << QByteArray("ABCDEFGHIJKLMNOPQ") << false << true;
    // Sixteen of the key's seventeen letters are there. The byte after them is filler or the end
    // of the buffer, and neither may be taken for the missing "q".
    QTest::newRow("one byte short") << "abcdefghijklmnopq" << QByteArray("abcdefghijklmnop") << false << false;
    QTest::newRow("a tab") << "a\tb" << QByteArray("A\tB") << false << true;
    // The key is nowhere in these bytes, yet the answer must be yes: a no rules the bytes out for
    // good, and bytes outside ASCII cannot be judged before they are decoded.
    QTest::newRow("not ASCII: may") << "zz" << QByteArray("\xc3\xa9") << false << true;
}

void TestFind::bytesMayMatch()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, placed);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, may);
    const FindQuery q(key, {caseSensitive, false});
    QVERIFY(q.hasAsciiKey());
    const QByteArray filler(70, '.');
    // Filler alone has to be ruled out, or the rows that expect a match would pass whatever was
    // placed in it.
    QVERIFY(!q.mayMatchBytes(filler.constData(), filler.size()));
    // Runs up to the last place where the key still fits: three bytes in 70 are tried at 0 to 67.
    for (qsizetype at = 0; at + placed.size() <= filler.size(); ++at) {
        QByteArray bytes = filler;
        bytes.replace(at, placed.size(), placed);
        // Each placing is tried with the filler behind it and again with the buffer ending right
        // after the key. For three bytes at 0 the sizes are 70 and 3, so short buffers and the
        // very end are covered too.
        for (const qsizetype size : {bytes.size(), at + placed.size()})
            QVERIFY2(q.mayMatchBytes(bytes.constData(), size) == may, qPrintable(QStringLiteral("at %1 of %2").arg(at).arg(size)));
    }
}

namespace {

// A patch whose files are Latin-1, GB18030, UTF-16 with a mark, and not
// UTF-8 at all, made by git and iconv.
QString multiEncodingPatch(GitRepo& repo)
{
    const QByteArray latin = iconvTo("Grüße aus Köln\ncafé crème\nplain line\n", "LATIN1");
    const QByteArray latin2 = iconvTo("Grüße aus KÖLN\ncafé crème brûlée\nplain line\nCafé\n", "LATIN1");
    const QByteArray gb = iconvTo("中文 测试\n第二行 café\nplain\n", "GB18030");
    const QByteArray gb2 = iconvTo("中文 测试 更多\n第二行 CAFÉ\nplain\n", "GB18030");
    // The UTF-16LE conversion writes no byte order mark, so the two bytes are put in front by
    // hand.
    const QByteArray u16 = "\xff\xfe" + iconvTo("one café\ntwo\n", "UTF-16LE");
    const QByteArray u162 = "\xff\xfe" + iconvTo("one CAFÉ\ntwo\nthree café\n", "UTF-16LE");
    // A failed conversion leaves `u16` with its two-byte mark alone, which is why its size is
    // tested and not whether it is empty. The empty path returned tells the test that there is no
    // fixture.
    if (latin.isEmpty() || gb.isEmpty() || u16.size() < 4)
        return QString();
    repo.write(QStringLiteral("latin.txt"), latin);
    repo.write(QStringLiteral("gb.txt"), gb);
    repo.write(QStringLiteral("utf16.txt"), u16);
    // Neither line is valid UTF-8: `\xc3` opens a sequence that the space after it does not
    // continue, and `\xff` never occurs in UTF-8.
    repo.write(QStringLiteral("invalid.txt"), "caf\xc3 ok\n\xff\xfe broken caf\xe9\nend\n");
    repo.write(QStringLiteral("ascii.txt"), "alpha\nbeta\ngamma café\n");
    repo.commitAll(QStringLiteral("Add the café files\n\nA body that names the Café twice: café."));
    repo.write(QStringLiteral("latin.txt"), latin2);
    repo.write(QStringLiteral("gb.txt"), gb2);
    repo.write(QStringLiteral("utf16.txt"), u162);
    repo.write(QStringLiteral("invalid.txt"), "caf\xc3 OK\n\xff\xfe broken CAF\xe9\nend café\n");
    repo.write(QStringLiteral("ascii.txt"), "alpha\nBETA\ngamma café\ndelta\n");
    repo.commitAll(QStringLiteral("Change the café files"));
    bool ok = false;
    // `--text` makes git write the UTF-16 file as lines, which it would otherwise treat as binary
    // because of its NUL bytes. `--root` brings in the first commit as well, so the files also
    // appear as wholly added.
    const QByteArray patch =
        repo.git({QStringLiteral("format-patch"), QStringLiteral("--stdout"), QStringLiteral("--text"),
                  QStringLiteral("--root"), QStringLiteral("HEAD")},
                 &ok);
    return ok ? repo.writeScratch(QStringLiteral("multi.patch"), patch) : QString();
}

// Holds the search to the independent one, on one thread and on four. A failed check returns from
// this helper alone, so the calling test goes on to whatever follows the call.
void compareWithRows(const QString& path, const QString& query, FindOptions options)
{
    const ScanOutcome outcome = test::scanFile(path);
    QVERIFY(!outcome.failed);
    const std::vector<Hit> expected = referenceHits(path, outcome, query, options);
    for (int threads : {1, 4}) {
        FindJob job = makeFindJob(path, outcome, FindQuery(query, options));
        job.threads = threads;
        const Collected found = collect(job);
        QVERIFY(found.last);
        QVERIFY(found.changed.empty());
        // Counted matches and kept ones can be compared with the same number only while the query
        // stays under `kMaxKeptMatches`; a fixture with more matches than that would fail here.
        QCOMPARE(found.total, std::int64_t(expected.size()));
        QCOMPARE(found.hits.size(), expected.size());
        QVERIFY(found.hits == expected);
    }
}

void addQueryColumns()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeWord");
}

// Reads the columns set by `addQueryColumns` from the current data row, so it can be called only
// from a test whose `_data` slot added them.
std::pair<QString, FindOptions> fetchedQuery()
{
    QFETCH(QString, query);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeWord);
    return {query, {caseSensitive, wholeWord}};
}

}  // namespace

void TestFind::multiEncodingPatchMatchesRows_data()
{
    addQueryColumns();
    QTest::newRow("café folded") << "café" << false << false;
    QTest::newRow("CAFÉ sensitive") << "CAFÉ" << true << false;
    QTest::newRow("han") << "测试" << false << false;
    QTest::newRow("one letter") << "e" << false << false;
    QTest::newRow("whole word plain") << "plain" << false << true;
    QTest::newRow("whole word caf") << "caf" << false << true;
    QTest::newRow("köln") << "KÖLN" << false << false;
}

void TestFind::multiEncodingPatchMatchesRows()
{
    const auto [query, options] = fetchedQuery();
    if (!test::haveTool(QStringLiteral("iconv")))
        QSKIP("iconv is not installed");
    GitRepo repo;
    QVERIFY(repo.isValid());
    const QString path = multiEncodingPatch(repo);
    QVERIFY(!path.isEmpty());
    compareWithRows(path, query, options);
    // The fixture does reach the encodings it is for.
    const ScanOutcome outcome = test::scanFile(path);
    QStringList encodings;
    for (int f = 0; f < outcome.files.size(); ++f)
        encodings << runMaterialize(makeMaterializeJob(path, outcome, f, 1), nullptr)->encoding;
    // Five files in two commits make ten file sections, so at most four of them may come out as
    // UTF-8, and GB18030 has to be among the rest. Otherwise the comparison would pass without
    // having tested other encodings.
    QVERIFY2(encodings.contains(QStringLiteral("GB18030")) && encodings.count(QStringLiteral("UTF-8")) * 2 < encodings.size(),
             qPrintable(encodings.join(',')));
}

void TestFind::gitCorpusMatchesRows_data()
{
    addQueryColumns();
    QTest::newRow("include") << "include" << false << false;
    QTest::newRow("Patch sensitive") << "Patch" << true << false;
    QTest::newRow("const word") << "const" << false << true;
    QTest::newRow("one letter") << "a" << false << false;
    QTest::newRow("none") << "zqxjzqxj" << false << false;
}

void TestFind::gitCorpusMatchesRows()
{
    const auto [query, options] = fetchedQuery();
    // A repository of this project's own scan sources, then every third
    // file changed, one removed and one added: git diff of that.
    GitRepo repo;
    QVERIFY(repo.isValid());
    const QDir sources(QStringLiteral(QUILLMERE_SOURCE_DIR "/scan"));
    // Sorted by name, so the same files are changed and removed for the same set of sources,
    // whatever order the file system lists them in.
    const QStringList names = sources.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                                                QDir::Name);
    // A wrong directory gives an empty list and not an error; this check keeps the test from
    // comparing next to nothing.
    QVERIFY(names.size() > 10);
    for (const QString& name : names)
        repo.write(name, test::readFile(sources.filePath(name)));
    QVERIFY(repo.commitAll(QStringLiteral("Sources")));
    for (int i = 0; i < names.size(); ++i) {
        QByteArray text = test::readFile(sources.filePath(names[i]));
        // Files 0, 3, 6 and so on are changed and file 1 is removed. The others stay as they are
        // and do not show up in the diff.
        if (i % 3 == 0) {
            // Replaces inside longer words too. In the changed files "const" is then always
            // followed by more letters, so the whole-word query matches the old lines and not the
            // new ones.
            text.replace("const", "constexpr");
            // The new text still matches "include" when folded, while its small "patch" must not
            // be found by the case-sensitive "Patch".
            text.replace("include", "Include a patch");
            repo.write(names[i], text);
        } else if (i == 1) {
            QFile::remove(repo.file(names[i]));
        }
    }
    repo.write(QStringLiteral("added.txt"), "a new file\nwith a Patch in it\n");
    QVERIFY(repo.commitAll(QStringLiteral("Changes")));
    bool ok = false;
    const QByteArray diff = repo.git({QStringLiteral("diff"), QStringLiteral("HEAD~1"), QStringLiteral("HEAD")}, &ok);
    QVERIFY(ok && diff.size() > 10000);
    compareWithRows(repo.writeScratch(QStringLiteral("corpus.diff"), diff), query, options);
}

void TestFind::headingsAndBinaryAreNotRows()
{
    GitRepo repo;
    QVERIFY(repo.isValid());
    QByteArray binary;
    for (int i = 0; i < 64; ++i)
        binary += char(i * 7) + QByteArray("needle") + char(0);
    repo.write(QStringLiteral("blob.bin"), binary);
    repo.write(QStringLiteral("code.c"), "int needle(void)\n{\n  return 1;\n  /* a */\n  /* b */\n  /* c */\n}\n");
    QVERIFY(repo.commitAll(QStringLiteral("Add")));
    binary[0] = 'x';
    repo.write(QStringLiteral("blob.bin"), binary);
    repo.write(QStringLiteral("code.c"), "int needle(void)\n{\n  return 1;\n  /* a */\n  /* b */\n  /* c */\n  return 2;\n}\n");
    QVERIFY(repo.commitAll(QStringLiteral("Change")));
    bool ok = false;
    // With one line of context the hunk starts at the comment just above the added line. The
    // function's first line is then outside the hunk and appears in its heading alone, and "return
    // 1;" is left out as well.
    const QByteArray diff = repo.git({QStringLiteral("diff"), QStringLiteral("--binary"), QStringLiteral("-U1"),
                                      QStringLiteral("HEAD~1"), QStringLiteral("HEAD")},
                                     &ok);
    QVERIFY(ok);
    // The heading names the function; the binary patch's literal data is
    // in the section; neither is a row.
    QVERIFY(diff.contains("@@ int needle(void)"));
    QVERIFY(diff.contains("GIT binary patch"));
    const QString path = repo.writeScratch(QStringLiteral("h.diff"), diff);
    const ScanOutcome outcome = test::scanFile(path);
    for (const char* query : {"needle", "literal", "@@", "return"}) {
        const Collected found = collect(makeFindJob(path, outcome, FindQuery(QString::fromLatin1(query), {})));
        const std::vector<Hit> expected = referenceHits(path, outcome, QString::fromLatin1(query), {});
        QVERIFY2(found.hits == expected, query);
    }
    QCOMPARE(collect(makeFindJob(path, outcome, FindQuery(QStringLiteral("needle"), {}))).total, 0);
    QCOMPARE(collect(makeFindJob(path, outcome, FindQuery(QStringLiteral("literal"), {}))).total, 0);
    // The added "return 2;" is the one match, which shows that the zero counts above do not come
    // from a search that finds nothing at all.
    QCOMPARE(collect(makeFindJob(path, outcome, FindQuery(QStringLiteral("return"), {}))).total, 1);
}

namespace {

// A patch of `files` files, each with one added line that says "marker".
QByteArray manyFiles(int files, char fill)
{
    // The fill changes eight bytes of each marker line and no lengths. Patches made with different
    // fills have the same size and offsets, so a change between them shows in the bytes alone.
    QByteArray out;
    for (int i = 0; i < files; ++i) {
        const QByteArray name = "f" + QByteArray::number(i);
        out += "diff --git a/" + name + " b/" + name + "\n--- a/" + name + "\n+++ b/" + name
            + "\n@@ -1,2 +1,3 @@\n keep\n+marker " + QByteArray(8, fill) + "\n keep\n";
    }
    return out;
}

}  // namespace

void TestFind::changedOnDiskDropsResults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.diff"));
    const int files = 300;
    QVERIFY(test::writeFile(path, manyFiles(files, 'a')));
    const ScanOutcome outcome = test::scanFile(path);
    QCOMPARE(outcome.files.size(), files);
    FindJob job = makeFindJob(path, outcome, FindQuery(QStringLiteral("marker"), {}));
    job.threads = 1;
    // The first batch is handed on while the job's one thread is between
    // files; the patch is rewritten then (same size, other bytes).
    int before = -1;
    std::vector<int> matchedAfter;
    std::vector<int> changed;
    bool last = false;
    runFind(job, nullptr, [&](FindBatch&& batch) {
        // The first batch is used as the moment to rewrite the patch. Each file has one match, so
        // the number of its counts is the number of files searched before the change; its matches
        // are not gathered.
        if (before < 0) {
            before = int(batch.counts.size());
            QFile f(path);
            // Opening for reading and writing does not truncate the file, so the new bytes go over
            // the old ones and the size holds all the time.
            if (f.open(QIODevice::ReadWrite)) {
                f.write(manyFiles(files, 'b'));
                f.close();
            }
            return;
        }
        for (const FindMatch& m : batch.matches)
            matchedAfter.push_back(m.file);
        changed.insert(changed.end(), batch.changedFiles.begin(), batch.changedFiles.end());
        last = last || batch.last;
    });
    QVERIFY(last);
    // Had all files been in the first batch, the rewrite would have come too late and the checks
    // below would prove nothing.
    QVERIFY(before > 0 && before < files);
    QVERIFY(matchedAfter.empty());
    // Each file not searched before the rewrite must be reported as changed. If the first batch
    // held 100 of the 300, that makes 200.
    QCOMPARE(int(changed.size()), files - before);
    // The rows job says the same of those files.
    const auto rows = runMaterialize(makeMaterializeJob(path, outcome, changed.front(), 1), nullptr);
    QCOMPARE(rows->note, QString::fromLatin1(kFileChangedMessage));
    QVERIFY(QString::fromLatin1(kFileChangedMessage).startsWith(QStringLiteral("This file changed after it was scanned.")));
}

void TestFind::theInboxAsksForOneDelivery()
{
    FindInbox inbox;
    const auto batchOf = [](int file, bool last) {
        FindBatch b;
        b.counts.push_back({file, -1, 1});
        b.last = last;
        return b;
    };
    // The first put asks for a delivery; those before it runs join it.
    QVERIFY(inbox.put(batchOf(0, false)));
    QVERIFY(!inbox.put(batchOf(1, false)));
    QVERIFY(!inbox.put(batchOf(2, false)));
    std::vector<FindBatch> taken = inbox.takeAll();
    QCOMPARE(int(taken.size()), 3);
    // Batches have to come out in the order they were put in, or a receiver could see the last one
    // before the others.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(taken[std::size_t(i)].counts.front().file, i);
    QVERIFY(inbox.takeAll().empty());
    // Taken: the next put asks again.
    QVERIFY(inbox.put(batchOf(3, true)));
    taken = inbox.takeAll();
    QCOMPARE(int(taken.size()), 1);
    QVERIFY(taken.front().last);
    // A delivery that finds the inbox emptied by the one before it takes
    // nothing, and the next put still asks.
    QVERIFY(inbox.takeAll().empty());
    QVERIFY(inbox.put(batchOf(4, false)));
}

void TestFind::stoppedSearchDeliversNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.diff"));
    // So many files that the search should still be going when the first batch has arrived, which
    // is when it has to be stopped.
    QVERIFY(test::writeFile(path, manyFiles(20000, 'a')));
    const ScanOutcome outcome = test::scanFile(path);
    FindJob job = makeFindJob(path, outcome, FindQuery(QStringLiteral("marker"), {}));
    job.threads = 2;
    BatchReceiver receiver;
    WorkerHandle worker = WorkerHandle::forReceiver(&receiver);
    QVERIFY(startFind(worker, job, &BatchReceiver::take));
    // Stopped once the first batch has come, mid-search.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.batches > 0, 20000);
    worker.stop(0);
    // Set right after the stop, with no events handled between the two, so whatever is delivered
    // from here on is counted in `afterStop`.
    receiver.stopped = true;
    // Taken before the handle is let go, since the task's end can then no longer be asked of the
    // handle. Being weak, the pointer does not keep the state alive.
    const std::weak_ptr<const TaskState> task = worker.state();
    worker = WorkerHandle();
    QVERIFY(test::waitForTaskEnd(task));
    // A delivery may have been queued before the stop. Running what is left in the queue first
    // gives it the chance to arrive, so the zero below means something.
    QVERIFY(test::drainQueuedCalls());
    QCOMPARE(receiver.afterStop, 0);

    // The same search not stopped delivers its last batch.
    BatchReceiver whole;
    WorkerHandle other = WorkerHandle::forReceiver(&whole);
    QVERIFY(startFind(other, job, &BatchReceiver::take));
    const std::weak_ptr<const TaskState> otherTask = other.state();
    other = WorkerHandle();
    QVERIFY(test::waitForTaskEnd(otherTask, 60000));
    QVERIFY(test::drainQueuedCalls());
    QVERIFY(whole.batches > 1);
    QVERIFY(whole.seenLast && whole.lastIsLast);
    // Batches that came while none was taken go in one delivery.
    QVERIFY(whole.deliveries >= 1 && whole.deliveries <= whole.batches);
}

void TestFind::keptMatchesAreBounded()
{
    // 1,100,000 matches of "x" over many lines: all counted, the bound kept.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.diff"));
    QByteArray patch;
    const int lines = 11000;
    patch += "--- a/f\n+++ b/f\n@@ -0,0 +1," + QByteArray::number(lines) + " @@\n";
    for (int i = 0; i < lines; ++i)
        patch += "+" + QByteArray(100, 'x') + "\n";
    QVERIFY(test::writeFile(path, patch));
    const ScanOutcome outcome = test::scanFile(path);
    // The capital query against small letters takes the folding search, and each line of 100 gives
    // 100 matches: 11,000 lines make 1,100,000.
    const Collected found = collect(makeFindJob(path, outcome, FindQuery(QStringLiteral("X"), {})));
    QCOMPARE(found.total, std::int64_t(lines) * 100);
    // The kept matches stop exactly at the bound while the count above goes on, and `overBound`
    // says that some were dropped.
    QCOMPARE(std::int64_t(found.hits.size()), kMaxKeptMatches);
    QVERIFY(found.overBound);
}

namespace {

// "s0 0-100 | m0 0-40 | e1 20 | b2 0-10 | m1 none": a section (s), a
// message (m), a section of an encoded part whose body begins at 20 (e), a
// binary section (b) and a message without text; indices in order of kind.
FindJob jobOf(const QString& items)
{
    FindJob job;
    for (const QString& item : items.split(QStringLiteral(" | "), Qt::SkipEmptyParts)) {
        const QStringList f = item.split(QLatin1Char(' '));
        const QStringList range = f.value(1).split(QLatin1Char('-'));
        const std::int64_t start = range.value(0).toLongLong();
        // A missing range reads as 0, and a single number gives an end equal to its start: "e1 20"
        // yields 20 and 20.
        const std::int64_t end = range.size() > 1 ? range.value(1).toLongLong() : start;
        // Only the letter is read. The digit after it is for the reader, as the real index comes
        // from the order of adding; binary sections use up an index too, so "b0" is followed by
        // "s1".
        const QChar kind = f.value(0).at(0);
        if (kind == QLatin1Char('m')) {
            CommitMessage m;
            if (f.value(1) != QLatin1String("none")) {
                // For "none" the message keeps the range it was constructed with, which the runs
                // must take as having no text.
                m.start = start;
                m.end = end;
            }
            job.messages.push_back(m);
            continue;
        }
        FindSection s;
        // An encoded part's section has its own range of 0 to 50, while the part's raw range says
        // where it lies in the patch: 20 to 60 for "e1 20".
        s.start = kind == QLatin1Char('e') ? 0 : start;
        s.end = kind == QLatin1Char('e') ? 50 : end;
        s.searched = kind != QLatin1Char('b');
        if (kind == QLatin1Char('e')) {
            s.part.rawStart = static_cast<std::int32_t>(start);
            s.part.rawEnd = static_cast<std::int32_t>(start + 40);
            s.part.encoding = TransferEncoding::Base64;
        }
        job.sections.push_back(s);
    }
    return job;
}

// "W0-200: m0 s0 s1 | D: s2": the windowed runs with their stretch, the
// others, each with its items.
QString runsText(const FindRuns& runs)
{
    // Writes the runs as one line of text, so that a failed comparison shows the whole sharing at
    // once. A run names its items by a half-open range into the common `items` list.
    QStringList out;
    for (const FindRun& r : runs.runs) {
        QString text = r.windowed ? QStringLiteral("W%1-%2:").arg(r.start).arg(r.end) : QStringLiteral("D:");
        for (std::int32_t k = r.firstItem; k < r.endItem; ++k) {
            const FindItem& item = runs.items[std::size_t(k)];
            text += QStringLiteral(" %1%2").arg(item.message ? QLatin1Char('m') : QLatin1Char('s')).arg(item.index);
        }
        out << text;
    }
    return out.join(QStringLiteral(" | "));
}

}  // namespace

void TestFind::runsShareOutEveryItem_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("runs");
    QTest::newRow("one stretch, the message first")
        << "m0 0-40 | s0 40-100 | s1 100-200" << "W0-200: m0 s0 s1";
    // Both sections together would span 600,000 bytes, which is more than a run may hold, so the
    // second one opens a new run at its own start.
    QTest::newRow("cut where the bound would be passed")
        << "s0 0-300000 | s1 300000-600000" << "W0-300000: s0 | W300000-600000: s1";
    QTest::newRow("a run of exactly the bound")
        << "s0 0-524288 | s1 524288-524300" << "W0-524288: s0 | W524288-524300: s1";
    // The middle section is 600,000 bytes long and fits no window. It gets a run of its own, and
    // the windowed run before it must end there, so that the items stay in order.
    QTest::newRow("longer than a run: read from its device")
        << "s0 0-10 | s1 10-600010 | s2 600010-600020" << "W0-10: s0 | D: s1 | W600010-600020: s2";
    QTest::newRow("an encoded part's section between plain ones")
        << "s0 0-10 | e1 20 | s2 200-300" << "W0-10: s0 | D: s1 | W200-300: s2";
    // The stretch starts at 10, since the binary section adds nothing to it. The message at 12 to
    // 15 lies inside s1, so its smaller end must not pull the run's end back from 20.
    QTest::newRow("binary sections and empty messages are not items")
        << "b0 0-10 | s1 10-20 | m0 none | m1 12-15" << "W10-20: s1 m1";
    // Items go by their start, 0, 60 and 100, with messages and sections mixed, although their
    // indices then run backwards.
    QTest::newRow("records out of order are put in order")
        << "s0 100-200 | s1 0-50 | m0 60-70" << "W0-200: s1 m0 s0";
    QTest::newRow("nothing to search") << "b0 0-10 | m0 none" << "";
    // The section from 30 to 20 stays an item and keeps its place, but its end must not shorten
    // the run, which goes on to 50.
    QTest::newRow("an end before the start reads as empty") << "s0 0-10 | s1 30-20 | s2 40-50" << "W0-50: s0 s1 s2";
}

void TestFind::runsShareOutEveryItem()
{
    QFETCH(QString, items);
    QFETCH(QString, runs);
    const FindJob job = jobOf(items);
    const FindRuns found = findRunsOf(job);
    QCOMPARE(runsText(found), runs);
    // Each windowed run holds its items whole, within the bound.
    for (const FindRun& r : found.runs) {
        // Checked for runs read from their device as well. Their items are skipped below, because
        // an item too long for a window, or one inside an encoded part, need not lie within a
        // run's stretch.
        QVERIFY(r.end - r.start <= kRunBytes);
        for (std::int32_t k = r.firstItem; k < r.endItem && r.windowed; ++k) {
            const FindItem& item = found.items[std::size_t(k)];
            const std::int64_t start = item.message ? job.messages[std::size_t(item.index)].start
                                                    : job.sections[std::size_t(item.index)].start;
            const std::int64_t end = item.message ? job.messages[std::size_t(item.index)].end
                                                  : job.sections[std::size_t(item.index)].end;
            QVERIFY(start >= r.start && end <= r.end);
        }
    }
}

namespace {

// A series of git's with sections on both sides of the runs' edges: many
// files of some tens of KB, one much longer than a run, one in Latin-1 (its
// encoding detected from the device); "needle" in rows and messages.
enum class SeriesForm { Mailed, CutShort, Coloured };

QString seriesAcrossRuns(GitRepo& repo, SeriesForm form)
{
    const auto body = [](int file, int lines, const char* word) {
        QByteArray out;
        for (int i = 0; i < lines; ++i)
            out += "line " + QByteArray::number(i) + " of file " + QByteArray::number(file)
                + (i % 97 == file % 97 ? QByteArray(" ") + word : QByteArray()) + " text text\n";
        return out;
    };
    const int files = 48;
    for (int f = 0; f < files; ++f)
        repo.write(QStringLiteral("f%1.txt").arg(f), body(f, 400 + 40 * f, "hay"));
    // 40,000 lines of about 32 bytes come to more than a megabyte, so the section that adds this
    // file is too long for one run.
    repo.write(QStringLiteral("long.txt"), body(99, 40000, "hay"));
    repo.write(QStringLiteral("latin.txt"), "caf\xe9 one\nneedle caf\xe9\n");
    repo.commitAll(QStringLiteral("Add the files"));
    // Odd files get the small word and even ones the capital, so the folded and the case-sensitive
    // query must give different results.
    for (int f = 0; f < files; ++f)
        repo.write(QStringLiteral("f%1.txt").arg(f), body(f, 400 + 40 * f, f % 2 ? "needle" : "NEEDLE"));
    repo.write(QStringLiteral("long.txt"), body(99, 40000, "Needle"));
    repo.write(QStringLiteral("latin.txt"), "caf\xe9 two\nneedle caf\xe9 NEEDLE\n");
    repo.commitAll(QStringLiteral("Change the files\n\nA needle in the message, and another needle."));
    bool ok = false;
    QByteArray patch = repo.git({QStringLiteral("format-patch"), QStringLiteral("--stdout"), QStringLiteral("--text"),
                                 QStringLiteral("-U1"), QStringLiteral("--root"), QStringLiteral("HEAD")},
                                &ok);
    if (!ok)
        return QString();
    if (form == SeriesForm::CutShort) {
        // A plain diff of everything against the empty tree, its last hunk
        // line left without its line feed, as a truncated copy would end.
        const QByteArray empty = repo.git({QStringLiteral("hash-object"), QStringLiteral("-t"), QStringLiteral("tree"),
                                           QStringLiteral("/dev/null")},
                                          &ok)
                                     .trimmed();
        patch = repo.git({QStringLiteral("diff"), QStringLiteral("-U1"), QString::fromLatin1(empty), QStringLiteral("HEAD")}, &ok);
        if (!ok || !patch.endsWith('\n'))
            return QString();
        // The check above made sure that the last byte is a line feed, so this takes no text away
        // from the last line.
        patch.chop(1);
    } else if (form == SeriesForm::Coloured) {
        // The log as git colours it: every line is stripped of its colours
        // into one buffer before the walk sees it.
        patch = repo.git({QStringLiteral("log"), QStringLiteral("-p"), QStringLiteral("-U1"),
                          QStringLiteral("--color=always"), QStringLiteral("HEAD")},
                         &ok);
        // Looks for an added line in green: without the colours this form would be no different
        // from a plain log.
        if (!ok || !patch.contains("\x1b[32m+"))
            return QString();
    }
    return repo.writeScratch(QStringLiteral("runs.patch"), patch);
}

}  // namespace

void TestFind::runEdgesMatchRows_data()
{
    QTest::addColumn<int>("form");
    addQueryColumns();
    // The form goes through the data table as an `int` and is turned back into a `SeriesForm` by
    // the test.
    const int mailed = int(SeriesForm::Mailed);
    const int cutShort = int(SeriesForm::CutShort);
    const int coloured = int(SeriesForm::Coloured);
    QTest::newRow("series: needle") << mailed << "needle" << false << false;
    QTest::newRow("series: NEEDLE sensitive") << mailed << "NEEDLE" << true << false;
    QTest::newRow("series: one letter") << mailed << "e" << false << false;
    QTest::newRow("series: whole word text") << mailed << "text" << false << true;
    QTest::newRow("series: café") << mailed << "café" << false << false;
    QTest::newRow("diff cut short: needle") << cutShort << "needle" << false << false;
    QTest::newRow("diff cut short: last line's text") << cutShort << "text text" << false << false;
    QTest::newRow("coloured log: needle") << coloured << "needle" << false << false;
    QTest::newRow("coloured log: one letter") << coloured << "e" << false << false;
}

void TestFind::runEdgesMatchRows()
{
    QFETCH(int, form);
    const auto [query, options] = fetchedQuery();
    GitRepo repo;
    QVERIFY(repo.isValid());
    const QString path = seriesAcrossRuns(repo, SeriesForm(form));
    QVERIFY(!path.isEmpty());
    // The fixture does reach what it is for: several runs, one section
    // read from its device, the window's edge inside the patch.
    const ScanOutcome outcome = test::scanFile(path);
    QCOMPARE(outcome.coloured, SeriesForm(form) == SeriesForm::Coloured);
    const FindRuns runs = findRunsOf(makeFindJob(path, outcome, FindQuery(query, options)));
    int windowed = 0;
    int device = 0;
    // The condition picks which of the two counters is raised.
    for (const FindRun& r : runs.runs)
        (r.windowed ? windowed : device) += 1;
    // Guards the fixture: with fewer runs, or none read from its device, the comparison below
    // could pass without crossing an edge.
    QVERIFY2(windowed >= 3 && device >= 1, qPrintable(QStringLiteral("%1 windowed, %2 not").arg(windowed).arg(device)));
    compareWithRows(path, query, options);
}

// Sets up a `QCoreApplication` without a GUI, whose event loop the tests of queued deliveries
// need.
QTEST_GUILESS_MAIN(TestFind)
#include "test_find.moc"
