// find_bench [--only-threads N] PATCH WORD... — times the find job over a
// whole patch: the
// patch is scanned once, then each word is searched (case-insensitive) on
// all threads, on one, and by `LC_ALL=C grep -c -i -F WORD PATCH`, in turn,
// five times each; prints per word the matches, the files, the median time
// to the first batch and to all results on all threads, the medians on one
// thread and of grep, their ratio, and the matches kept (at most
// kMaxKeptMatches; "+" marks a count past it). With --only-threads, each
// word is searched fifty times on N threads and nothing else is run: a
// steady load for a profiler to look at.
#include "scan/scanjob.h"
#include "search/findjob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace patch;

namespace {

struct Run {
    double firstMs = -1;
    double allMs = 0;
    std::int64_t matches = 0;
    std::int64_t kept = 0;
    std::int64_t files = 0;
    bool overBound = false;
};

Run runOnce(const FindJob& job)
{
    Run run;
    QElapsedTimer timer;
    timer.start();
    runFind(job, nullptr, [&](FindBatch&& batch) {
        if (run.firstMs < 0 && !batch.counts.empty())
            run.firstMs = double(timer.nsecsElapsed()) / 1e6;
        for (const FindFileCount& c : batch.counts) {
            run.matches += c.count;
            run.files += c.file >= 0 ? 1 : 0;
        }
        run.kept += static_cast<std::int64_t>(batch.matches.size());
        run.overBound = run.overBound || batch.overBound;
    });
    run.allMs = double(timer.nsecsElapsed()) / 1e6;
    return run;
}

double grepMs(const QString& patch, const QString& word)
{
    QProcess grep;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    grep.setProcessEnvironment(env);
    // Its count is read through a pipe: grep stops at the first match when
    // its output is the null device.
    QElapsedTimer timer;
    timer.start();
    grep.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("-i"), QStringLiteral("-F"), word, patch});
    grep.waitForFinished(-1);
    grep.readAllStandardOutput();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    int onlyThreads = 0;
    if (args.size() > 2 && args[1] == QLatin1String("--only-threads")) {
        onlyThreads = args[2].toInt();
        args.remove(1, 2);
    }
    if (args.size() < 3 || (onlyThreads < 0)) {
        std::fprintf(stderr, "usage: find_bench [--only-threads N] PATCH WORD...\n");
        return 2;
    }
    const std::shared_ptr<ScanOutcome> outcome = runScan(args[1], nullptr);
    if (!outcome || outcome->failed) {
        std::fprintf(stderr, "the patch could not be scanned\n");
        return 1;
    }
    if (onlyThreads > 0) {
        for (int w = 2; w < args.size(); ++w) {
            FindJob job = makeFindJob(args[1], *outcome, FindQuery(args[w], {}));
            job.threads = onlyThreads;
            std::vector<double> all;
            for (int i = 0; i < 50; ++i)
                all.push_back(runOnce(job).allMs);
            std::printf("%-12s %9.1f ms on %d threads\n", qPrintable(args[w]), median(all), onlyThreads);
        }
        return 0;
    }
    std::printf("%-12s %10s %7s %9s %9s %12s %9s %9s %8s\n", "word", "matches", "files", "first ms", "all ms",
                "1 thread ms", "grep ms", "1t/grep", "kept");
    for (int w = 2; w < args.size(); ++w) {
        FindJob job = makeFindJob(args[1], *outcome, FindQuery(args[w], {}));
        FindJob one = job;
        one.threads = 1;
        std::vector<double> first, all, single, grep;
        Run last;
        for (int i = 0; i < 5; ++i) {
            last = runOnce(job);
            first.push_back(last.firstMs);
            all.push_back(last.allMs);
            single.push_back(runOnce(one).allMs);
            grep.push_back(grepMs(args[1], args[w]));
        }
        const double g = median(grep);
        std::printf("%-12s %9lld%s %7lld %9.1f %9.1f %12.1f %9.1f %8.2fx %8lld\n", qPrintable(args[w]),
                    static_cast<long long>(last.matches), last.overBound ? "+" : " ",
                    static_cast<long long>(last.files), median(first), median(all), median(single), g,
                    g > 0 ? median(single) / g : 0.0, static_cast<long long>(last.kept));
    }
    return 0;
}
