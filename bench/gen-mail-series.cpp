// Writes a large, realistic mailed patch series for the scan benchmark, in
// the form git format-patch writes: one mail per commit with headers, a
// message, a diffstat and git file sections (modifications, new and deleted
// files, renames, mode changes, binary files). Deterministic for a given size.
//
// Sizes follow a kernel-style series: a few files per commit, a few hundred
// lines per file section on average, with a long tail (most modifications
// touch a few places, some touch dozens; most new files are short, some run
// to thousands of lines) and hunks of three context lines around change runs
// that are mostly short and sometimes long.
//
// usage: gen-mail-series OUTPUT [MEGABYTES]   (default 120; --help says more)

#include "generatorargs.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

private:
    std::uint64_t m_state;
};

const char* const kWords[] = {"buffer", "index",  "state", "queue",  "parse", "render", "cache", "token",
                              "offset", "length", "count", "result", "error", "value",  "node",  "table",
                              "flush",  "reader", "line",  "span",   "hunk",  "file",   "path",  "entry"};
const char* const kDirs[] = {"src/core", "src/net", "src/ui/widgets", "lib/util", "drivers/usb/host", "docs",
                             "tests/unit", "tools/build", "include/api", "src/storage/engine"};
const char* const kExts[] = {".c", ".h", ".cpp", ".py", ".md", ".rs"};

std::string word(Random& r) { return kWords[r.below(sizeof kWords / sizeof *kWords)]; }
std::string name(Random& r) { return word(r) + "_" + word(r); }

std::string hex(Random& r, int digits)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < digits; ++i)
        s += d[r.below(16)];
    return s;
}

std::string codeLine(Random& r)
{
    switch (r.below(6)) {
    case 0: return "\tif (" + name(r) + " < " + name(r) + "->" + word(r) + ") {";
    case 1: return "\t\t" + name(r) + "(" + name(r) + ", " + std::to_string(r.below(512)) + ");";
    case 2: return "\treturn " + name(r) + "->" + name(r) + ";";
    case 3: return "";
    case 4: return "\t/* " + word(r) + " the " + word(r) + " before the " + name(r) + " */";
    default: return "\tint " + name(r) + " = " + name(r) + "[" + std::to_string(r.below(64)) + "];";
    }
}

std::string pathFor(Random& r, int id)
{
    return std::string(kDirs[r.below(sizeof kDirs / sizeof *kDirs)]) + "/" + word(r) + "_" + std::to_string(id)
        + kExts[r.below(sizeof kExts / sizeof *kExts)];
}

struct Section {
    std::string path;
    std::string text;
    int added = 0;
    int removed = 0;
    bool binary = false;
};

// A length that is usually between lo and hi and once in `oneIn` times
// between hi and longest.
int longTail(Random& r, int lo, int hi, int oneIn, int longest)
{
    return r.below(oneIn) == 0 ? r.between(hi, longest) : r.between(lo, hi);
}

// One hunk of context around a run of changes, starting at old line `start`;
// returns the number of old lines it spans.
int hunk(Random& r, Section& s, int start, int& shift)
{
    const int before = 3;
    const int after = 3;
    const int removed = longTail(r, 0, 8, 10, 80);
    const int added = std::max(removed == 0 ? 1 : 0, longTail(r, 0, 10, 10, 100));
    std::string body;
    for (int i = 0; i < before; ++i)
        body += " " + codeLine(r) + "\n";
    for (int i = 0; i < removed; ++i)
        body += "-" + codeLine(r) + "\n";
    for (int i = 0; i < added; ++i)
        body += "+" + codeLine(r) + "\n";
    for (int i = 0; i < after; ++i)
        body += " " + codeLine(r) + "\n";
    const int oldCount = before + removed + after;
    const int newCount = before + added + after;
    s.text += "@@ -" + std::to_string(start) + "," + std::to_string(oldCount) + " +" + std::to_string(start + shift)
        + "," + std::to_string(newCount) + " @@ static int " + word(r) + "_" + word(r) + "(void)\n" + body;
    shift += added - removed;
    s.added += added;
    s.removed += removed;
    return oldCount;
}

// The single hunk of a new ('+') or deleted ('-') file of `n` lines.
int wholeFile(Random& r, Section& s, char sign, int n)
{
    const std::string range = "1," + std::to_string(n);
    s.text += sign == '+' ? "@@ -0,0 +" + range + " @@\n" : "@@ -" + range + " +0,0 @@\n";
    for (int i = 0; i < n; ++i)
        s.text += sign + codeLine(r) + "\n";
    return n;
}

Section fileSection(Random& r, int id)
{
    Section s;
    s.path = pathFor(r, id);
    const std::string a = "a/" + s.path;
    const std::string b = "b/" + s.path;
    const int kind = r.below(100);
    s.text = "diff --git " + a + " " + b + "\n";
    if (kind < 8) {  // new file
        s.text += "new file mode 100644\nindex 0000000.." + hex(r, 7) + "\n--- /dev/null\n+++ " + b + "\n";
        s.added = wholeFile(r, s, '+', longTail(r, 10, 400, 5, 3000));
    } else if (kind < 11) {  // deleted file
        s.text += "deleted file mode 100644\nindex " + hex(r, 7) + "..0000000\n--- " + a + "\n+++ /dev/null\n";
        s.removed = wholeFile(r, s, '-', longTail(r, 10, 300, 5, 2000));
    } else if (kind < 13) {  // pure rename
        const std::string to = pathFor(r, id + 1000000);
        s.text = "diff --git " + a + " b/" + to + "\nsimilarity index 100%\nrename from " + s.path + "\nrename to "
            + to + "\n";
        s.path = s.path + " => " + to;  // diffstat form; numstat names the new path
    } else if (kind < 14) {  // binary
        s.text += "index " + hex(r, 7) + ".." + hex(r, 7) + " 100644\nBinary files " + a + " and " + b + " differ\n";
        s.binary = true;
    } else {
        if (kind < 16)
            s.text += "old mode 100644\nnew mode 100755\n";
        s.text += "index " + hex(r, 7) + ".." + hex(r, 7) + (kind < 16 ? "" : " 100644") + "\n--- " + a + "\n+++ "
            + b + "\n";
        int start = r.between(1, 40);
        int shift = 0;
        const int hunks = longTail(r, 1, 6, 4, 30);
        for (int h = 0; h < hunks; ++h)
            start += hunk(r, s, start, shift) + r.between(5, 120);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    const bench::GeneratorCommand command{
        "gen-mail-series", "gen-mail-series OUTPUT [MEGABYTES]",
        "Writes a mailed patch series of git format-patch mails to OUTPUT until it holds\n"
        "MEGABYTES (default 120) mebibytes; the same size gives the same bytes.\n",
        nullptr, 120, 1LL << 20};
    const bench::GeneratorArgs args = bench::parseGeneratorArgs(command, argc, argv);
    const long long target = args.size * 1024LL * 1024LL;
    std::FILE* out = std::fopen(args.output, "wb");
    if (!out) {
        std::perror(args.output);
        return 1;
    }
    Random r(0x5eed5eed1234ULL);
    long long written = 0;
    int fileId = 0;
    const int estimatedCommits = static_cast<int>(target / 30000) + 1;
    for (int commit = 1; written < target; ++commit) {
        std::vector<Section> sections;
        const int files = longTail(r, 1, 4, 8, 20);
        for (int i = 0; i < files; ++i)
            sections.push_back(fileSection(r, ++fileId));
        std::string mail = "From " + hex(r, 40) + " Mon Sep 17 00:00:00 2001\n";
        mail += "From: Developer " + std::to_string(r.below(200)) + " <dev" + std::to_string(r.below(200))
            + "@example.org>\n";
        mail += "Date: Tue, " + std::to_string(r.between(1, 28)) + " Mar 2024 1" + std::to_string(r.below(10))
            + ":0" + std::to_string(r.below(10)) + ":00 +0100\n";
        std::string subject = "Subject: [PATCH " + std::to_string(commit) + "/" + std::to_string(estimatedCommits)
            + "] " + word(r) + ": " + word(r) + " the " + word(r) + " " + word(r) + " when the " + word(r);
        if (r.below(4) == 0)  // long subjects are folded
            subject += "\n and the " + word(r) + " " + word(r) + " is " + word(r);
        mail += subject + "\n\n";
        for (int i = r.between(2, 6); i > 0; --i)
            mail += "The " + word(r) + " " + word(r) + " was " + word(r) + " before the " + word(r) + " so "
                + word(r) + " it.\n";
        mail += "\nSigned-off-by: Developer <dev@example.org>\n---\n";
        int added = 0;
        int removed = 0;
        for (const Section& s : sections) {
            mail += " " + s.path + " | " + (s.binary ? "Bin" : std::to_string(s.added + s.removed)) + "\n";
            added += s.added;
            removed += s.removed;
        }
        mail += " " + std::to_string(files) + " files changed, " + std::to_string(added) + " insertions(+), "
            + std::to_string(removed) + " deletions(-)\n\n";
        for (const Section& s : sections)
            mail += s.text;
        mail += "-- \n2.39.2\n\n";
        std::fwrite(mail.data(), 1, mail.size(), out);
        written += static_cast<long long>(mail.size());
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
