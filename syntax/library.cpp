#include "syntax/library.h"

#include <atomic>
#include <chrono>

namespace patch {

namespace {

std::mutex& libraryMutex()
{
    static std::mutex mutex;
    return mutex;
}

KSyntaxHighlighting::Repository* g_repository = nullptr;  // guarded by libraryMutex
std::atomic<std::int64_t> g_loadNanoseconds{0};

}  // namespace

LibraryUse::LibraryUse() : m_lock(libraryMutex())
{
    if (!g_repository) {
        const auto start = std::chrono::steady_clock::now();
        g_repository = new KSyntaxHighlighting::Repository;
        g_loadNanoseconds.store(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    }
    m_repository = g_repository;
}

std::int64_t repositoryLoadNanoseconds()
{
    return g_loadNanoseconds.load();
}

}  // namespace patch
