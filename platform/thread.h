#pragma once
// Threads and module references: the operating-system interface behind the
// background workers. One implementation file per platform.

namespace patch::platform {

// A reference on a loaded library (null: no reference held).
using ModuleHandle = void*;
// A running thread; closed with closeThread, whatever the thread does.
using ThreadHandle = void*;
using ThreadRoutine = void (*)(void* parameter);

// Takes one more reference on the library that contains `address`. Succeeds
// with a null handle when the address lies in the executable itself (which is
// never unloaded). Returns false when no reference could be taken.
bool acquireModuleFromAddress(const void* address, ModuleHandle* module);
void releaseModule(ModuleHandle module);

// The name every thread started by createThread carries (what a process
// listing or a debugger shows; at most 15 characters). The stand-in host
// waits for the threads of this name to end before it calls a window quiet.
inline constexpr char kWorkerThreadName[] = "quillmere-job";

// Starts `routine(parameter)` on a new thread with the default stack size,
// named kWorkerThreadName. Returns null when the thread cannot be created.
ThreadHandle createThread(ThreadRoutine routine, void* parameter);
// Waits up to `ms` milliseconds for the thread to finish; true when it has.
bool waitThread(ThreadHandle thread, int ms);
void closeThread(ThreadHandle thread);
// The last act of a thread started by createThread: releases `module` and
// ends the calling thread. The library must stay mapped while this runs
// (it is linked so that it is never unmapped once loaded).
[[noreturn]] void releaseModuleAndExitThread(ModuleHandle module);

// Module references taken through acquireModuleFromAddress and not yet released.
int outstandingModuleReferences();
// Handles returned by createThread and not yet closed.
int openThreadHandles();

// Test hook: while set, createThread fails.
void setThreadCreationFailsForTesting(bool fails);

}  // namespace patch::platform
