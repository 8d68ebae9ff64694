// POSIX threads and dynamic-loader references.
#include "platform/thread.h"

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <mutex>

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>

namespace patch::platform {

namespace {

// Counts non-null handles only: a reference on the executable itself is a null handle, and neither
// acquiring nor releasing it changes the count.
std::atomic<int> g_moduleRefs{0};
std::atomic<int> g_openHandles{0};
std::atomic<bool> g_failThreadCreation{false};

// Shared between the creator's handle and the running thread; freed by
// whichever lets go last.
struct ThreadRecord {
    // Starts at two, one share for the creator's handle and one for the thread, so either side may
    // finish first.
    std::atomic<int> refs{2};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    ThreadRoutine routine = nullptr;
    void* parameter = nullptr;
};

// fetch_sub returns the value before the subtraction, so 1 means the caller held the last share.
void unref(ThreadRecord* record)
{
    if (record->refs.fetch_sub(1) == 1)
        delete record;
}

// Lets releaseModuleAndExitThread, which is given only a module, find the record of the thread it
// runs on.
thread_local ThreadRecord* t_current = nullptr;

void* trampoline(void* arg)
{
    auto* record = static_cast<ThreadRecord*>(arg);
    t_current = record;
    pthread_setname_np(pthread_self(), kWorkerThreadName);
    record->routine(record->parameter);
    // A routine that returns instead of calling releaseModuleAndExitThread.
    {
        std::lock_guard<std::mutex> lock(record->mutex);
        record->done = true;
    }
    // Must come before unref: if the creator has already closed its handle, this thread's share is
    // all that keeps the condition variable alive.
    record->finished.notify_all();
    t_current = nullptr;
    unref(record);
    return nullptr;
}

}  // namespace

bool acquireModuleFromAddress(const void* address, ModuleHandle* module)
{
    *module = nullptr;
    Dl_info info{};
    struct link_map* map = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map)
        return false;
    if (!map->l_name || map->l_name[0] == '\0')
        return true;  // the executable itself
    // RTLD_NOLOAD never loads anything; it adds a reference to a library that is already mapped,
    // which releaseModule gives back through dlclose.
    void* handle = dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    *module = handle;
    g_moduleRefs.fetch_add(1);
    return true;
}

void releaseModule(ModuleHandle module)
{
    if (!module)
        return;
    g_moduleRefs.fetch_sub(1);
    dlclose(module);
}

ThreadHandle createThread(ThreadRoutine routine, void* parameter)
{
    if (g_failThreadCreation.load())
        return nullptr;
    auto* record = new ThreadRecord;
    record->routine = routine;
    record->parameter = parameter;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nobody joins these threads; waitThread learns of the end from `done`, and the system
    // reclaims the thread by itself.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t tid;
    const int rc = pthread_create(&tid, &attr, &trampoline, record);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // No thread has started, so nobody holds the second share and the record is deleted
        // outright instead of through unref.
        delete record;
        return nullptr;
    }
    g_openHandles.fetch_add(1);
    return record;
}

bool waitThread(ThreadHandle thread, int ms)
{
    if (!thread)
        return true;
    auto* record = static_cast<ThreadRecord*>(thread);
    std::unique_lock<std::mutex> lock(record->mutex);
    // The predicate is tested before sleeping, so a thread that ended earlier is reported at once.
    // A negative `ms` counts as 0, a mere poll.
    return record->finished.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms),
                                     [record] { return record->done; });
}

void closeThread(ThreadHandle thread)
{
    if (!thread)
        return;
    g_openHandles.fetch_sub(1);
    unref(static_cast<ThreadRecord*>(thread));
}

void releaseModuleAndExitThread(ModuleHandle module)
{
    // pthread_exit does not return into trampoline, so the record's closing steps are done here,
    // before the module reference is dropped.
    ThreadRecord* record = t_current;
    t_current = nullptr;
    if (record) {
        {
            std::lock_guard<std::mutex> lock(record->mutex);
            record->done = true;
        }
        record->finished.notify_all();
        unref(record);
    }
    // The library is linked with -z nodelete, so the code below stays mapped
    // even when this drops the last reference.
    releaseModule(module);
    pthread_exit(nullptr);
}

int outstandingModuleReferences()
{
    return g_moduleRefs.load();
}

int openThreadHandles()
{
    return g_openHandles.load();
}

void setThreadCreationFailsForTesting(bool fails)
{
    g_failThreadCreation.store(fails);
}

}  // namespace patch::platform
