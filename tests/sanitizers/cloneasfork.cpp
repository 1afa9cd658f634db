// Preloaded into the test processes that run under ThreadSanitizer.
//
// QProcess starts children with clone(CLONE_VM | CLONE_VFORK) on a small
// stack of its own. ThreadSanitizer cannot follow that: its clone hook runs
// its fork bookkeeping in the child, which overflows that stack or corrupts
// the parent's state. Here such a call makes an ordinary forked child (raw
// clone without a new stack, so that no fork handler runs twice) that calls
// the same function; CLONE_PIDFD still hands the parent its pidfd. QProcess
// learns whether the child's exec worked through a pipe either way.

#include <dlfcn.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdarg>

namespace {

using CloneFunction = int (*)(int (*)(void *), void *, int, void *, ...);

// Looked up at load time: inside clone, ThreadSanitizer holds the locks that
// a lazy lookup would need.
CloneFunction libcClone;

__attribute__((constructor)) void findLibcClone()
{
    libcClone = reinterpret_cast<CloneFunction>(dlsym(RTLD_NEXT, "clone"));
}

int forkInstead(int (*childMain)(void *), void *argument, int flags, pid_t *parentTid)
{
    const long child = syscall(SYS_clone, SIGCHLD | (flags & CLONE_PIDFD), nullptr, parentTid, nullptr, 0);
    if (child == 0)
        _exit(childMain(argument));
    return int(child);
}

} // namespace

extern "C" int clone(int (*childMain)(void *), void *stack, int flags, void *argument, ...)
{
    std::va_list rest;
    va_start(rest, argument);
    auto *parentTid = va_arg(rest, pid_t *);
    auto *threadStorage = va_arg(rest, void *);
    auto *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    constexpr int sharedMemoryVfork = CLONE_VM | CLONE_VFORK;
    if ((flags & sharedMemoryVfork) == sharedMemoryVfork)
        return forkInstead(childMain, argument, flags, parentTid);
    return libcClone(childMain, stack, flags, argument, parentTid, threadStorage, childTid);
}
