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
// folder. Deterministic; stops before the next section would pass the size.
//
// usage: gen-many-files [--index] OUTPUT [BYTES]   (default 134217728; --help says more)

#include "generatorargs.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const bench::GeneratorCommand command{
        "gen-many-files", "gen-many-files [--index] OUTPUT [BYTES]",
        "Writes as many one-line git file sections to OUTPUT as fit in BYTES (default\n"
        "134217728); --index gives each section an index line.\n",
        "--index", 134217728LL, 1LL << 40};
    const bench::GeneratorArgs args = bench::parseGeneratorArgs(command, argc, argv);
    const bool index = args.option;
    const char* output = args.output;
    const long long limit = args.size;
    std::FILE* out = std::fopen(output, "wb");
    if (!out) {
        std::perror(output);
        return 1;
    }
    std::string section;
    long long written = 0;
    long long files = 0;
    char path[32];
    for (;; ++files) {
        std::snprintf(path, sizeof path, "d%03lld/f%06lld.txt", files / 1200 % 1000, files % 1000000);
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
        if (written + static_cast<long long>(section.size()) > limit)
            break;
        std::fwrite(section.data(), 1, section.size(), out);
        written += static_cast<long long>(section.size());
    }
    if (std::fclose(out) != 0) {
        std::perror(output);
        return 1;
    }
    std::fprintf(stderr, "%s: %lld files, %lld bytes\n", output, files, written);
    return 0;
}
