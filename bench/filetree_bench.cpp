// The file tree's GUI-thread steps on a large patch: building the path tree
// from a scan result, handing it to the tree pane (model reset, expanding
// every row, reselecting), typing a filter, and loading a new result into a
// full pane. Each run is a fresh process, as a first load is; prints the
// median and the range of every step.
//
//   filetree_bench [--runs N] [PATCH]
//
// Without PATCH it scans build/bench/series.patch (the mailed series that
// scan-bench uses), made by gen-mail-series when missing.

#include "document/pathtree.h"
#include "filetree/filetree.h"
#include "filetree/filetreemodel.h"
#include "scan/scanjob.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>
#include <vector>

using namespace patch;

namespace {

// One round in this process: every step's time in ms, one "name<TAB>ms" line
// each, in order.
int runRound(const QString& patchPath)
{
    // The viewer scans on a worker thread, whose allocations come from another
    // heap arena than the GUI thread's; so does this.
    std::shared_ptr<ScanOutcome> outcome;
    std::thread scan([&] { outcome = runScan(patchPath, nullptr); });
    scan.join();
    if (!outcome || outcome->failed) {
        std::fprintf(stderr, "scan failed: %s\n", outcome ? qPrintable(outcome->message) : "");
        return 1;
    }

    ui::FileTree pane;
    pane.resize(320, 900);
    pane.show();
    QApplication::processEvents();

    double loadMs = 0;
    const auto time = [&](const char* name, const std::function<void()>& work, bool partOfLoad = false) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (partOfLoad)
            loadMs += ms;
        std::printf("%s\t%.2f\n", name, ms);
    };
    // A large tree is expanded over later turns of the event loop: the
    // longest of those turns, and the time until every row is expanded.
    const auto expansion = [&](const char* name) {
        QElapsedTimer total;
        total.start();
        double longest = 0;
        while (pane.isExpanding()) {
            QElapsedTimer turn;
            turn.start();
            QApplication::processEvents();
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
        }
        std::printf("%s: longest later turn\t%.2f\n", name, longest);
        std::printf("%s: until expanded\t%.2f\n", name, total.nsecsElapsed() / 1e6);
    };

    // The viewer keeps one tree and rebuilds it in place for every scan
    // result, then selects the first file, all in one call.
    PathTree tree;
    time("load: PathTree::build", [&] { tree.build(outcome.get()); }, true);
    time("load: FileTree::setSource", [&] { pane.setSource(outcome.get(), &tree); }, true);
    time("load: selectFile(0)", [&] { pane.selectFile(0); }, true);
    std::printf("load: all three\t%.2f\n", loadMs);
    expansion("load");
    time("paint after load", [] { QApplication::processEvents(); });
    // The filter box applies the text 150 ms after the last keystroke.
    time("filter: same text again", [&] { pane.setFilter(QString()); });
    time("filter: \"n\"", [&] { pane.setFilter(QStringLiteral("n")); });
    expansion("filter: \"n\"");
    time("filter: \"ne\"", [&] { pane.setFilter(QStringLiteral("ne")); });
    expansion("filter: \"ne\"");
    time("filter: \"net/\"", [&] { pane.setFilter(QStringLiteral("net/")); });
    expansion("filter: \"net/\"");
    time("filter: \"net/ \" (same key)", [&] { pane.setFilter(QStringLiteral("net/ ")); });
    time("filter: \"no such file\"", [&] { pane.setFilter(QStringLiteral("no such file")); });
    expansion("filter: \"no such file\"");
    time("filter: cleared", [&] { pane.setFilter(QString()); });
    expansion("filter: cleared");
    time("paint after filters", [] { QApplication::processEvents(); });
    time("reload: PathTree::build", [&] { tree.build(outcome.get()); });
    time("reload: FileTree::setSource", [&] { pane.setSource(outcome.get(), &tree); });
    time("reload: selectFile(0)", [&] { pane.selectFile(0); });
    expansion("reload");

    const auto* model = static_cast<const ui::FileTreeModel*>(pane.findChild<QTreeView*>()->model());
    std::printf("#files %lld, commits %lld, nodes %d, expanded rows %lld\n",
                static_cast<long long>(outcome->files.size()), static_cast<long long>(outcome->commits.size()),
                tree.nodeCount(), static_cast<long long>(model->parentRows().size()));
    pane.setSource(nullptr, nullptr);
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int runs = 7;
    bool child = false;
    QString patchPath;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--round"))
            child = true;
        else
            patchPath = args[i];
    }
    if (patchPath.isEmpty()) {
        // The executable sits in build/bin, the series in build/bench.
        patchPath = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench/series.patch");
        if (!QFileInfo::exists(patchPath)) {
            const QString gen = QCoreApplication::applicationDirPath() + QStringLiteral("/gen-mail-series");
            if (QProcess::execute(gen, {patchPath, QStringLiteral("120")}) != 0) {
                std::fprintf(stderr, "could not generate %s\n", qPrintable(patchPath));
                return 1;
            }
        }
    }
    if (child)
        return runRound(patchPath);

    std::vector<QString> order;
    std::map<QString, std::vector<double>> times;
    QString counts;
    for (int run = 0; run < runs; ++run) {
        QProcess round;
        round.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        round.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--round"), patchPath});
        if (!round.waitForFinished(-1) || round.exitStatus() != QProcess::NormalExit || round.exitCode() != 0) {
            std::fprintf(stderr, "round %d failed\n", run + 1);
            return 1;
        }
        const QStringList lines = QString::fromUtf8(round.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1Char('#'))) {
                counts = line.mid(1);
                continue;
            }
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            if (tab < 0)
                continue;
            const QString name = line.left(tab);
            if (!times.count(name))
                order.push_back(name);
            times[name].push_back(line.mid(tab + 1).toDouble());
        }
    }

    std::printf("patch: %s\n%s; %d fresh processes, medians\n", qPrintable(patchPath), qPrintable(counts), runs);
    for (const QString& name : order) {
        const std::vector<double>& t = times[name];
        std::printf("%-36s %8.1f ms  (%.1f to %.1f)\n", qPrintable(name), median(t),
                    *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()));
    }
    return 0;
}
