/*
 * Routes five fatal signals through onFatalSignal to one replaceable handler, and supplies the
 * alternate stack, backtrace and process-ending calls that such a handler needs. The handler and
 * the saved actions belong to the whole process, while the alternate stack is kept per thread. The
 * restore and remove functions put back what their install counterparts found, and do nothing
 * without an earlier install.
 */
#include "platform/crashsignals/CrashSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <execinfo.h>
#include <sys/mman.h>
#include <unistd.h>

namespace korr::platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kBacktraceFrames = 128;

std::atomic<FatalSignalHandler> currentHandler{nullptr};
// Entry i belongs to kSignals[i]; install, rollback and restore all rely on that order.
struct sigaction previousActions[kSignalCount];
bool handlerInstalled = false;

// The calling thread's alternate stack (its guard page first), its size and
// the stack it replaced.
thread_local void* altStack = nullptr;
thread_local std::size_t altStackSize = 0;
thread_local stack_t previousAltStack{};

std::size_t pageSize()
{
    static const std::size_t page = [] {
        const long size = ::sysconf(_SC_PAGESIZE);
        return size > 0 ? std::size_t(size) : std::size_t(4096);
    }();
    return page;
}

void onFatalSignal(int number, siginfo_t* info, void*)
{
    // The interrupted code may be about to read errno, so calls made by the handler must not
    // change it.
    const int savedErrno = errno;
    FatalSignal signal;
    signal.number = number;
    signal.name = fatalSignalName(number);
    signal.hasAddress = info != nullptr && number != SIGABRT;
    if (signal.hasAddress)
        signal.address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (const FatalSignalHandler handler = currentHandler.load())
        handler(signal);
    errno = savedErrno;
}

} // namespace

bool installFatalSignalHandler(FatalSignalHandler handler)
{
    // Stored before any action is replaced, so a signal arriving during the loop already finds its
    // handler.
    currentHandler.store(handler);
    // Running sigaction again would save onFatalSignal as the previous action, and a restore would
    // then put our own handler back.
    if (handlerInstalled)
        return true;
    struct sigaction action
    {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // While one report is made, a fault of another kind in the same thread
    // ends the process at once.
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaddset(&action.sa_mask, sig);
    for (int i = 0; i < kSignalCount; ++i) {
        if (::sigaction(kSignals[i], &action, &previousActions[i]) != 0) {
            // Entry i was not replaced, so only those before it are undone.
            for (int j = 0; j < i; ++j)
                ::sigaction(kSignals[j], &previousActions[j], nullptr);
            currentHandler.store(nullptr);
            return false;
        }
    }
    handlerInstalled = true;
    return true;
}

void restoreFatalSignalHandlers()
{
    if (!handlerInstalled)
        return;
    // The actions go back before the handler is cleared, so a signal in between is still reported.
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &previousActions[i], nullptr);
    handlerInstalled = false;
    currentHandler.store(nullptr);
}

bool installAlternateSignalStack(std::size_t size)
{
    if (altStack)
        return true;
    const std::size_t page = pageSize();
    void* memory =
        ::mmap(nullptr, page + size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    // The stack grows downwards, so the guard is the lowest page. With 4096-byte pages and a size
    // of 262144, 266240 bytes are mapped and the stack starts at offset 4096.
    if (::mprotect(memory, page, PROT_NONE) != 0) {
        ::munmap(memory, page + size);
        return false;
    }
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(memory) + page;
    stack.ss_size = size;
    stack.ss_flags = 0;
    if (::sigaltstack(&stack, &previousAltStack) != 0) {
        ::munmap(memory, page + size);
        return false;
    }
    // Recorded only once everything has succeeded, since a non-null altStack means there is a
    // stack to remove.
    altStack = memory;
    altStackSize = size;
    return true;
}

void removeAlternateSignalStack()
{
    if (!altStack)
        return;
    // The thread had no alternate stack before, so ours is switched off. Either way the kernel
    // must stop using the memory before it is unmapped.
    if ((previousAltStack.ss_flags & SS_DISABLE) || !previousAltStack.ss_sp) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    } else {
        ::sigaltstack(&previousAltStack, nullptr);
    }
    ::munmap(altStack, pageSize() + altStackSize);
    altStack = nullptr;
    altStackSize = 0;
}

void prepareBacktrace()
{
    void* frame[1];
    ::backtrace(frame, 1);
}

void writeBacktrace(int fd)
{
    void* frames[kBacktraceFrames];
    // The array lies on the current stack, so an alternate stack must have room for it: 1024 bytes
    // with 8-byte pointers.
    const int count = ::backtrace(frames, kBacktraceFrames);
    ::backtrace_symbols_fd(frames, count, fd);
}

void endWithDefaultAction(int signal)
{
    struct sigaction fallback
    {};
    // Actions are shared by all threads, so from here on this signal no longer reaches
    // onFatalSignal in any of them.
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void waitForever()
{
    // pause returns after each handled signal, hence the loop.
    for (;;)
        ::pause();
}

const char* fatalSignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

} // namespace korr::platform
