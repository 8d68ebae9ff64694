/* Preloaded into the ThreadSanitizer test runs by scripts/sanitize.
 *
 * QProcess starts children with clone(CLONE_VM | CLONE_VFORK): the child runs
 * in the parent's memory until it calls exec, and what the sanitizer does in
 * it lands in the parent's sanitizer state. Clang's runtime then fails an
 * internal check; GCC's quietly stops reporting anything in the parent, so a
 * run would look clean while checking nothing. Without CLONE_VM the vfork
 * ordering stays (the parent waits until the child has called exec or
 * exited) but the child works on its own copy of memory. The toolkit's child
 * code only execs or writes an error to a pipe, so it never relies on
 * sharing memory with the parent. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/types.h>

typedef int (*CloneFunction)(int (*)(void*), void*, int, void*, ...);

int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    static CloneFunction next;
    if (!next)
        next = (CloneFunction)dlsym(RTLD_NEXT, "clone");
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK))
        flags &= ~CLONE_VM;
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
