#pragma once
// The syntax library's definitions and themes, loaded once per process and
// shared by every colouring job. Private to this layer.
//
// Thread safety: the library's Repository and its Definitions are not safe
// to use from several threads at once (a definition reads its rules on first
// use and loads the definitions it includes on demand, into the shared
// repository). So the one repository is reached only through a
// LibraryUse, which holds the process-wide lock: a job takes it for its
// whole pass, and every library object it makes (its highlighter, states,
// definition handles) is gone before it lets go. Passes of several jobs
// therefore run one after another; a stopped pass lets go at its next
// line. The GUI thread never waits for a pass: what it asks for (the
// themes' colours) is read once, when the repository is made, and kept.
//
// The repository is made on first use, under the lock, and lives as long as
// the process: the plugin is never unmapped, and a detached job may still
// be colouring when the process ends.

#include "materialize/rowstyles.h"

#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/Theme>

#include <QRgb>

#include <array>
#include <cstdint>
#include <mutex>

namespace patch {

class LibraryUse {
public:
    LibraryUse();
    LibraryUse(const LibraryUse&) = delete;
    LibraryUse& operator=(const LibraryUse&) = delete;

    KSyntaxHighlighting::Repository& repository() const { return *m_repository; }

private:
    std::unique_lock<std::mutex> m_lock;
    KSyntaxHighlighting::Repository* m_repository = nullptr;
};

// How long the first use took to read the definitions' index, in
// nanoseconds; 0 before it.
std::int64_t repositoryLoadNanoseconds();

// The text colour of each style in the library's default light (dark)
// theme. Takes the lock only before the repository is made, when no pass
// can hold it.
std::array<QRgb, kSyntaxStyleCount> themeColours(bool dark);
// Whether themeColours answers at once (the definitions are loaded).
bool themeColoursReady();

SyntaxStyle styleOf(KSyntaxHighlighting::Theme::TextStyle style);

}  // namespace patch
