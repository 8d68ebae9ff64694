// Turning one file section into rows: the hunk walk, its failures and
// limits, the verdict checks, decoding, and cancellation.
#include "materialize/limits.h"
#include "materialize/materializer.h"

#include <QBuffer>
#include <QTest>

#include <atomic>
#include <utility>

using namespace patch;

namespace {

// Keeps the returned status and the filled record together, so a test can check both after the
// buffer that was read has gone out of scope.
struct Run {
    MaterializeResult result;
    FileRows file;
};

// Reads a section from an in-memory buffer that holds nothing else, starting at position 0 with
// the full size as its length. Whatever the seed carries, such as a verdict flag, is in the record
// before the walk begins. With the default null flag nothing can cancel the run.
Run materialize(const QByteArray& section, FileRows seed = {}, const std::atomic<bool>* cancel = nullptr)
{
    QBuffer buffer;
    buffer.setData(section);
    buffer.open(QIODevice::ReadOnly);
    Run run;
    run.file = std::move(seed);
    run.result = materializeFile(&buffer, section.size(), &run.file, cancel);
    return run;
}

// "-1:0 a" per row: sign, old and new line numbers, text, "!" for a
// missing final newline; rows joined by " | ".
QString describeRows(const FileRows& file)
{
    // A context row has a space as its sign, so expected strings open with " 1:1 a" and show two
    // spaces after a separator, as in "|  2:2 c". The side a row does not belong to prints line
    // number 0.
    QStringList out;
    for (const DiffRow& row : file.rows) {
        const char sign = row.kind == DiffRowKind::Added ? '+' : row.kind == DiffRowKind::Removed ? '-' : ' ';
        // The row text and the "!" go in through one two-string arg() call, which replaces both
        // places in a single pass. A "%5" inside the row text therefore stays as it is instead of
        // being taken for the next place marker.
        out << QStringLiteral("%1%2:%3 %4%5")
                   .arg(QChar::fromLatin1(sign))
                   .arg(row.oldLine)
                   .arg(row.newLine)
                   .arg(row.text, row.noNewlineAtEnd ? QStringLiteral("!") : QString());
    }
    return out.join(QStringLiteral(" | "));
}

// Reserves the final size first, because callers build sections of up to ten megabytes out of
// lines or units of a few bytes.
QByteArray repeated(const QByteArray& line, int count)
{
    QByteArray out;
    out.reserve(line.size() * count);
    for (int i = 0; i < count; ++i)
        out += line;
    return out;
}

// A device that misbehaves on cue: it raises a cancel flag, or fails to
// read, once a number of bytes has been read; or it refuses to seek back.
class FaultyBuffer : public QBuffer {
public:
    // Both thresholds count bytes delivered so far, and a negative value switches the fault off.
    std::int64_t cancelAfter = -1;
    std::int64_t failAfter = -1;
    bool refuseSeek = false;
    // Lives in the device so that a test can pass its address as the cancel flag: the flag then
    // goes up from inside a read, at a repeatable point, with no second thread.
    std::atomic<bool> cancel{false};

    // A refused seek returns false without touching the position, so the device stays where the
    // last read left it.
    bool seek(qint64 pos) override { return !refuseSeek && QBuffer::seek(pos); }

protected:
    // Delivers at most 4,096 bytes a call, so a threshold takes effect within one such block of
    // its value and not after the whole section has been handed over at once.
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Tested before reading, so the call that reaches the threshold still succeeds and the
        // next one fails. With failAfter at 8192 and full blocks, two reads deliver data and the
        // third returns -1.
        if (failAfter >= 0 && m_read >= failAfter)
            return -1;
        const qint64 n = QBuffer::readData(data, std::min<qint64>(maxSize, 4096));
        // An error result of -1 must not lower the count, hence the floor of 0.
        m_read += std::max<qint64>(n, 0);
        // Raised after the bytes are copied: the read itself still returns its data, and it is up
        // to the walk to notice the flag.
        if (cancelAfter >= 0 && m_read >= cancelAfter)
            cancel.store(true);
        return n;
    }

private:
    // Seeking back does not reset this count. It adds up over repeated passes, which is why some
    // thresholds in the tests are sums of the passes before the one they aim at.
    std::int64_t m_read = 0;
};

}  // namespace

// Qt Test runs the private slots in the order declared. A slot with a partner named with "_data"
// runs once for every row that partner adds, and QFETCH picks up the columns by name, so name and
// type must agree in both.
class TestMaterializer : public QObject {
    Q_OBJECT
private slots:
    void failures_data();
    void failures();
    void accepted_data();
    void accepted();
    void hunkRecords();
    void sectionInsideALargerFile();
    void verdicts_data();
    void verdicts();
    void decoding_data();
    void decoding();
    void inlineHighlightsOfPairs();
    void budgetBoundsTheWholeFile();
    void changedRowLimit();
    void textLimit();
    void rowLimitCountsContext();
    void hugeLine();
    void encodingAfterTheRowsStop();
    void cancellation_data();
    void cancellation();
    void deviceFaults();
    void noFileRecord();
    void negativeLength();
};

void TestMaterializer::failures_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("message");

    // The two messages tell apart a header that cannot be accepted from a body that breaks a
    // header that was.
    const QString header = QStringLiteral("A hunk header could not be read");
    const QString counts = QStringLiteral("A hunk did not match its declared line counts");
    QTest::newRow("header does not parse") << QByteArray("@@ -1 +1 @\n-a\n+b\n") << header;
    // A zero count on one side is valid, as for an added or deleted file; only zero on both sides
    // is refused, and it counts as a header failure.
    QTest::newRow("both counts zero") << QByteArray("@@ -0,0 +0,0 @@\n") << header;
    // The first hunk is complete and valid, yet failures() demands an empty record: a later
    // failure also throws away the rows already read.
    QTest::newRow("second header bad") << QByteArray("@@ -1 +1 @@\n-a\n+b\n@@ -x +1 @@\n") << header;
    // " a" uses one of two lines on each side, so one old and one new line are still owed when the
    // next "@@" arrives.
    QTest::newRow("body stops at the next header")
        << QByteArray("@@ -1,2 +1,2 @@\n a\n@@ -5 +5 @@\n-x\n+y\n") << counts;
    QTest::newRow("body stops at the section end") << QByteArray("@@ -1,2 +1,2 @@\n a\n") << counts;
    QTest::newRow("line of another kind") << QByteArray("@@ -1,2 +1,2 @@\n a\nxyz\n b\n") << counts;
    // " a" uses the only old line and one of the two new ones. " b" would fit the new side, but a
    // context line needs room on both.
    QTest::newRow("context overruns the old count") << QByteArray("@@ -1,1 +1,2 @@\n a\n b\n") << counts;
    // "+a" leaves one new line open and "-b" uses the only old line, so "-c" has no old line left
    // even though the hunk is not complete.
    QTest::newRow("removed line overruns") << QByteArray("@@ -1,1 +1,2 @@\n+a\n-b\n-c\n") << counts;
    // The marker describes the row above it, and here the hunk has no row yet.
    QTest::newRow("marker as first body line")
        << QByteArray("@@ -1 +1 @@\n\\ No newline at end of file\n-a\n+b\n") << counts;
    // The second old line would be number 2147483648, one more than a signed 32-bit integer holds.
    // The row after this one starts one lower, ends at exactly 2147483647 and passes.
    QTest::newRow("line number past 2^31-1") << QByteArray("@@ -2147483647,2 +1,2 @@\n a\n b\n") << counts;
    QTest::newRow("last line number fits")
        << QByteArray("@@ -2147483646,2 +1,2 @@\n a\n b\n") << QString();
    QTest::newRow("overlap on the old side")
        << QByteArray("@@ -1,3 +1,3 @@\n a\n-b\n+c\n d\n@@ -3,2 +4,2 @@\n-e\n+f\n g\n")
        << QStringLiteral("A hunk overlaps the previous hunk");
    QTest::newRow("overlap on the new side")
        << QByteArray("@@ -1,3 +1,3 @@\n a\n-b\n+c\n d\n@@ -4,2 +3,2 @@\n-e\n+f\n g\n")
        << QStringLiteral("A hunk overlaps the previous hunk");
    QTest::newRow("change line after a complete hunk") << QByteArray("@@ -1 +1 @@\n-a\n+b\n+c\n")
                                                       << QStringLiteral("A hunk body continues past its declared line counts");
    // A "-- " line by itself passes as a signature in accepted_data, so here it is the "---x"
    // after it that counts as a stray change line.
    QTest::newRow("long dash line after the last hunk")
        << QByteArray("@@ -1 +1 @@\n-a\n+b\n-- \n---x\n")
        << QStringLiteral("A hunk body continues past its declared line counts");
    // An empty message marks a row that must succeed; it sits here to show that a carriage return
    // does not spoil the header.
    QTest::newRow("CRLF header") << QByteArray("@@ -1 +1 @@\r\n-a\r\n+b\r\n") << QString();
}

void TestMaterializer::failures()
{
    QFETCH(QByteArray, section);
    QFETCH(QString, message);
    const Run run = materialize(section);
    QCOMPARE(run.result.message, message);
    // Success and an empty message must go together, in both directions.
    QCOMPARE(run.result.ok, message.isEmpty());
    QVERIFY(!run.result.cancelled);
    if (message.isEmpty())
        return;
    // After a failure the record is marked twice and holds no partial content: rows, hunks and
    // both width figures are back to their empty state, so a reader of the record cannot show half
    // a file.
    QVERIFY(run.file.truncated);
    QVERIFY(run.file.parseFailed);
    QVERIFY(run.file.rows.isEmpty());
    QVERIFY(run.file.hunks.isEmpty());
    QCOMPARE(run.file.longestLine, 0);
    QCOMPARE(run.file.widestLine, 0);
}

void TestMaterializer::accepted_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("rows");

    QTest::newRow("empty line is context")
        << QByteArray("@@ -1,3 +1,3 @@\n a\n\n-b\n+c\n") << " 1:1 a |  2:2  | -3:0 b | +0:3 c";
    QTest::newRow("added to an empty file")
        << QByteArray("@@ -0,0 +1,3 @@\n+a\n+b\n+c\n") << "+0:1 a | +0:2 b | +0:3 c";
    QTest::newRow("deleted file") << QByteArray("@@ -1,2 +0,0 @@\n-a\n-b\n") << "-1:0 a | -2:0 b";
    // Each marker belongs to the row directly above it and uses up none of the declared counts, so
    // the first one does not end the hunk.
    QTest::newRow("no newline after the last row")
        << QByteArray("@@ -1 +1 @@\n-a\n\\ No newline at end of file\n+b\n\\ No newline at end of file\n")
        << "-1:0 a! | +0:1 b!";
    QTest::newRow("no newline on a removed line inside the hunk")
        << QByteArray("@@ -1,2 +1,2 @@\n-a\n\\ No newline at end of file\n+b\n c\n") << "-1:0 a! | +0:1 b |  2:2 c";
    QTest::newRow("CRLF marker") << QByteArray("@@ -1 +1 @@\n-a\n+b\n\\ No newline at end of file\r\n")
                                 << "-1:0 a | +0:1 b!";
    // With the counts met, "-- " is not read as a removed line, although it starts with a minus.
    // The same text inside an unfinished hunk would still fit a removed line.
    QTest::newRow("signature and version after the last hunk")
        << QByteArray("@@ -1 +1 @@\n-a\n+b\n-- \n2.39.2\n\n") << "-1:0 a | +0:1 b";
    QTest::newRow("short signature") << QByteArray("@@ -1 +1 @@\n-a\n+b\n--\n") << "-1:0 a | +0:1 b";
    // "+native" begins like an added line but follows the property heading, so it is not the stray
    // change that fails in failures_data.
    QTest::newRow("property block")
        << QByteArray("@@ -1 +1 @@\n-a\n+b\nProperty changes on: x.c\n"
                      "___________________________________________________________________\n"
                      "Added: svn:eol-style\n## -0,0 +1 ##\n+native\n\\ No newline at end of property\n")
        << "-1:0 a | +0:1 b";
    // "--- a/x" and "+++ b/x" look like change lines too; before the first hunk header they
    // produce no rows and no failure.
    QTest::newRow("file headers before the first hunk")
        << QByteArray("diff --git a/x b/x\nindex 1..2 100644\n--- a/x\n+++ b/x\n@@ -1 +1 @@\n-a\n+b\n")
        << "-1:0 a | +0:1 b";
    QTest::newRow("touching hunks")
        << QByteArray("@@ -1,3 +1,3 @@\n a\n-b\n+c\n d\n@@ -4,2 +4,2 @@\n-e\n+f\n g\n")
        << " 1:1 a | -2:0 b | +0:2 c |  3:3 d | -4:0 e | +0:4 f |  5:5 g";
    // Every carriage return at the end of a line goes, not just one: "b" with two of them still
    // reads "b". The row after this one shows that a carriage return within the text stays.
    QTest::newRow("carriage returns stripped")
        << QByteArray("@@ -1,2 +1,2 @@\r\n-a\r\n-b\r\r\n+a\r\r\n+b\n") << "-1:0 a | -2:0 b | +0:1 a | +0:2 b";
    QTest::newRow("inner carriage return kept") << QByteArray("@@ -1 +1 @@\n-a\rb\n+ab\n") << "-1:0 a\rb | +0:1 ab";
    // A missing line feed at the end of the section does not lose the row, and without a marker it
    // does not set the "!" either.
    QTest::newRow("last line without a line feed") << QByteArray("@@ -1 +1 @@\n-a\n+b") << "-1:0 a | +0:1 b";
    QTest::newRow("empty section") << QByteArray() << "";
    QTest::newRow("no hunk at all") << QByteArray("diff --git a/x b/x\nold mode 100644\nnew mode 100755\n") << "";
}

void TestMaterializer::accepted()
{
    QFETCH(QByteArray, section);
    QFETCH(QString, rows);
    const Run run = materialize(section);
    QCOMPARE(run.result.message, QString());
    QVERIFY(run.result.ok);
    QVERIFY(!run.file.parseFailed);
    QVERIFY(!run.file.truncated);
    QCOMPARE(describeRows(run.file), rows);
    // Every hunk holds exactly its rows, and the hunks touch.
    std::int32_t next = 0;
    // Checks the structure behind the text: hunks are half-open row ranges, from firstRow up to
    // but not including endRow, that follow one another without gaps.
    for (const DiffHunk& h : run.file.hunks) {
        QCOMPARE(h.firstRow, next);
        int oldSide = 0, newSide = 0;
        for (std::int32_t r = h.firstRow; r < h.endRow; ++r) {
            // Adds 1 for a row that is on the old side, so a context row counts on both sides and
            // a changed row on one.
            oldSide += run.file.rows[r].kind != DiffRowKind::Added;
            newSide += run.file.rows[r].kind != DiffRowKind::Removed;
        }
        QCOMPARE(oldSide, h.oldCount);
        QCOMPARE(newSide, h.newCount);
        next = h.endRow;
    }
    // The last hunk must end at the last row. Without hunks this demands that there are no rows
    // either.
    QCOMPARE(next, std::int32_t(run.file.rows.size()));
}

void TestMaterializer::hunkRecords()
{
    // The new side leaves out its count, which then means 1. The first header has extra spaces and
    // a carriage return to show what is trimmed from the header text and what from the heading.
    const Run run = materialize("--- a/x\n+++ b/x\n@@ -3,2 +3 @@  int main(void) \r\n a\n-\tb\n@@ -10,0 +9,1 @@\n+xyz\n");
    QVERIFY(run.result.ok);
    QCOMPARE(run.file.hunks.size(), 2);
    const DiffHunk& h = run.file.hunks[0];
    QCOMPARE(h.oldStart, 3);
    QCOMPARE(h.oldCount, 2);
    QCOMPARE(h.newStart, 3);
    QCOMPARE(h.newCount, 1);
    // Only the carriage return is gone from the full header; the trailing space stays, while the
    // heading below loses the spaces at both ends.
    QCOMPARE(h.headerText, QStringLiteral("@@ -3,2 +3 @@  int main(void) "));
    QCOMPARE(h.sectionHeading, QStringLiteral("int main(void)"));
    QCOMPARE(h.firstRow, 0);
    QCOMPARE(h.endRow, 2);
    const DiffHunk& h2 = run.file.hunks[1];
    QCOMPARE(h2.sectionHeading, QString());
    QCOMPARE(h2.oldCount, 0);
    QCOMPARE(run.file.rows[2].oldLine, 0);
    QCOMPARE(run.file.rows[2].newLine, 9);
    QCOMPARE(run.file.encoding, QStringLiteral("UTF-8"));
    // "\tb" is 2 units wide in text and 5 columns on screen.
    QCOMPARE(run.file.longestLine, 3);
    // The two maxima come from different rows: "xyz" is longest with 3 units, while the tab makes
    // the shorter row wider on screen.
    QCOMPARE(run.file.widestLine, 5);
}

// The neighbours are valid hunks as well, so starting too early or reading past the given length
// would show up as extra rows or a failure.
void TestMaterializer::sectionInsideALargerFile()
{
    const QByteArray before = "@@ -1 +1 @@\n-before\n+x\n";
    const QByteArray section = "diff --git a/y b/y\n@@ -7 +7 @@\n-in\n+side\n";
    const QByteArray after = "@@ -9 +9 @@\n-after\n+y\n";
    QBuffer buffer;
    buffer.setData(before + section + after);
    buffer.open(QIODevice::ReadOnly);
    // The length is counted from the device's current position, so the caller must place the
    // device at the section first.
    buffer.seek(before.size());
    FileRows file;
    const MaterializeResult result = materializeFile(&buffer, section.size(), &file, nullptr);
    QVERIFY(result.ok);
    QCOMPARE(describeRows(file), QStringLiteral("-7:0 in | +0:7 side"));
}

void TestMaterializer::verdicts_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("seed");  // the scan's verdict: "none", "ws", "le"
    QTest::addColumn<bool>("kept");

    QTest::newRow("identical lines keep no text changes") << QByteArray("@@ -1 +1 @@\n-a\n+a\n") << QByteArray("none") << true;
    // Both rows would display as "a", since the row text drops the carriage return. The verdict
    // therefore has to come from the raw bytes and not from the stored text.
    QTest::newRow("a carriage return is a text change")
        << QByteArray("@@ -1 +1 @@\n-a\r\n+a\n") << QByteArray("none") << false;
    QTest::newRow("line ending only kept") << QByteArray("@@ -1,2 +1,2 @@\n-a\n+a\r\n b\n") << QByteArray("le") << true;
    // Taking one line ending off each side leaves "a" with one carriage return against a plain
    // "a", which is a difference in content.
    QTest::newRow("line ending only, two returns against one")
        << QByteArray("@@ -1 +1 @@\n-a\r\r\n+a\r\n") << QByteArray("le") << false;
    // The first hunk fits the verdict and the second does not; one mismatch clears it for the
    // whole file.
    QTest::newRow("line ending only cleared by a later hunk")
        << QByteArray("@@ -1 +1 @@\n-a\n+a\r\n@@ -5 +5 @@\n-b\n+c\n") << QByteArray("le") << false;
    // Runs of blanks shrink to one, so "a  b" matches "a b", and blanks at the ends do not count,
    // so a tab before "c" matches a space after it.
    QTest::newRow("white space only kept")
        << QByteArray("@@ -1,2 +1,2 @@\n-a  b\n-\tc\n+a b\n+c \n") << QByteArray("ws") << true;
    // The added line of blanks has no partner on the old side, but it is left out of the
    // comparison, and "a" against "a" remains.
    QTest::newRow("blank lines drop out") << QByteArray("@@ -1 +1,2 @@\n-a\n+a\n+ \t\n") << QByteArray("ws") << true;
    QTest::newRow("white space only cleared") << QByteArray("@@ -1 +1 @@\n-a b\n+a c\n") << QByteArray("ws") << false;
    QTest::newRow("squeeze keeps an inner carriage return")
        << QByteArray("@@ -1 +1 @@\n-a\r b\n+a b\n") << QByteArray("ws") << false;
}

void TestMaterializer::verdicts()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, seed);
    QFETCH(bool, kept);
    FileRows file;
    // At most one flag is set, so a flag that comes back on without having been seeded can be told
    // apart from one that was kept.
    file.noTextChanges = seed == "none";
    file.lineEndingOnly = seed == "le";
    file.whitespaceOnly = seed == "ws";
    const Run run = materialize(section, file);
    QVERIFY(run.result.ok);
    // Looks only at the flag that was seeded; the three checks below cover the other two.
    const bool value = seed == "none" ? run.file.noTextChanges
        : seed == "le"               ? run.file.lineEndingOnly
                                     : run.file.whitespaceOnly;
    QCOMPARE(value, kept);
    // A verdict the scan did not give is never invented.
    QCOMPARE(run.file.noTextChanges && seed != "none", false);
    QCOMPARE(run.file.lineEndingOnly && seed != "le", false);
    QCOMPARE(run.file.whitespaceOnly && seed != "ws", false);
}

void TestMaterializer::decoding_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("rows");

    // Each multi-byte sequence must become one character: two bytes for the first, three for the
    // second.
    QTest::newRow("UTF-8") << QByteArray("@@ -1 +1 @@\n-caf\xc3\xa9\n+\xe4\xb8\xad\n") << "UTF-8"
                           << QString::fromUtf8("-1:0 caf\u00e9 | +0:1 \u4e2d");
    // The literal is split after the mark because a hexadecimal escape in C++ takes in all the hex
    // digits that follow, and "a" is one.
    QTest::newRow("byte-order mark added to line 1")
        << QByteArray("@@ -1 +1 @@\n-a\n+\xef\xbb\xbf" "a\n") << "UTF-8" << QString::fromUtf8("-1:0 a | +0:1 \uFEFFa");
    // Only a mark at the very start of the section changes the reported encoding. The one in the
    // removed line is file content and stays in the row as U+FEFF.
    QTest::newRow("section opening with a byte-order mark")
        << QByteArray("\xef\xbb\xbf--- a\n@@ -1 +1 @@\n-\xef\xbb\xbf" "a\n+a\n") << "UTF-8 BOM"
        << QString::fromUtf8("-1:0 \uFEFFa | +0:1 a");
    // The byte 0xE9 followed by a line feed is not valid UTF-8, so the whole section is read in a
    // single-byte code page instead.
    QTest::newRow("Windows-1252") << QByteArray("@@ -1 +1 @@\n-caf\xe9\n+cafe\n") << "CP_ACP"
                                  << QString::fromUtf8("-1:0 caf\u00e9 | +0:1 cafe");
    QTest::newRow("GB18030") << QByteArray("@@ -1 +1 @@\n-\xd6\xd0\xce\xc4\n+\xd6\xd0\n") << "GB18030"
                             << QString::fromUtf8("-1:0 \u4e2d\u6587 | +0:1 \u4e2d");
    QTest::newRow("GB18030 byte-order mark kept")
        << QByteArray("@@ -1 +1 @@\n-\x84\x31\x95\x33\xd6\xd0\n+\xd6\xd0\n") << "GB18030"
        << QString::fromUtf8("-1:0 \uFEFF\u4e2d | +0:1 \u4e2d");
    // Rows read as UTF-8 until a line proves otherwise, then read again.
    QTest::newRow("Windows-1252 after UTF-8 rows")
        << QByteArray("@@ -1,2 +1,2 @@\n-caf\xc3\xa9\n+caf\xc3\xa9\n-\xff\n+x\n") << "CP_ACP"
        << QString::fromUtf8("-1:0 caf\u00c3\u00a9 | +0:1 caf\u00c3\u00a9 | -2:0 \u00ff | +0:2 x");
    // Header lines take part in the choice of encoding. The removed row by itself is valid UTF-8
    // for one letter, but the 0xE9 above it makes the same two bytes read as two characters.
    QTest::newRow("Windows-1252 in a header line")
        << QByteArray("--- a/caf\xe9\n@@ -1 +1 @@\n-\xc3\xa9\n+e\n") << "CP_ACP"
        << QString::fromUtf8("-1:0 \u00c3\u00a9 | +0:1 e");
    // The opening mark settles the encoding, so a bad byte turns into U+FFFD and does not send the
    // section to another code page.
    QTest::newRow("byte-order mark, then bytes that are not UTF-8")
        << QByteArray("\xef\xbb\xbf--- a\n@@ -1 +1 @@\n-\xff\n+a\n") << "UTF-8 BOM"
        << QString::fromUtf8("-1:0 \uFFFD | +0:1 a");
}

void TestMaterializer::decoding()
{
    QFETCH(QByteArray, section);
    QFETCH(QString, encoding);
    QFETCH(QString, rows);
    const Run run = materialize(section);
    QVERIFY(run.result.ok);
    QCOMPARE(run.file.encoding, encoding);
    QCOMPARE(describeRows(run.file), rows);
}

void TestMaterializer::inlineHighlightsOfPairs()
{
    // removed a, removed b, added c, removed d, added e: pairs (a, c), (d, e).
    const Run run = materialize("@@ -1,3 +1,2 @@\n-int a = 1;\n-gone\n+int a = 2;\n-x + y\n+x - y\n");
    QVERIFY(run.result.ok);
    using Spans = QList<std::pair<std::int32_t, std::int32_t>>;
    // Spans are half-open ranges in text units: in "int a = 1;" the digit stands at 8, giving 8 to
    // 9.
    QCOMPARE(run.file.spansOf(0).toList(), (Spans{{8, 9}}));
    // The run of removed lines has two rows and the added run one, so "gone" has no partner and
    // gets no span.
    QCOMPARE(run.file.spansOf(1).toList(), Spans{});
    QCOMPARE(run.file.spansOf(2).toList(), (Spans{{8, 9}}));
    QCOMPARE(run.file.spansOf(3).toList(), (Spans{{2, 3}}));
    QCOMPARE(run.file.spansOf(4).toList(), (Spans{{2, 3}}));

    // A line that is not UTF-8 in a later hunk sends the walk back to the
    // start in another encoding: the spans of the first walk are not kept.
    const Run again = materialize("@@ -1 +1 @@\n-int a = 1;\n+int a = 2;\n@@ -5 +5 @@\n-caf\xe9 x\n+caf\xe9 y\n");
    QVERIFY(again.result.ok);
    QCOMPARE(again.file.encoding, QStringLiteral("CP_ACP"));
    QCOMPARE(again.file.spansOf(0).toList(), (Spans{{8, 9}}));
    QCOMPARE(again.file.spansOf(1).toList(), (Spans{{8, 9}}));
    // In the single-byte reading the accented letter is one unit, so the letter that differs
    // stands at 5.
    QCOMPARE(again.file.spansOf(2).toList(), (Spans{{5, 6}}));
    QCOMPARE(again.file.spansOf(3).toList(), (Spans{{5, 6}}));
    // One span for each of the four rows. Had the first walk's spans stayed, the two from the
    // first hunk would be in the list twice.
    QCOMPARE(again.file.spans.size(), 4);

    // A long line is compared past what it shares with its partner; a
    // long middle, or a line of more than 10,000 units, is not.
    const QByteArray shared(2001, 'a');
    // The shared 2,001 letters and the space take units 0 to 2001, so the differing letter is at
    // 2002.
    const Run longRun = materialize("@@ -1 +1 @@\n-" + shared + " x\n+" + shared + " y\n");
    QVERIFY(longRun.result.ok);
    QCOMPARE(longRun.file.spansOf(0).toList(), (Spans{{2002, 2003}}));
    QCOMPARE(longRun.file.spansOf(1).toList(), (Spans{{2002, 2003}}));
    // Only "x " is shared here, which leaves 2,001 differing units on each side, too many to
    // compare.
    const Run longMiddle =
        materialize("@@ -1 +1 @@\n-x " + QByteArray(2001, 'a') + "\n+x " + QByteArray(2001, 'b') + "\n");
    QVERIFY(longMiddle.result.ok);
    QVERIFY(longMiddle.file.spansOf(0).isEmpty());
    QVERIFY(longMiddle.file.spansOf(1).isEmpty());
    // With the space and the last letter the line has 10,001 units, one over the length limit,
    // although the part that differs is a single letter.
    const QByteArray huge(9999, 'a');
    const Run hugeRun = materialize("@@ -1 +1 @@\n-" + huge + " x\n+" + huge + " y\n");
    QVERIFY(hugeRun.result.ok);
    QVERIFY(hugeRun.file.spansOf(0).isEmpty());
    QVERIFY(hugeRun.file.spansOf(1).isEmpty());
}

void TestMaterializer::budgetBoundsTheWholeFile()
{
    // Lines of 400 and 399 tokens that share neither their start nor their
    // end cost 159,600 cells a pair: 50 pairs spend nearly all the file's
    // 8,000,000 cells, and every pair after them gets nothing.
    QByteArray words;
    // Gives 199 words and 199 spaces, 398 tokens. "old " in front makes 400 on the removed side
    // and "new" at the end makes 399 on the added side.
    for (int i = 0; i < 199; ++i)
        words += "w" + QByteArray::number(i) + " ";
    const int pairs = 60;
    QByteArray section = "@@ -1," + QByteArray::number(pairs) + " +1," + QByteArray::number(pairs) + " @@\n";
    // Removed and added lines alternate, so pair i is rows 2i and 2i + 1 and every pair forms its
    // own run of changes.
    for (int i = 0; i < pairs; ++i)
        section += "-old " + words + "\n+" + words + "new\n";
    const Run run = materialize(section);
    QVERIFY(run.result.ok);
    QCOMPARE(run.file.rows.size(), 2 * pairs);
    for (int i = 0; i < pairs; ++i) {
        const bool highlighted = !run.file.spansOf(2 * i).isEmpty();
        // 50 pairs cost 7,980,000 cells; a 51st would bring the sum to 8,139,600, over the limit.
        // The message names the pair at which the expectation broke.
        QVERIFY2(highlighted == (i < 50), qPrintable(QString::number(i)));
        QCOMPARE(run.file.spansOf(2 * i + 1).isEmpty(), !highlighted);
    }
}

void TestMaterializer::changedRowLimit()
{
    // Together with 50,000 added rows this gives 100,000 changed rows, which still fit, and
    // 100,001, which do not.
    for (const int removed : {50000, 50001}) {
        const QByteArray section = "@@ -1," + QByteArray::number(removed) + " +1,50000 @@\n"
            + repeated("-x\n", removed) + repeated("+y\n", 50000);
        FileRows seed;
        seed.whitespaceOnly = true;
        const Run run = materialize(section, seed);
        // Too large is not a failure: the result is ok, with no message and no failure flags, and
        // only the note tells the reader why there are no rows.
        QVERIFY(run.result.ok);
        QVERIFY(run.result.message.isEmpty());
        QVERIFY(!run.file.parseFailed);
        QVERIFY(!run.file.truncated);
        if (removed == 50000) {
            QCOMPARE(run.file.rows.size(), 100000);
            QVERIFY(run.file.note.isEmpty());
        } else {
            // No partial rows are left behind, just as after a failure, and the width figures
            // return to 0.
            QCOMPARE(run.file.note, QStringLiteral("This file is too large to render inline"));
            QVERIFY(run.file.rows.isEmpty());
            QVERIFY(run.file.hunks.isEmpty());
            QCOMPARE(run.file.longestLine, 0);
            QCOMPARE(run.file.widestLine, 0);
        }
    }
}

void TestMaterializer::textLimit()
{
    // 4,096 lines of 1,024 units fill the 8 MiB exactly; one unit more is too much.
    const QByteArray line = " " + QByteArray(1024, 'a') + "\n";
    for (const bool over : {false, true}) {
        // 4,096 lines of 1,024 units at two bytes each are 8,388,608 bytes. The leading space of a
        // context line is not part of its text and must not be counted.
        const int count = 4096 + (over ? 1 : 0);
        QByteArray section = "@@ -1," + QByteArray::number(count) + " +1," + QByteArray::number(count) + " @@\n"
            + repeated(line, 4096);
        // Adds a line whose text is one single unit, with the header count raised to match, so the
        // limit is the only thing that can stop it.
        if (over)
            section += " b\n";
        const Run run = materialize(section);
        QVERIFY(run.result.ok);
        QCOMPARE(run.file.rows.size(), over ? 0 : 4096);
        QCOMPARE(run.file.note.isEmpty(), !over);
    }
}

void TestMaterializer::rowLimitCountsContext()
{
    // Empty context lines cost no text and change nothing, yet a hunk of two
    // million of them is still too large.
    for (const int count : {1000000, 2000000}) {
        // A string of bare line feeds: every one is an empty context line, so there is no text and
        // no change for the other two limits to count.
        const QByteArray section = "@@ -1," + QByteArray::number(count) + " +1," + QByteArray::number(count)
            + " @@\n" + QByteArray(count, '\n');
        const Run run = materialize(section);
        QVERIFY(run.result.ok);
        if (count == 1000000) {
            QCOMPARE(run.file.rows.size(), count);
            // Shows that the walk reached the end of the hunk and kept its numbering right over a
            // million rows. The two sizes enclose the row limit without fixing its exact value.
            QCOMPARE(run.file.rows.last().newLine, count);
        } else {
            QVERIFY(run.file.rows.isEmpty());
            QCOMPARE(run.file.note, QStringLiteral("This file is too large to render inline"));
        }
    }
}

void TestMaterializer::hugeLine()
{
    // Ten megabytes in one line, in plain ASCII and in two-byte characters.
    for (const QByteArray& unit : {QByteArray("a"), QByteArray("\xc3\xa9")}) {
        // The first case has 10,485,760 units and the second half as many, 5,242,880; at two bytes
        // a unit both pass 8 MiB. Two small rows follow the huge one and must not show up alone.
        const QByteArray section = "@@ -1,2 +1 @@\n-" + repeated(unit, 10 * 1024 * 1024 / unit.size()) + "\n-b\n+c\n";
        const Run run = materialize(section);
        QVERIFY(run.result.ok);
        QVERIFY(run.file.rows.isEmpty());
        QCOMPARE(run.file.note, QStringLiteral("This file is too large to render inline"));
    }
}

void TestMaterializer::encodingAfterTheRowsStop()
{
    // Rows that fit as UTF-8 (2,500 lines of 1,000 two-byte letters) but are
    // too large in the single-byte code page a last byte 0xFF decides.
    const QByteArray letters = repeated("\xc3\xa9", 1000);
    // As UTF-8 the 2,500 lines are 2,500,000 units, about 5 MB, and fit. Read byte by byte they
    // are twice that, about 10 MB, and do not. The deciding byte comes last, when the rows have
    // already fitted once.
    const QByteArray large = "@@ -0,0 +1,2501 @@\n" + repeated("+" + letters + "\n", 2500) + "+\xff\n";
    const Run tooLarge = materialize(large);
    QVERIFY(tooLarge.result.ok);
    QCOMPARE(tooLarge.file.encoding, QStringLiteral("CP_ACP"));
    QVERIFY(tooLarge.file.rows.isEmpty());
    QCOMPARE(tooLarge.file.note, QStringLiteral("This file is too large to render inline"));
    // Cuts the three bytes of the last line, "+", 0xFF and the line feed, and lowers the declared
    // count so that the hunk stays complete.
    const Run fits = materialize(large.left(large.size() - 3).replace("+1,2501", "+1,2500"));
    QVERIFY(fits.result.ok);
    QCOMPARE(fits.file.encoding, QStringLiteral("UTF-8"));
    QCOMPARE(fits.file.rows.size(), 2500);
    QVERIFY(fits.file.note.isEmpty());

    // A failed walk stops reading rows, but the lines after it still count.
    const Run failed = materialize("@@ -1 +1 @@\n-a\n+b\n-stray\n-caf\xe9\n");
    // "-stray" ends the walk, yet the line below it still decides the reported encoding, so
    // reading goes on after the failure.
    QCOMPARE(failed.result.message, QStringLiteral("A hunk body continues past its declared line counts"));
    QCOMPARE(failed.file.encoding, QStringLiteral("CP_ACP"));
    QVERIFY(failed.file.rows.isEmpty());
}

void TestMaterializer::cancellation_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<int>("cancelAfter");
    // 200,000 bytes of UTF-8 section, read once: the encoding is tested as
    // the rows are read.
    const QByteArray rows = repeated("-abcdefgh\n+abcdefgh\n", 10000);
    const QByteArray utf8 = "@@ -1,20000 +1,20000 @@\n" + rows;
    // Any first read reaches a threshold of 1, so the flag is up before the first block has been
    // looked at.
    QTest::newRow("while detecting the encoding") << utf8 << 1;
    QTest::newRow("part-way through the rows") << utf8 << 100000;
    // A second line that is not UTF-8: the first read finds it, the
    // encoding is detected from there, then the rows are read again.
    const QByteArray latin1 = "@@ -1,20001 +1,20000 @@\n-caf\xE9\n" + rows;
    // The first block of 4,096 bytes already holds the bad byte, so 100,000 falls within the pass
    // that detects the encoding.
    QTest::newRow("while detecting another encoding") << latin1 << 100000;
    // The sum follows the passes: one block of the first read, about 200,000 bytes of detection,
    // then 100,000 bytes into the second reading of the rows.
    QTest::newRow("part-way through the rows of another encoding") << latin1 << 4096 + 200000 + 100000;
}

void TestMaterializer::cancellation()
{
    QFETCH(QByteArray, section);
    QFETCH(int, cancelAfter);
    FaultyBuffer device;
    device.setData(section);
    device.open(QIODevice::ReadOnly);
    device.cancelAfter = cancelAfter;
    FileRows file;
    const MaterializeResult result = materializeFile(&device, section.size(), &file, &device.cancel);
    // Confirms that the threshold was reached at all, so a wrong byte count in the table is seen
    // as such and not as a missed cancellation.
    QVERIFY(device.cancel.load());
    // Cancelling is an outcome of its own: not ok, but also without message, note or parse
    // failure, and with no rows left over from the part already read.
    QVERIFY(result.cancelled);
    QVERIFY(!result.ok);
    QVERIFY(result.message.isEmpty());
    QVERIFY(file.rows.isEmpty());
    QVERIFY(file.hunks.isEmpty());
    QVERIFY(!file.parseFailed);
    QVERIFY(file.note.isEmpty());
}

void TestMaterializer::deviceFaults()
{
    const QByteArray section = "@@ -1,3 +1,3 @@\n a\n-b\n+c\n d\n";

    // The section ends early: the patch shrank after it was checked.
    {
        QBuffer shorter;
        // The three bytes cut off are the whole last line, " d" and its line feed. The hunk is
        // then short as well, but the message must name the incomplete read and not the line
        // counts.
        shorter.setData(section.left(section.size() - 3));
        shorter.open(QIODevice::ReadOnly);
        FileRows file;
        const MaterializeResult r = materializeFile(&shorter, section.size(), &file, nullptr);
        QCOMPARE(r.message, QStringLiteral("The file could not be read completely"));
        QVERIFY(file.parseFailed && file.truncated && file.rows.isEmpty());
    }
    // Complete hunks and a short tail: still not a success.
    {
        const QByteArray whole = section + "\n\n\n\n";
        QBuffer shorter;
        shorter.setData(section);
        shorter.open(QIODevice::ReadOnly);
        FileRows file;
        // The hunk is complete and just four blank lines of the promised length are missing. The
        // rows are dropped all the same, because the length read does not match the length asked
        // for.
        const MaterializeResult r = materializeFile(&shorter, whole.size(), &file, nullptr);
        QCOMPARE(r.message, QStringLiteral("The file could not be read completely"));
        QVERIFY(file.hunks.isEmpty());
    }
    // A read error part-way through the rows: in the one pass of a UTF-8
    // section; in the detection of a section in another encoding, and
    // after it, where the rows are read again.
    const QByteArray rows = repeated("-abcdefgh\n+abcdefgh\n", 10000);
    const QByteArray utf8 = "@@ -1,20000 +1,20000 @@\n" + rows;
    const QByteArray latin1 = "@@ -1,20001 +1,20001 @@\n-caf\xE9\n+cafe\n" + rows;
    // The thresholds allow two blocks of the only pass, two blocks of the detection after the
    // first block, and two blocks of the second reading. The size is cast to int so that all three
    // pairs have one type, which the braced list requires.
    for (const auto& [big, failAfter] : {std::pair{utf8, 8192}, std::pair{latin1, 4096 + 8192},
                                         std::pair{latin1, 4096 + int(latin1.size()) + 8192}}) {
        FaultyBuffer failing;
        failing.setData(big);
        failing.open(QIODevice::ReadOnly);
        failing.failAfter = failAfter;
        FileRows file;
        const MaterializeResult r = materializeFile(&failing, big.size(), &file, nullptr);
        QCOMPARE(r.message, QStringLiteral("The file could not be read completely"));
        QVERIFY(file.parseFailed && file.truncated && file.rows.isEmpty());
    }
    // The device cannot seek back to detect a section that is not UTF-8.
    {
        const QByteArray section = "@@ -1,3 +1,3 @@\n a\n-caf\xE9\n+c\n d\n";
        FaultyBuffer fixed;
        fixed.setData(section);
        fixed.open(QIODevice::ReadOnly);
        fixed.refuseSeek = true;
        FileRows file;
        const MaterializeResult r = materializeFile(&fixed, section.size(), &file, nullptr);
        // The wording differs from that of a short read, so the caller can tell that the second
        // pass never began.
        QCOMPARE(r.message, QStringLiteral("The file could not be read"));
        QVERIFY(!r.ok);
        QVERIFY(file.parseFailed && file.truncated && file.rows.isEmpty());
    }
}

void TestMaterializer::noFileRecord()
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadOnly);
    // The length is 0, which would succeed with a record, so the null pointer alone causes the
    // failure.
    const MaterializeResult r = materializeFile(&buffer, 0, nullptr, nullptr);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("No file record"));
}

void TestMaterializer::negativeLength()
{
    QBuffer buffer;
    buffer.setData("@@ -1 +1 @@\n-a\n+b\n");
    buffer.open(QIODevice::ReadOnly);
    FileRows file;
    // Puts old content into the record first, to show that the call clears rows and the failure
    // flag even when it reads nothing. The buffer holds a valid hunk, so a negative length that
    // was not treated as empty would produce rows.
    file.rows.append(DiffRow{});
    file.parseFailed = true;
    const MaterializeResult r = materializeFile(&buffer, -5, &file, nullptr);
    QVERIFY(r.ok);
    QVERIFY(file.rows.isEmpty());
    QVERIFY(!file.parseFailed);
}

// Starts the tests without creating an application object. The generated include below is needed
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_APPLESS_MAIN(TestMaterializer)
#include "test_materializer.moc"
