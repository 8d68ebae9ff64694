/*
 * Keeps the process's one syntax Repository and what is read from it once. The first LibraryUse
 * makes the repository under the lock, times that, copies both default themes' colours and then
 * raises g_coloursReady; later ones only take the lock and the pointer. The load time and the
 * colours are read without the lock after that. libraryStyleOf and styleOf translate between the
 * two style enums.
 */
#include "syntax/library.h"

#include <atomic>
#include <chrono>

namespace patch {

namespace ksh = KSyntaxHighlighting;

namespace {

// The library's default styles, Normal to Alert, stand in the order of
// SyntaxStyle; its last two (Error, Others) come the other way round.
static_assert(static_cast<int>(ksh::Theme::Alert) == static_cast<int>(SyntaxStyle::Alert), "styles in the library's order");
static_assert(static_cast<int>(ksh::Theme::String) == static_cast<int>(SyntaxStyle::String), "styles in the library's order");
static_assert(static_cast<int>(ksh::Theme::Comment) == static_cast<int>(SyntaxStyle::Comment), "styles in the library's order");
// Alert, Others and Error must be the last three, so a style added to SyntaxStyle stops the build
// here before the casts below give wrong styles.
static_assert(static_cast<int>(SyntaxStyle::Alert) + 3 == kSyntaxStyleCount, "two styles after Alert");

ksh::Theme::TextStyle libraryStyleOf(SyntaxStyle style)
{
    switch (style) {
    case SyntaxStyle::Error:
        return ksh::Theme::Error;
    case SyntaxStyle::Others:
        return ksh::Theme::Others;
    default:
        return static_cast<ksh::Theme::TextStyle>(static_cast<int>(style));
    }
}

// A static inside the function is made on the first call, safely from several threads, and so is
// ready however early that call comes.
std::mutex& libraryMutex()
{
    static std::mutex mutex;
    return mutex;
}

KSyntaxHighlighting::Repository* g_repository = nullptr;  // guarded by libraryMutex
std::atomic<std::int64_t> g_loadNanoseconds{0};
// Written once under the lock before g_coloursReady is set, read after.
std::array<QRgb, kSyntaxStyleCount> g_colours[2];
std::atomic<bool> g_coloursReady{false};

}  // namespace

// A value outside Normal to Alert, other than Error and Others, becomes Normal rather than an
// invalid SyntaxStyle.
SyntaxStyle styleOf(ksh::Theme::TextStyle style)
{
    switch (style) {
    case ksh::Theme::Error:
        return SyntaxStyle::Error;
    case ksh::Theme::Others:
        return SyntaxStyle::Others;
    default:
        break;
    }
    const int i = static_cast<int>(style);
    return i >= 0 && i <= static_cast<int>(SyntaxStyle::Alert) ? static_cast<SyntaxStyle>(i) : SyntaxStyle::Normal;
}

// The lock is taken before g_repository is looked at, so two first uses cannot both make one. The
// mutex is not recursive: a thread that holds a LibraryUse must not make another.
LibraryUse::LibraryUse() : m_lock(libraryMutex())
{
    if (!g_repository) {
        const auto start = std::chrono::steady_clock::now();
        g_repository = new KSyntaxHighlighting::Repository;
        g_loadNanoseconds.store(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
        for (int dark = 0; dark < 2; ++dark) {
            const ksh::Theme theme =
                g_repository->defaultTheme(dark ? ksh::Repository::DarkTheme : ksh::Repository::LightTheme);
            for (int i = 0; i < kSyntaxStyleCount; ++i)
                g_colours[dark][static_cast<std::size_t>(i)] = theme.textColor(libraryStyleOf(static_cast<SyntaxStyle>(i)));
        }
        // Set last: a thread that sees true also sees the filled g_colours, which it reads without
        // the lock.
        g_coloursReady.store(true);
    }
    m_repository = g_repository;
}

std::int64_t repositoryLoadNanoseconds()
{
    return g_loadNanoseconds.load();
}

bool themeColoursReady()
{
    return g_coloursReady.load();
}

std::array<QRgb, kSyntaxStyleCount> themeColours(bool dark)
{
    // A thread that already holds a LibraryUse skips this, as its constructor set the flag;
    // otherwise it would wait for itself.
    if (!g_coloursReady.load()) {
        const LibraryUse use;  // makes the repository, and the colours with it
    }
    return g_colours[dark ? 1 : 0];
}

}  // namespace patch
