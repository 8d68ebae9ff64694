// The bounded line reader: lines with offsets over a range of a device, the
// copying and the viewing interface, views that survive the lookahead, and
// lines longer than the bytes read at a time.

#include "scan/linereader.h"

#include <QBuffer>
#include <QTest>

using namespace patch;

namespace {

// Compares PatchLineReader with a simple splitter that sees the whole content at once. One helper
// computes the expected lines, another builds content whose line ends drift across buffer
// boundaries, and the tests draw lines through the copying calls, the viewing calls or a mix of
// both. A device that breaks off partway covers read errors. Sizes are given relative to kChunk,
// so the boundary cases follow the reader if its chunk size changes.
constexpr int kChunk = static_cast<int>(PatchLineReader::kChunk);

// The offset counts from the start of the content, not of the range, and the bytes exclude the
// line feed but keep a carriage return.
struct Expected {
    int offset = 0;
    QByteArray bytes;
    bool missingNewline = false;
};

// The lines of content[start, start + length), split at line feeds.
QList<Expected> splitLines(const QByteArray& content, int start, int length)
{
    QList<Expected> lines;
    // A range may reach past the content: for "ab\nc" with length 100 the end is 4.
    const int end = std::min<int>(content.size(), start + length);
    int from = start;
    // A line feed as the last byte ends the loop, so "ab\n" is one line and not a second, empty
    // one. An empty range gives no lines.
    while (from < end) {
        const int lf = content.indexOf('\n', from);
        Expected e;
        e.offset = from;
        // A line feed outside the range does not count: "abc\n" with length 2 gives "ab" marked as
        // missing its newline.
        if (lf < 0 || lf >= end) {
            e.bytes = content.mid(from, end - from);
            e.missingNewline = true;
            from = end;
        } else {
            e.bytes = content.mid(from, lf - from);
            from = lf + 1;
        }
        lines.append(e);
    }
    return lines;
}

// Lines of every length from 0 to `longest`, over and over, until `size`
// bytes: their ends fall on every position relative to a buffer refill.
QByteArray rampLines(int size, int longest)
{
    QByteArray out;
    // The size is tested before each append, so the result can exceed it by up to `longest` bytes.
    // Callers therefore use the actual size of the content.
    for (int n = 0; out.size() < size; n = (n + 1) % (longest + 1))
        out += QByteArray(n, static_cast<char>('a' + n % 26)) + '\n';
    return out;
}

// A device that fails after handing out `good` bytes.
class FailingDevice : public QIODevice {
public:
    FailingDevice(QByteArray data, qint64 good) : m_data(std::move(data)), m_good(good) {}
    // A sequential device can only be read forwards, as with a pipe.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        if (m_at >= m_good)
            return -1;
        // A request that crosses the limit is cut short and succeeds. The error comes with the
        // next call, once the good bytes are all handed out. The limit must not exceed the data,
        // since the copy below does not check that.
        const qint64 n = std::min(max, m_good - m_at);
        std::memcpy(out, m_data.constData() + m_at, static_cast<std::size_t>(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_good;
    qint64 m_at = 0;
};

}  // namespace

class TestLineReader : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void viewsSurviveLookahead();
    void peekCopiesMatchViews();
    void deviceError();
};

void TestLineReader::lines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");

    QTest::newRow("plain") << QByteArray("a\nbc\n") << 0 << 5;
    QTest::newRow("carriage return kept") << QByteArray("abc\r\nx\r\n") << 0 << 8;
    QTest::newRow("empty lines") << QByteArray("\n\n\n") << 0 << 3;
    QTest::newRow("no final line feed") << QByteArray("a\nb") << 0 << 3;
    // The range covers bytes 5 to 9, "ab\ncd". It stops just before a line feed, so "cd" counts as
    // unterminated although the device goes on.
    QTest::newRow("range inside the device") << QByteArray("skip\nab\ncd\nef\n") << 5 << 5;
    QTest::newRow("range ends on a line feed") << QByteArray("ab\ncd\nef\n") << 0 << 6;
    QTest::newRow("device shorter than the range") << QByteArray("ab\nc") << 0 << 100;
    QTest::newRow("empty range") << QByteArray("ab\n") << 1 << 0;
    QTest::newRow("line longer than three buffers")
        << QByteArray(3 * kChunk + 17, 'x') + "\nshort\n" + QByteArray(kChunk, 'y') << 0 << 5 * kChunk;
    // The line feed sits at index kChunk - 1, so a buffer ends exactly with a line. In the next
    // row it sits at kChunk and is found only after a refill.
    QTest::newRow("line feed last byte of a buffer")
        << QByteArray(kChunk - 1, 'x') + "\nnext\n" << 0 << kChunk + 5;
    QTest::newRow("line feed first byte of a buffer")
        << QByteArray(kChunk, 'x') + "\nnext\n" << 0 << kChunk + 6;
    const QByteArray ramp = rampLines(3 * kChunk, 700);
    QTest::newRow("line ends at every refill position") << ramp << 0 << static_cast<int>(ramp.size());
    // Starts and stops within the content, so both the first and the last line can be partial.
    QTest::newRow("ramp from an odd start") << ramp << 333 << static_cast<int>(ramp.size()) - 1000;
}

void TestLineReader::lines()
{
    QFETCH(QByteArray, content);
    QFETCH(int, start);
    QFETCH(int, length);
    const QList<Expected> expected = splitLines(content, start, length);
    const std::int64_t end = std::min<std::int64_t>(content.size(), start + length);

    // The copying interface.
    QBuffer copyDevice(&content);
    QVERIFY(copyDevice.open(QIODevice::ReadOnly));
    // The reader is told the start separately, so the device position and that number have to
    // agree for the offsets to be right.
    QVERIFY(copyDevice.seek(start));
    PatchLineReader copying(&copyDevice, length, start);
    // One object takes every line in turn, so a field that next() failed to update would show the
    // previous line's value.
    PatchLine line;
    for (const Expected& e : expected) {
        QVERIFY(copying.next(line));
        QCOMPARE(line.offset, e.offset);
        QCOMPARE(line.length, e.bytes.size());
        QCOMPARE(line.missingNewline, e.missingNewline);
        QCOMPARE(line.bytes, e.bytes);
    }
    QVERIFY(!copying.next(line));
    QCOMPARE(copying.position(), end);
    // next() also returns false after a read error. This check tells a normal end from a failed
    // one.
    QVERIFY(!copying.failed());

    // The viewing interface sees the same lines.
    QBuffer viewDevice(&content);
    QVERIFY(viewDevice.open(QIODevice::ReadOnly));
    QVERIFY(viewDevice.seek(start));
    PatchLineReader viewing(&viewDevice, length, start);
    for (const Expected& e : expected) {
        const PatchLineView* v = viewing.nextView();
        QVERIFY(v);
        QCOMPARE(v->offset, e.offset);
        QCOMPARE(v->length, e.bytes.size());
        QCOMPARE(v->missingNewline, e.missingNewline);
        QVERIFY(v->bytes() == e.bytes);
    }
    QVERIFY(!viewing.nextView());
    // Past the end, looking ahead also gives null rather than the last line again.
    QVERIFY(!viewing.peekView());
    QCOMPARE(viewing.position(), end);
    QVERIFY(!viewing.failed());
}

// The line taken last keeps its bytes while the next one is read, however
// many refills that takes; and the pending line keeps them once it is taken.
void TestLineReader::viewsSurviveLookahead()
{
    QByteArray content = rampLines(2 * kChunk, 900);
    content += QByteArray(2 * kChunk + 5, 'L') + '\n';  // needs several refills after a peek
    content += rampLines(kChunk, 300);
    content += "tail without line feed";
    const QList<Expected> expected = splitLines(content, 0, static_cast<int>(content.size()));

    QBuffer device(&content);
    QVERIFY(device.open(QIODevice::ReadOnly));
    PatchLineReader reader(&device, content.size(), 0);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const PatchLineView* current = reader.nextView();
        QVERIFY(current);
        // Copied before the peek, so the final check uses the view as it was first returned,
        // whatever `current` points to by then.
        const PatchLineView taken = *current;
        QVERIFY(taken.bytes() == expected[i].bytes);
        const PatchLineView* pending = reader.peekView();
        if (i + 1 < expected.size()) {
            QVERIFY(pending);
            QVERIFY(pending->bytes() == expected[i + 1].bytes);
            QCOMPARE(pending->offset, expected[i + 1].offset);
            // A second look reads nothing and moves nothing.
            QCOMPARE(reader.peekView(), pending);
        } else {
            QVERIFY(!pending);
        }
        // The same comparison as before the peek. It fails if fetching the next line moved or
        // overwrote the bytes of this one.
        QVERIFY2(taken.bytes() == expected[i].bytes, qPrintable(QStringLiteral("line %1").arg(i)));
    }
    QVERIFY(!reader.nextView());
    QCOMPARE(reader.position(), content.size());
}

// Mixing the two interfaces: a peeked copy, then the same line as a view.
void TestLineReader::peekCopiesMatchViews()
{
    QByteArray content = rampLines(kChunk + kChunk / 2, 500);
    const QList<Expected> expected = splitLines(content, 0, static_cast<int>(content.size()));
    QBuffer device(&content);
    QVERIFY(device.open(QIODevice::ReadOnly));
    PatchLineReader reader(&device, content.size(), 0);
    PatchLine line;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const PatchLine* peeked = reader.peekLine();
        QVERIFY(peeked);
        QCOMPARE(peeked->bytes, expected[i].bytes);
        PatchLine copy;
        // Two looks in a row must show the same line, since neither consumes it.
        QVERIFY(reader.peek(copy));
        QCOMPARE(copy.bytes, expected[i].bytes);
        // Switching calls on every line means each kind of read follows the other, always with a
        // line already pending.
        if (i % 2 == 0) {
            const PatchLineView* v = reader.nextView();
            QVERIFY(v);
            QVERIFY(v->bytes() == expected[i].bytes);
        } else {
            QVERIFY(reader.next(line));
            QCOMPARE(line.bytes, expected[i].bytes);
            QCOMPARE(line.offset, expected[i].offset);
        }
    }
    QVERIFY(!reader.peekLine());
}

void TestLineReader::deviceError()
{
    QByteArray content = rampLines(kChunk, 80);
    // The content is at least kChunk long but the device gives only half of that, so the reader
    // must run into the error before its range ends.
    FailingDevice device(content, kChunk / 2);
    QVERIFY(device.open(QIODevice::ReadOnly));
    PatchLineReader reader(&device, content.size(), 0);
    int lines = 0;
    // A null view ends the loop on an error as well as at the end of the range, hence the check of
    // failed() below.
    while (reader.nextView())
        ++lines;
    QVERIFY(lines > 0);
    QVERIFY(reader.failed());
    // The position must not run ahead of the bytes the device really delivered.
    QVERIFY(reader.position() <= kChunk / 2);
}

QTEST_GUILESS_MAIN(TestLineReader)
#include "test_linereader.moc"
