// Writes patches whose paths are as deep or as long as a legal patch allows,
// each a git section (or a plain diff) with one one-line hunk:
//
//   deep FOLDERS OUTPUT      one file under FOLDERS folders "ab/ab/…/f.txt"
//   long BYTES COUNT OUTPUT  COUNT files "lNN/nnn…n.txt", each path about
//                            BYTES characters long
//   plus BYTES OUTPUT        one plain diff whose "+++" line names a path of
//                            about BYTES characters ("--- a/x.txt" before it)
//
// Deterministic.
//
// usage: gen-long-paths deep|long|plus ARGS… OUTPUT

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void gitSection(const std::string& path, std::string& out)
{
    out += "diff --git a/" + path + " b/" + path + '\n';
    out += "--- a/" + path + "\n+++ b/" + path + '\n';
    out += "@@ -1 +1 @@\n-a\n+b\n";
}

int usage()
{
    std::fprintf(stderr, "usage: gen-long-paths deep FOLDERS OUTPUT | long BYTES COUNT OUTPUT | plus BYTES OUTPUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return usage();
    const char* mode = argv[1];
    std::string patch;
    const char* output = nullptr;
    if (std::strcmp(mode, "deep") == 0 && argc == 4) {
        const long long folders = std::atoll(argv[2]);
        std::string path;
        path.reserve(std::size_t(folders) * 3 + 5);
        for (long long i = 0; i < folders; ++i)
            path += "ab/";
        path += "f.txt";
        gitSection(path, patch);
        output = argv[3];
    } else if (std::strcmp(mode, "long") == 0 && argc == 5) {
        const long long bytes = std::atoll(argv[2]);
        const long long count = std::atoll(argv[3]);
        for (long long i = 0; i < count; ++i) {
            char folder[16];
            std::snprintf(folder, sizeof folder, "l%02lld/", i % 100);
            std::string path = folder;
            path.append(std::size_t(bytes > 12 ? bytes - 12 : 1), 'n');
            path += std::to_string(i % 10) + ".txt";
            gitSection(path, patch);
        }
        output = argv[4];
    } else if (std::strcmp(mode, "plus") == 0 && argc == 4) {
        const long long bytes = std::atoll(argv[2]);
        std::string path = "b/";
        path.append(std::size_t(bytes > 6 ? bytes - 6 : 1), 'p');
        path += ".txt";
        patch += "--- a/x.txt\n+++ " + path + "\n@@ -1 +1 @@\n-a\n+b\n";
        output = argv[3];
    } else {
        return usage();
    }
    std::FILE* out = std::fopen(output, "wb");
    if (!out) {
        std::perror(output);
        return 1;
    }
    std::fwrite(patch.data(), 1, patch.size(), out);
    if (std::fclose(out) != 0) {
        std::perror(output);
        return 1;
    }
    std::fprintf(stderr, "%s: %zu bytes\n", output, patch.size());
    return 0;
}
