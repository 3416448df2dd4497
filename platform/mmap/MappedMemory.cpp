#include "platform/mmap/MappedMemory.h"

#include "platform/errors/WinError.h"

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace korr::platform {

namespace {

struct AccessGuard
{
    const char* base;
    std::size_t length;
    sigjmp_buf jump;
    // The thread's signal mask at the fault, as the handler was given it.
    sigset_t faultMask;
    bool faultMaskKnown;
};

thread_local AccessGuard* activeGuard = nullptr;
struct sigaction previousBusAction;
std::once_flag busHandlerInstalled;

void onBusError(int signal, siginfo_t* info, void* context)
{
    AccessGuard* guard = activeGuard;
    if (guard) {
        const char* address = static_cast<const char*>(info->si_addr);
        if (address >= guard->base && address < guard->base + guard->length) {
            guard->faultMaskKnown = context != nullptr;
            if (context)
                guard->faultMask = static_cast<const ucontext_t*>(context)->uc_sigmask;
            siglongjmp(guard->jump, 1);
        }
    }
    // Not a fault of a guarded view: whoever handled the signal before decides.
    if (previousBusAction.sa_flags & SA_SIGINFO) {
        if (previousBusAction.sa_sigaction) {
            previousBusAction.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previousBusAction.sa_handler == SIG_IGN) {
        return;
    } else if (previousBusAction.sa_handler != SIG_DFL) {
        previousBusAction.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}

void installBusHandler()
{
    // No signal is blocked while the handler runs (SA_NODEFER, an empty
    // mask): the long jump out of it then leaves the thread's mask as it was
    // at the fault, so the guard needs no saving of the mask, which would
    // cost a call into the system on every guarded access. A layer that
    // runs the handler itself (a sanitizer's) may block signals all the
    // same: after a fault the guard sets the mask the fault came with.
    struct sigaction action = {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previousBusAction);
}

} // namespace

std::uint32_t mappingGranularity()
{
    static const std::uint32_t pageSize = static_cast<std::uint32_t>(::sysconf(_SC_PAGESIZE));
    return pageSize;
}

int duplicateDescriptor(int fd)
{
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        setLastErrorFromErrno();
    return copy;
}

bool createMapping(int fd, bool writable)
{
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) {
        setLastErrorFromErrno();
        return false;
    }
    const int access = flags & O_ACCMODE;
    if (access == O_WRONLY || (writable && access != O_RDWR)) {
        setLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

void* mapView(int mappingFd, std::uint64_t offset, std::size_t length, std::uint64_t fileSize,
              ViewAccess access)
{
    if (MapFailureHook::get()) {
        setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (offset % mappingGranularity() != 0) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (offset >= fileSize || length > fileSize - offset) {
        setLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (length == 0)
        length = static_cast<std::size_t>(fileSize - offset);
    int protection = PROT_READ;
    int flags = MAP_SHARED;
    if (access == ViewAccess::Write) {
        protection |= PROT_WRITE;
    } else if (access == ViewAccess::CopyOnWrite) {
        protection |= PROT_WRITE;
        flags = MAP_PRIVATE;
    }
    void* view = ::mmap(nullptr, length, protection, flags, mappingFd, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        setLastErrorFromErrno();
        return nullptr;
    }
    return view;
}

void unmapView(void* base, std::size_t length, bool flushToFile)
{
    // A shared view's writes already are the file's cached pages; the flush
    // only starts writing them out, as FlushViewOfFile does.
    if (flushToFile)
        ::msync(base, length, MS_ASYNC);
    ::munmap(base, length);
}

bool adviseLargePages(void* base, std::size_t length)
{
    if (::madvise(base, length, MADV_HUGEPAGE) != 0) {
        setLastErrorFromErrno();
        return false;
    }
    return true;
}

bool adviseRandomAccess(void* base, std::size_t length)
{
    if (::madvise(base, length, MADV_RANDOM) != 0) {
        setLastErrorFromErrno();
        return false;
    }
    return true;
}

bool guardMappedAccess(const void* base, std::size_t length, void (*body)(void*), void* context)
{
    std::call_once(busHandlerInstalled, installBusHandler);
    AccessGuard guard;
    guard.base = static_cast<const char*>(base);
    guard.length = length;
    guard.faultMaskKnown = false;
    AccessGuard* const outer = activeGuard;
    // The mask is not saved: see installBusHandler.
    if (sigsetjmp(guard.jump, 0) != 0) {
        activeGuard = outer;
        if (guard.faultMaskKnown)
            ::pthread_sigmask(SIG_SETMASK, &guard.faultMask, nullptr);
        setLastError(ERROR_READ_FAULT);
        return false;
    }
    activeGuard = &guard;
    try {
        body(context);
    } catch (...) {
        activeGuard = outer;
        throw;
    }
    activeGuard = outer;
    return true;
}

} // namespace korr::platform
