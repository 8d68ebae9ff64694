// Materializing one file at the limits, and building its visible rows in
// both layouts, side by side with a plain read and UTF-8 decode of the same
// byte range. Prints times, ratios, memory per row and the comparison cells
// spent.
//
//   materialize_bench [--runs N] [--keep DIR]

#include "materialize/displayrows.h"
#include "materialize/inlinediff.h"
#include "materialize/materializejob.h"
#include "scan/scanjob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

using namespace patch;

namespace {

struct Fixture {
    const char* name;
    QByteArray patch;
};

// 50,000 removed and 50,000 added lines in blocks of ten, each block after a
// context line: 100,000 changed rows, every removed line paired.
Fixture changedRows()
{
    QByteArray body;
    int oldLines = 0, newLines = 0;
    for (int block = 0; block < 5000; ++block) {
        body += " context " + QByteArray::number(block) + "\n";
        ++oldLines;
        ++newLines;
        for (int i = 0; i < 10; ++i, ++oldLines)
            body += "-value_" + QByteArray::number(block * 10 + i) + " = f(a, b, c);\n";
        for (int i = 0; i < 10; ++i, ++newLines)
            body += "+value_" + QByteArray::number(block * 10 + i) + " = f(a, c, c);\n";
    }
    return {"100,000 changed rows",
            "diff --git a/rows.txt b/rows.txt\n--- a/rows.txt\n+++ b/rows.txt\n@@ -1," + QByteArray::number(oldLines)
                + " +1," + QByteArray::number(newLines) + " @@\n" + body};
}

// The same number of rows, all added: the walk without any inline diff.
Fixture addedRows()
{
    QByteArray body;
    for (int i = 0; i < 100000; ++i)
        body += "+value_" + QByteArray::number(i) + " = f(a, c, c);\n";
    return {"100,000 added rows (no pairs)",
            "diff --git a/new.txt b/new.txt\nnew file mode 100644\n--- /dev/null\n+++ b/new.txt\n@@ -0,0 +1,100000 @@\n"
                + body};
}

// Paired changed lines of about 1,990 characters and 310 tokens, filling
// nearly 8 MiB of row text: the inline diff works until its budget is spent.
Fixture longPairs()
{
    QByteArray words;
    for (int i = 0; words.size() < 1980; ++i)
        words += "wordnumber" + QByteArray::number(i % 100) + ' ';
    const int pairs = 1050;
    QByteArray body;
    for (int i = 0; i < pairs; ++i)
        body += "-" + words + "old" + QByteArray::number(i) + "\n";
    for (int i = 0; i < pairs; ++i)
        body += "+" + words + "new" + QByteArray::number(i) + "\n";
    return {"8 MiB of paired long lines",
            "diff --git a/long.txt b/long.txt\n--- a/long.txt\n+++ b/long.txt\n@@ -1," + QByteArray::number(pairs)
                + " +1," + QByteArray::number(pairs) + " @@\n" + body};
}

double bestMs(int runs, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Two pieces of work timed in turns, one run of each a round, so that both
// meet the same machine when its speed drifts: the best of `runs` rounds of
// each. A reset, when given, runs untimed before its work.
struct Timed {
    std::function<void()> work;
    std::function<void()> reset;
};

std::pair<double, double> bestInTurns(int runs, const Timed& first, const Timed& second)
{
    double best[2] = {1e300, 1e300};
    for (int i = 0; i < runs; ++i) {
        int k = 0;
        for (const Timed* t : {&first, &second}) {
            if (t->reset)
                t->reset();
            QElapsedTimer timer;
            timer.start();
            t->work();
            best[k] = std::min(best[k], timer.nsecsElapsed() / 1e6);
            ++k;
        }
    }
    return {best[0], best[1]};
}

// The peer: read the section's bytes and decode them as UTF-8.
qsizetype readAndDecode(const QString& path, std::int64_t start, std::int64_t end)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !f.seek(start))
        return -1;
    QStringDecoder decoder(QStringConverter::Utf8);
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    qsizetype units = 0;
    for (std::int64_t left = end - start; left > 0;) {
        const qint64 got = f.read(chunk.data(), std::min<std::int64_t>(left, chunk.size()));
        if (got <= 0)
            break;
        units += QString(decoder(QByteArrayView(chunk.constData(), got))).size();
        left -= got;
    }
    return units;
}

// A second peer closer to the work: split the range into lines and decode
// each into a string of its own, as rows hold them.
qsizetype readLinesAndDecode(const QString& path, std::int64_t start, std::int64_t end, QList<QString>& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !f.seek(start))
        return -1;
    const QByteArray bytes = f.read(end - start);
    lines.clear();
    qsizetype units = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype lf = bytes.indexOf('\n', at);
        if (lf < 0)
            lf = bytes.size();
        lines.append(QString::fromUtf8(bytes.constData() + at, lf - at));
        units += lines.constLast().size();
        at = lf + 1;
    }
    return units;
}

// Replays the pairing of the materializer over its rows with a budget of
// the file's size: the cells it spends are those the materializer spent
// when every pair's spans come out the same.
std::uint64_t cellsSpent(const FileRows& file, bool& sameSpans)
{
    InlineBudget budget;
    sameSpans = true;
    FileRows replay;
    replay.rows = file.rows;
    const QList<DiffRow>& rows = replay.rows;
    for (const DiffHunk& h : file.hunks) {
        std::int32_t r = h.firstRow;
        while (r < h.endRow) {
            std::int32_t k = r;
            while (k < h.endRow && rows[k].kind == DiffRowKind::Removed)
                ++k;
            std::int32_t m = k;
            while (m < h.endRow && rows[m].kind == DiffRowKind::Added)
                ++m;
            for (std::int32_t i = 0; i < std::min(k - r, m - k); ++i) {
                compareRowPair(replay, r + i, k + i, &budget);
                sameSpans = sameSpans && replay.spansOf(r + i) == file.spansOf(r + i)
                    && replay.spansOf(k + i) == file.spansOf(k + i);
            }
            r = std::max(m, r + 1);
        }
    }
    return kInlineFileCells - budget.remainingCells;
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

bool runFixture(const Fixture& fixture, const QString& dir, int runs)
{
    const QString path = dir + QStringLiteral("/bench.patch");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(fixture.patch) != fixture.patch.size())
        return false;
    out.close();
    const std::shared_ptr<ScanOutcome> outcome = runScan(path, nullptr);
    if (outcome->failed || outcome->files.size() != 1) {
        std::fprintf(stderr, "scan failed: %s\n", qPrintable(outcome->message));
        return false;
    }
    const MaterializeJob job = makeMaterializeJob(path, *outcome, 0, 0);

    qsizetype units = 0;
    const double peerMs = bestMs(runs, [&] { units = readAndDecode(path, job.sectionStart, job.sectionEnd); });

    // The work and its peer are timed alike twice, in turns: each run on the
    // memory the previous run's result gave back (freed untimed), and each
    // run on fresh memory, every result kept until all runs are timed.
    // Fresh pages cost a fault each, which on some machines weighs more
    // than the work.
    QList<QString> lines;
    std::vector<std::shared_ptr<FileRows>> results;
    const auto [linesMs, materializeMs] = bestInTurns(
        runs, {[&] { readLinesAndDecode(path, job.sectionStart, job.sectionEnd, lines); }, [&] { lines.clear(); }},
        {[&] { results.push_back(runMaterialize(job, nullptr)); }, [&] { results.clear(); }});
    lines.clear();
    results.clear();
    std::vector<QList<QString>> keptLines;
    keptLines.reserve(std::size_t(runs));
    const auto [linesFreshMs, materializeFreshMs] = bestInTurns(runs,
                                                                {[&] {
                                                                     keptLines.emplace_back();
                                                                     readLinesAndDecode(path, job.sectionStart,
                                                                                        job.sectionEnd,
                                                                                        keptLines.back());
                                                                 },
                                                                 {}},
                                                                {[&] { results.push_back(runMaterialize(job, nullptr)); }, {}});
    keptLines.clear();
    std::shared_ptr<FileRows> file = results.back();
    results.clear();
    if (!file->note.isEmpty() || file->rows.isEmpty()) {
        std::fprintf(stderr, "materialize failed: %s\n", qPrintable(file->note));
        return false;
    }
    QList<DisplayRow> unified, split;
    const double unifiedMs =
        bestMs(runs, [&] { unified = buildDisplayRows(file.get(), viewOptionsFor(*file, false, true), {}); });
    const double splitMs =
        bestMs(runs, [&] { split = buildDisplayRows(file.get(), viewOptionsFor(*file, true, true), {}); });

    // Memory held by one materialized file, against its row text.
    file.reset();
    malloc_trim(0);
    const std::size_t before = heapInUse();
    file = runMaterialize(job, nullptr);
    const std::size_t held = heapInUse() - before;
    std::int64_t textBytes = 0;
    for (const DiffRow& row : file->rows)
        textBytes += 2 * row.text.size();
    const std::int64_t records = file->rows.size() * static_cast<std::int64_t>(sizeof(DiffRow));

    bool sameSpans = false;
    const std::uint64_t cells = cellsSpent(*file, sameSpans);
    qsizetype highlighted = 0;
    for (const DiffRow& row : file->rows)
        highlighted += row.spanCount == 0 ? 0 : 1;

    const double total = materializeMs + std::max(unifiedMs, splitMs);
    std::printf("== %s: %lld bytes, %lld rows, %lld units of text\n", fixture.name,
                static_cast<long long>(fixture.patch.size()), static_cast<long long>(file->rows.size()),
                static_cast<long long>(textBytes / 2));
    std::printf("  read + UTF-8 decode (peer)   %8.2f ms  (%lld units)\n", peerMs, static_cast<long long>(units));
    std::printf("  read lines, decode each      %8.2f ms  (second peer)\n", linesMs);
    std::printf("  read lines, fresh memory     %8.2f ms\n", linesFreshMs);
    std::printf("  materialize                  %8.2f ms  %5.2fx peer, %5.2fx second peer\n", materializeMs,
                materializeMs / peerMs, materializeMs / linesMs);
    std::printf("  materialize, fresh memory    %8.2f ms  %5.2fx second peer on fresh memory\n", materializeFreshMs,
                materializeFreshMs / linesFreshMs);
    std::printf("  display rows, unified        %8.2f ms  (%lld rows)\n", unifiedMs,
                static_cast<long long>(unified.size()));
    std::printf("  display rows, split          %8.2f ms  (%lld rows)\n", splitMs,
                static_cast<long long>(split.size()));
    // The target is the second peer's: the first only reads and decodes the
    // bytes in one piece, which no row store can come near.
    std::printf("  materialize + build          %8.2f ms  %5.2fx peer, %5.2fx second peer (target 3x)\n", total,
                total / peerMs, total / linesMs);
    const double freshTotal = materializeFreshMs + std::max(unifiedMs, splitMs);
    std::printf("  materialize + build, fresh   %8.2f ms  %5.2fx second peer on fresh memory (target 3x)\n",
                freshTotal, freshTotal / linesFreshMs);
    std::printf("  memory held                  %8.2f MiB: text %.2f MiB + %lld records of %zu bytes + %lld spans\n",
                held / 1048576.0, textBytes / 1048576.0, static_cast<long long>(file->rows.size()), sizeof(DiffRow),
                static_cast<long long>(file->spans.size()));
    std::printf("  beyond the records           %8.2fx the text (target 2.5x); %.0f bytes a row beyond its text\n",
                double(static_cast<std::int64_t>(held) - records) / double(textBytes),
                double(static_cast<std::int64_t>(held) - textBytes) / double(file->rows.size()));
    std::printf("  comparison cells             %8llu of %llu%s; %lld rows highlighted\n",
                static_cast<unsigned long long>(cells), static_cast<unsigned long long>(kInlineFileCells),
                sameSpans ? "" : " (SPANS DIFFER)", static_cast<long long>(highlighted));
    return sameSpans && cells <= kInlineFileCells;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 15;
    QString keep;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--keep"))
            keep = args[i + 1];
    }
    QTemporaryDir temp;
    const QString dir = keep.isEmpty() ? temp.path() : keep;
    bool ok = true;
    for (const Fixture& f : {changedRows(), addedRows(), longPairs()})
        ok = runFixture(f, dir, runs) && ok;
    return ok ? 0 : 1;
}
