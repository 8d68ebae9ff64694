// Writes the worst legal input for the records: as many one-line files as
// fit in the size limit, each a git section with one one-line hunk:
//
//   diff --git a/dNNN/fNNNNNN.txt b/dNNN/fNNNNNN.txt
//   --- a/dNNN/fNNNNNN.txt
//   +++ b/dNNN/fNNNNNN.txt
//   @@ -1 +1 @@
//   -a
//   +b
//
// With --index every section also carries an "index" line, which makes each
// one longer and so the patch holds fewer files. 1,200 files share a
// folder. Every section has the same length, so the same limit gives the
// same files whatever the order they are written in:
//
//   tree        folder by folder, as a tree lists them (the default)
//   reversed    the same list from its end
//   roundrobin  one file of each folder in turn, about 1,000 folders
//   random      a shuffle with a fixed seed
//
// Deterministic; stops before the next section would pass the size.
//
// usage: gen-many-files [--index] [--order ORDER] OUTPUT [BYTES]   (default 134217728; --help says more)

#include "generatorargs.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr long long kPerFolder = 1200;

// The section of file k in tree order.
void sectionOf(long long k, bool index, std::string& section)
{
    char path[32];
    std::snprintf(path, sizeof path, "d%03lld/f%06lld.txt", k / kPerFolder % 1000, k % 1000000);
    section.clear();
    section += "diff --git a/";
    section += path;
    section += " b/";
    section += path;
    section += '\n';
    if (index)
        section += "index 7898192..6178079 100644\n";
    section += "--- a/";
    section += path;
    section += "\n+++ b/";
    section += path;
    section += "\n@@ -1 +1 @@\n-a\n+b\n";
}

// The files 0 .. count - 1 of tree order in the order asked for; empty for
// an unknown order.
std::vector<long long> orderOf(const char* order, long long count)
{
    std::vector<long long> out;
    out.reserve(std::size_t(count));
    if (std::strcmp(order, "tree") == 0) {
        for (long long k = 0; k < count; ++k)
            out.push_back(k);
    } else if (std::strcmp(order, "reversed") == 0) {
        for (long long k = count; k-- > 0;)
            out.push_back(k);
    } else if (std::strcmp(order, "roundrobin") == 0) {
        const long long folders = (count + kPerFolder - 1) / kPerFolder;
        for (long long round = 0; round < kPerFolder; ++round) {
            for (long long folder = 0; folder < folders; ++folder) {
                const long long k = folder * kPerFolder + round;
                if (k < count)
                    out.push_back(k);
            }
        }
    } else if (std::strcmp(order, "random") == 0) {
        for (long long k = 0; k < count; ++k)
            out.push_back(k);
        std::uint64_t state = 0x9e3779b97f4a7c15ULL;
        const auto next = [&state] {
            // splitmix64
            std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            return z ^ (z >> 31);
        };
        for (long long k = count - 1; k > 0; --k)
            std::swap(out[std::size_t(k)], out[std::size_t(next() % std::uint64_t(k + 1))]);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const bench::GeneratorCommand command{
        "gen-many-files", "gen-many-files [--index] [--order tree|reversed|roundrobin|random] OUTPUT [BYTES]",
        "Writes as many one-line git file sections to OUTPUT as fit in BYTES (default\n"
        "134217728); --index gives each section an index line; --order lists the same\n"
        "files folder by folder (tree, the default), from the end (reversed), one of\n"
        "each folder in turn (roundrobin) or shuffled with a fixed seed (random).\n",
        "--index", 134217728LL, 1LL << 40, "--order"};
    const bench::GeneratorArgs args = bench::parseGeneratorArgs(command, argc, argv);
    const bool index = args.option;
    const char* order = args.value ? args.value : "tree";
    const char* output = args.output;
    const long long limit = args.size;
    std::string section;
    sectionOf(0, index, section);
    const long long count = limit / static_cast<long long>(section.size());
    const std::vector<long long> files = orderOf(order, count);
    if (std::size_t(count) != files.size())
        bench::refuse(command, "unknown order %s", order);
    std::FILE* out = std::fopen(output, "wb");
    if (!out) {
        std::perror(output);
        return 1;
    }
    long long written = 0;
    for (const long long k : files) {
        sectionOf(k, index, section);
        std::fwrite(section.data(), 1, section.size(), out);
        written += static_cast<long long>(section.size());
    }
    if (std::fclose(out) != 0) {
        std::perror(output);
        return 1;
    }
    std::fprintf(stderr, "%s: %lld files in %s order, %lld bytes\n", output, count, order, written);
    return 0;
}
