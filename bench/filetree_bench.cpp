// The file tree's GUI-thread steps on a large patch: building the path tree
// from a scan result, handing it to the tree pane (model reset, expanding
// every row, reselecting), and filtering. Prints the median of each step.
//
//   filetree_bench [--runs N] [PATCH]
//
// Without PATCH it scans build/bench/series.patch, made by gen-mail-series
// when missing.

#include "filetree/filetree.h"
#include "filetree/filetreemodel.h"
#include "filetree/pathtree.h"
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
#include <string>
#include <thread>
#include <vector>

using namespace patch;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

class Steps {
public:
    void time(const std::string& name, const std::function<void()>& work)
    {
        if (std::find(m_order.begin(), m_order.end(), name) == m_order.end())
            m_order.push_back(name);
        QElapsedTimer timer;
        timer.start();
        work();
        m_times[name].push_back(timer.nsecsElapsed() / 1e6);
    }
    void print() const
    {
        for (const std::string& name : m_order) {
            const std::vector<double>& t = m_times.at(name);
            std::printf("%-44s %8.1f ms  (min %.1f, max %.1f)\n", name.c_str(), median(t),
                        *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()));
        }
    }

private:
    std::vector<std::string> m_order;
    std::map<std::string, std::vector<double>> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int runs = 5;
    QString patchPath;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else
            patchPath = args[i];
    }
    if (patchPath.isEmpty()) {
        // The executable sits in build/bin; scan-bench keeps its series in build/bench.
        patchPath = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench/series.patch");
        if (!QFileInfo::exists(patchPath)) {
            const QString gen = QCoreApplication::applicationDirPath() + QStringLiteral("/gen-mail-series");
            if (QProcess::execute(gen, {patchPath, QStringLiteral("120")}) != 0) {
                std::fprintf(stderr, "could not generate %s\n", qPrintable(patchPath));
                return 1;
            }
        }
    }

    // The viewer scans on a worker thread, whose allocations come from another
    // heap arena than the GUI thread's; do the same here.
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

    Steps steps;
    int nodes = 0;
    qsizetype parents = 0;
    for (int run = 0; run < runs; ++run) {
        // The viewer keeps one tree and rebuilds it in place for every scan
        // result: the first load meets an empty pane, a reload a full one.
        PathTree tree;
        steps.time("first load: PathTree::build", [&] { tree.build(outcome.get()); });
        nodes = tree.nodeCount();
        steps.time("first load: FileTree::setSource", [&] { pane.setSource(outcome.get(), &tree); });
        parents = static_cast<const ui::FileTreeModel*>(pane.findChild<QTreeView*>()->model())->parentRows().size();
        steps.time("selectFile(0)", [&] { pane.selectFile(0); });
        steps.time("events after load", [] { QApplication::processEvents(); });
        steps.time("setFilter(\"\") unchanged", [&] { pane.setFilter(QString()); });
        steps.time("setFilter(\"net\")", [&] { pane.setFilter(QStringLiteral("net")); });
        steps.time("setFilter(\"net/\")", [&] { pane.setFilter(QStringLiteral("net/")); });
        steps.time("setFilter(\"no such file\")", [&] { pane.setFilter(QStringLiteral("no such file")); });
        steps.time("setFilter(\"\") cleared", [&] { pane.setFilter(QString()); });
        steps.time("events after filters", [] { QApplication::processEvents(); });
        steps.time("reload: PathTree::build", [&] { tree.build(outcome.get()); });
        steps.time("reload: FileTree::setSource", [&] { pane.setSource(outcome.get(), &tree); });
        // Detach before the tree goes out of scope.
        steps.time("setSource(null)", [&] { pane.setSource(nullptr, nullptr); });
    }

    std::printf("patch: %s\nfiles: %lld, commits: %lld, nodes: %d, expanded rows: %lld, runs: %d (medians)\n",
                qPrintable(patchPath), static_cast<long long>(outcome->files.size()),
                static_cast<long long>(outcome->commits.size()), nodes, static_cast<long long>(parents), runs);
    steps.print();
    return 0;
}
