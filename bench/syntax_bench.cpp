// The syntax colouring of rows: its speed on a file of 100,000 changed rows
// of C, what a job's start costs, the bytes of spans a row takes, and how
// many lines of real files a hunk's colouring gives as whole-file colouring
// would (over the corpus bench/syntax-corpus makes).
//
// With `inview`, the same rows in hunks of 21, opened in the middle: how
// long after the rows are shown the hunk in view is coloured, with the
// hunks in view first and without (interleaved), and how long one
// delivery takes for files of fewer rows.
//
//   syntax_bench speed [--runs N]
//   syntax_bench inview [--runs N]
//   syntax_bench accuracy CORPUS

#include "materialize/materializejob.h"
#include "scan/scanjob.h"
#include "syntax/colouring.h"
#include "syntax/sidespans.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace patch;

namespace {

// Lines of the C headers under /usr/include, in name order, until `count`.
QList<QByteArray> headerLines(int count)
{
    QList<QByteArray> out;
    const QStringList names = QDir(QStringLiteral("/usr/include")).entryList({QStringLiteral("*.h")}, QDir::Files, QDir::Name);
    while (out.size() < count) {
        const qsizetype before = out.size();
        for (const QString& name : names) {
            QFile f(QStringLiteral("/usr/include/") + name);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (out.size() >= count)
                    break;
                // A file of 100,000 changed rows within the 8 MiB of row
                // text: lines of up to 40 bytes.
                if (!line.contains('\r') && line.size() <= 40)
                    out.append(line);
            }
        }
        if (out.size() == before)
            break;  // no headers: the patch stays short
    }
    return out;
}

// 50,000 removed and 50,000 added lines of real C in blocks of ten, each
// after a context line; the added lines differ from the removed ones. With
// `hunkEach`, each block is a hunk of its own, ten lines below the last.
QByteArray changedCRows(int blocks = 5000, bool hunkEach = false)
{
    const QList<QByteArray> lines = headerLines(11 * blocks);
    QByteArray body;
    int oldLines = 0, newLines = 0, at = 0;
    for (int block = 0; block < blocks && at + 11 <= lines.size(); ++block) {
        if (hunkEach) {
            const int start = 1 + block * 21;
            body += "@@ -" + QByteArray::number(start) + ",11 +" + QByteArray::number(start) + ",11 @@\n";
        }
        body += ' ' + lines[at++] + '\n';
        ++oldLines;
        ++newLines;
        for (int i = 0; i < 10; ++i, ++oldLines)
            body += '-' + lines[at + i] + '\n';
        for (int i = 0; i < 10; ++i, ++newLines)
            body += '+' + lines[at + i] + "_\n";
        at += 10;
    }
    if (hunkEach)
        return "diff --git a/rows.c b/rows.c\n--- a/rows.c\n+++ b/rows.c\n" + body;
    return "diff --git a/rows.c b/rows.c\n--- a/rows.c\n+++ b/rows.c\n@@ -1," + QByteArray::number(oldLines) + " +1,"
        + QByteArray::number(newLines) + " @@\n" + body;
}

std::shared_ptr<const FileRows> rowsOf(const QString& patch, const ScanOutcome& outcome, int index)
{
    return runMaterialize(makeMaterializeJob(patch, outcome, index, 0), nullptr);
}

int speed(int runs)
{
    QTemporaryDir dir;
    const QString patch = dir.filePath(QStringLiteral("rows.patch"));
    QFile out(patch);
    if (!out.open(QIODevice::WriteOnly) || out.write(changedCRows()) < 0)
        return 1;
    out.close();
    const std::shared_ptr<ScanOutcome> outcome = runScan(patch, nullptr);
    if (outcome->failed || outcome->files.isEmpty())
        return 1;
    const std::shared_ptr<const FileRows> rows = rowsOf(patch, *outcome, 0);
    std::int64_t changed = 0;
    for (const DiffRow& r : rows->rows)
        changed += r.kind != DiffRowKind::Context;

    std::vector<double> pass;
    std::vector<double> starts;
    Colouring last;
    for (int i = 0; i < runs; ++i) {
        last = colourRows(rows, outcome->files.at(0).displayPath(), nullptr);
        if (last.end != ColouringEnd::Coloured) {
            std::printf("colouring ended without colours (%d)\n", static_cast<int>(last.end));
            return 1;
        }
        pass.push_back(last.passNanoseconds / 1e6);
        starts.push_back(last.startNanoseconds / 1e3);
    }
    std::vector<double> sorted = pass;
    std::sort(sorted.begin(), sorted.end());
    const RowStyles& s = *last.styles;
    std::printf("rows: %lld, of them changed: %lld, definition %s\n", static_cast<long long>(rows->rows.size()),
                static_cast<long long>(changed), qPrintable(last.definition));
    std::printf("colour 100,000 changed rows of C: %.1f ms median, %.1f ms best, %.1f ms first (%d runs)\n",
                sorted[sorted.size() / 2], sorted.front(), pass.front(), runs);
    std::printf("lines coloured a second: %.0f\n",
                (2.0 * rows->rows.size() - changed) / (sorted[sorted.size() / 2] / 1000.0));
    std::printf("job start: first %.1f us (definitions' index read in %.1f ms), later %.1f us\n", starts.front(),
                definitionsLoadNanoseconds() / 1e6, starts.size() > 1 ? starts[1] : starts.front());
    std::printf("spans: %zu, bytes of spans a row: %.2f, with the side table: %.2f\n", s.spans.size(),
                8.0 * s.spans.size() / rows->rows.size(),
                (8.0 * s.spans.size() + 4.0 * s.sideStart.size()) / rows->rows.size());
    return 0;
}

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The rows of a patch of `blocks` hunks written into `dir`; null when it
// does not scan.
std::shared_ptr<const FileRows> hunkRows(const QTemporaryDir& dir, int blocks)
{
    const QString patch = dir.filePath(QStringLiteral("hunks%1.patch").arg(blocks));
    QFile out(patch);
    if (!out.open(QIODevice::WriteOnly) || out.write(changedCRows(blocks, true)) < 0)
        return nullptr;
    out.close();
    const std::shared_ptr<ScanOutcome> outcome = runScan(patch, nullptr);
    if (outcome->failed || outcome->files.isEmpty())
        return nullptr;
    return rowsOf(patch, *outcome, 0);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int inView(int runs)
{
    QTemporaryDir dir;
    const std::shared_ptr<const FileRows> rows = hunkRows(dir, 5000);
    if (!rows || rows->hunks.size() < 2)
        return 1;
    const QString path = QStringLiteral("rows.c");
    const int middle = static_cast<int>(rows->hunks.size() / 2);
    const HunksInView view{middle - 1, middle + 1};
    std::vector<double> before, after, wholeBefore, wholeAfter;
    for (int i = 0; i < runs; ++i) {
        // Before: the hunk in view is coloured when the whole pass is.
        Clock::time_point start = Clock::now();
        const Colouring one = colourRows(rows, path, nullptr);
        wholeBefore.push_back(msSince(start));
        before.push_back(wholeBefore.back());
        // After: it comes first.
        double first = 0;
        start = Clock::now();
        const Colouring two = colourRows(rows, path, nullptr, kColouringBudgetMs, {}, view,
                                         [&](std::shared_ptr<const RowStyles>) { first = msSince(start); });
        wholeAfter.push_back(msSince(start));
        after.push_back(first);
        if (one.end != ColouringEnd::Coloured || two.end != ColouringEnd::Coloured || two.earlyDeliveries != 1
            || one.styles->sideStart != two.styles->sideStart)
            return 1;
    }
    std::printf("rows: %lld in %lld hunks; hunks %d..%d in view (%d runs, interleaved)\n",
                static_cast<long long>(rows->rows.size()), static_cast<long long>(rows->hunks.size()), view.first,
                view.last, runs);
    std::printf("hunk in view coloured: %.2f ms one delivery, %.2f ms in view first (%.0fx sooner)\n",
                median(before), median(after), median(before) / median(after));
    std::printf("whole pass: %.1f ms one delivery, %.1f ms in view first (ratio %.3f)\n", median(wholeBefore),
                median(wholeAfter), median(wholeAfter) / median(wholeBefore));
    // Where one delivery is already about a frame.
    for (int blocks : {100, 200, 400, 800, 1600}) {
        const std::shared_ptr<const FileRows> small = hunkRows(dir, blocks);
        if (!small)
            return 1;
        std::vector<double> t;
        for (int i = 0; i < runs; ++i) {
            const Clock::time_point start = Clock::now();
            colourRows(small, path, nullptr);
            t.push_back(msSince(start));
        }
        std::printf("one delivery of %lld rows: %.2f ms\n", static_cast<long long>(small->rows.size()), median(t));
    }
    return 0;
}

QList<QString> fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QString> out = QString::fromUtf8(f.readAll()).split(u'\n');
    if (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

struct Tally {
    int files = 0;
    std::int64_t lines = 0;
    std::int64_t same = 0;      // with the fragment rules
    std::int64_t sameBare = 0;  // each side from a fresh state, no rules
    QMap<QString, int> definitions;
};

// Each unit's style as a letter, for the listing of disagreements.
QString letters(const std::vector<SyntaxStyle>& units)
{
    QString out;
    for (SyntaxStyle s : units)
        out += s == SyntaxStyle::Normal ? QChar(u'.') : QChar(u'A' + static_cast<int>(s) - 1);
    return out;
}

// The side's spans give `line` the styles whole-file colouring gives it.
// With `show`, a disagreement is printed with both colourings.
bool agrees(StyleSpanRange side, const TextStyles& whole, qsizetype line, const QString& text, bool show,
            const QString& place)
{
    const int width = static_cast<int>(text.size());
    if (line < 0 || line + 1 >= static_cast<qsizetype>(whole.starts.size()))
        return false;
    const StyleSpan* first = whole.spans.data() + whole.starts[line];
    const StyleSpan* last = whole.spans.data() + whole.starts[line + 1];
    const std::vector<SyntaxStyle> mine = unitStyles(side.first, side.last, width);
    const std::vector<SyntaxStyle> theirs = unitStyles(first, last, width);
    if (mine == theirs)
        return true;
    if (show)
        std::printf("%s:%lld\n  text  %s\n  hunk  %s\n  whole %s\n", qPrintable(place), static_cast<long long>(line + 1),
                    qPrintable(text), qPrintable(letters(mine)), qPrintable(letters(theirs)));
    return false;
}

int accuracy(const QString& corpus)
{
    QMap<QString, QString> languageOf;
    QFile listing(corpus + QStringLiteral("/languages"));
    if (!listing.open(QIODevice::ReadOnly))
        return 1;
    for (const QByteArray& line : listing.readAll().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() >= 2)
            languageOf.insert(QString::fromUtf8(f[0]), QString::fromUtf8(f[1]));
    }
    const QString patch = corpus + QStringLiteral("/corpus.patch");
    const std::shared_ptr<ScanOutcome> outcome = runScan(patch, nullptr);
    if (outcome->failed)
        return 1;
    // SYNTAX_BENCH_SHOW=Language lists that language's disagreeing lines.
    const QString show = qEnvironmentVariable("SYNTAX_BENCH_SHOW");
    QMap<QString, Tally> tallies;
    for (int i = 0; i < outcome->files.size(); ++i) {
        const DiffFile& file = outcome->files.at(i);
        const QString place = file.displayPath();
        const QString language = languageOf.value(place, QStringLiteral("?"));
        Tally& t = tallies[language];
        const bool listed = language == show;
        const std::shared_ptr<const FileRows> rows = rowsOf(patch, *outcome, i);
        const Colouring ruled = colourRows(rows, place, nullptr);
        const Colouring bare = colourRows(rows, place, nullptr, kColouringBudgetMs, FragmentRules{false, false});
        ++t.files;
        ++t.definitions[ruled.definition.isEmpty() ? QStringLiteral("(none)") : ruled.definition];
        if (!ruled.styles || !bare.styles)
            continue;
        const TextStyles oldWhole = colourWholeText(ruled.definition, fileLines(corpus + QStringLiteral("/old/") + place));
        const TextStyles newWhole = colourWholeText(ruled.definition, fileLines(corpus + QStringLiteral("/repo/") + place));
        for (qsizetype r = 0; r < rows->rows.size(); ++r) {
            const DiffRow& row = rows->rows[r];
            if (row.kind != DiffRowKind::Added) {
                ++t.lines;
                t.same += agrees(ruled.styles->of(r, RowSide::Old), oldWhole, row.oldLine - 1, row.text, listed, place);
                t.sameBare += agrees(bare.styles->of(r, RowSide::Old), oldWhole, row.oldLine - 1, row.text, false, place);
            }
            if (row.kind != DiffRowKind::Removed) {
                ++t.lines;
                t.same += agrees(ruled.styles->of(r, RowSide::New), newWhole, row.newLine - 1, row.text, listed, place);
                t.sameBare += agrees(bare.styles->of(r, RowSide::New), newWhole, row.newLine - 1, row.text, false, place);
            }
        }
    }
    std::printf("%-11s %6s %8s %12s %14s  %s\n", "language", "files", "lines", "as whole", "fresh, no rules",
                "definitions");
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it) {
        const Tally& t = *it;
        QString defs;
        for (auto d = t.definitions.cbegin(); d != t.definitions.cend(); ++d)
            defs += QStringLiteral("%1 %2; ").arg(d.key()).arg(d.value());
        auto pct = [&](std::int64_t n) { return t.lines ? 100.0 * n / t.lines : 0.0; };
        std::printf("%-11s %6d %8lld %11.2f%% %13.2f%%  %s\n", qPrintable(it.key()), t.files,
                    static_cast<long long>(t.lines), pct(t.same), pct(t.sameBare), qPrintable(defs));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("speed")) {
        const int runs = args.value(1) == QLatin1String("--runs") ? std::max(2, args.value(2).toInt()) : 7;
        return speed(runs);
    }
    if (args.value(0) == QLatin1String("inview")) {
        const int runs = args.value(1) == QLatin1String("--runs") ? std::max(2, args.value(2).toInt()) : 7;
        return inView(runs);
    }
    if (args.value(0) == QLatin1String("accuracy") && args.size() == 2)
        return accuracy(args.value(1));
    std::fprintf(stderr, "usage: syntax_bench speed [--runs N] | inview [--runs N] | accuracy CORPUS\n");
    return 2;
}
