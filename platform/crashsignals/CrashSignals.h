#pragma once
// Stands in for the unhandled-exception filter a crash reporter installs
// (SetUnhandledExceptionFilter, and its install into each thread): on Linux
// the fatal signals SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT go to one
// handler through sigaction, on the alternate stack each thread sets up for
// itself (so that a stack overflow is caught too); glibc's backtrace writes
// the crashed thread's frames, and the signal's default action ends the
// process.
//
// The handler and the functions marked async-signal-safe below may run
// inside a signal handler: they make system calls only, never allocate and
// never take a lock. Install and restore the handler on the main thread
// before other threads start and after they ended; each thread installs and
// removes its own alternate stack.
#include <cstddef>
#include <cstdint>

namespace korr::platform {

// One fatal signal, as the handler is told of it.
struct FatalSignal
{
    int number = 0;
    const char* name = "";      // fatalSignalName(number)
    bool hasAddress = false;    // a fault names its address; SIGABRT does not
    std::uintptr_t address = 0; // the faulting address when hasAddress
};

// Runs on the crashing thread, on its alternate stack when it has one, with
// every fatal signal blocked; errno is kept for it. It must itself be
// async-signal-safe. When it returns, the faulting instruction runs again
// (or the raised signal goes on), so a handler that wants the process to end
// calls endWithDefaultAction first.
using FatalSignalHandler = void (*)(const FatalSignal& signal);

// Installs `handler` for the fatal signals and keeps the actions it replaces
// (a second call only changes the handler). False when the system refuses
// one; the actions already replaced are put back then and nothing is
// installed.
bool installFatalSignalHandler(FatalSignalHandler handler);
// Puts back the actions installFatalSignalHandler found; nothing without an
// installed handler.
void restoreFatalSignalHandlers();

// Gives the calling thread an alternate signal stack of `size` bytes with a
// guard page below it, so that a handler running past its end faults instead
// of writing over whatever lies beneath, and keeps the stack it replaces.
// True when the thread has one of ours (already or now); false when no
// memory or no stack could be had.
bool installAlternateSignalStack(std::size_t size);
// Puts back the calling thread's alternate stack found at installation (or
// none) and frees ours; nothing when the thread has none of ours.
void removeAlternateSignalStack();

// Loads what writeBacktrace needs, since the unwinder allocates on its first
// use: call it once before a handler may write a backtrace.
void prepareBacktrace();
// Async-signal-safe once prepareBacktrace ran: writes up to 128 frames of the
// calling thread to the descriptor, one line each ("<object>(<symbol>+<offset>)
// [<address>]", as glibc's backtrace_symbols_fd writes them).
void writeBacktrace(int fd);

// Async-signal-safe: puts the signal's default action back and raises it.
// Inside its handler the raised signal waits until the handler returns and
// then ends the process; elsewhere it ends the process at once (for a signal
// whose default is to end it).
void endWithDefaultAction(int signal);
// Async-signal-safe: waits for ever; handled signals come and go, and a
// signal whose action ends the process still ends it.
[[noreturn]] void waitForever();

// Async-signal-safe: "SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT", or
// "signal" for any other number.
const char* fatalSignalName(int signal);

} // namespace korr::platform
