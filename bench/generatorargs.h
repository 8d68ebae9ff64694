#pragma once
// The command line of the patch generators: OUTPUT [SIZE], with at most one
// option of the generator's own and one option with a value before them. `--help` and `-h` print the
// usage on the standard output and end the program with 0; an unknown
// option, a missing output, a size that is not a whole number from 1 to the
// generator's largest, or one argument too many prints what was wrong and
// the usage on the error output and ends it with 2, before any file is
// opened. `--` ends the options, for an output whose name starts with "-".

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

struct GeneratorCommand {
    const char* name;     // the program's name in its messages
    const char* usage;    // the line after "usage: "
    const char* about;    // what it writes and what SIZE counts, for --help
    const char* option;   // its own option (e.g. "--index"), or null
    long long defaultSize;
    long long largestSize;
    const char* valueOption = nullptr;  // an option that takes a value (e.g. "--order"), or null
};

struct GeneratorArgs {
    const char* output = nullptr;
    long long size = 0;
    bool option = false;  // the generator's own option was given
    const char* value = nullptr;  // the value of `valueOption`, when given
};

[[noreturn]] __attribute__((format(printf, 2, 3))) inline void refuse(const GeneratorCommand& c, const char* format,
                                                                       ...)
{
    std::fprintf(stderr, "%s: ", c.name);
    va_list list;
    va_start(list, format);
    std::vfprintf(stderr, format, list);
    va_end(list);
    std::fprintf(stderr, "\nusage: %s\nTry '%s --help' for more.\n", c.usage, c.name);
    std::exit(2);
}

inline GeneratorArgs parseGeneratorArgs(const GeneratorCommand& c, int argc, char** argv)
{
    GeneratorArgs args;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] != '\0'; ++arg) {
        const char* a = argv[arg];
        if (std::strcmp(a, "--") == 0) {
            ++arg;
            break;
        }
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::printf("usage: %s\n%s", c.usage, c.about);
            std::exit(0);
        }
        if (c.option && std::strcmp(a, c.option) == 0 && !args.option) {
            args.option = true;
        } else if (c.valueOption && std::strcmp(a, c.valueOption) == 0 && !args.value) {
            if (arg + 1 >= argc)
                refuse(c, "%s needs a value", a);
            args.value = argv[++arg];
        } else
            refuse(c, "unknown option %s", a);
    }
    if (arg >= argc)
        refuse(c, "no OUTPUT given");
    args.output = argv[arg++];
    args.size = c.defaultSize;
    if (arg < argc) {
        const char* text = argv[arg++];
        char* end = nullptr;
        errno = 0;
        const long long size = std::strtoll(text, &end, 10);
        if (end == text || *end != '\0' || errno == ERANGE || size < 1 || size > c.largestSize)
            refuse(c, "SIZE must be a whole number from 1 to %lld: %s", c.largestSize, text);
        args.size = size;
    }
    if (arg < argc)
        refuse(c, "one argument too many: %s", argv[arg]);
    return args;
}

}  // namespace bench
