#pragma once
// The crash handler: catches the fatal signals of the process (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) and leaves a local report, then lets the
// signal's default action end the process (a core file where the system
// keeps them). Nothing is sent anywhere and the program is not restarted.
//
// A report is a folder of its own, mode 0700, in the reports folder (the
// folder "crashes" of the user's program folder, mode 0700):
//   <yyyyMMddThhmmss UTC>-<process id>[-<n>]/
//       stack.txt   the program and version, the signal, its address and the
//                   thread, then the backtrace of the crashed thread
//       trace.log   a copy of the trace log, flushed first when its lock is free
//
// The handler runs on an alternate signal stack, so that a stack overflow is
// reported too: each thread needs its own, which installCrashHandlerInThread
// gives the calling thread (korr::Thread workers get theirs through the
// thread hooks a CrashReporterScope sets). In the handler only
// async-signal-safe calls are made; the trace log is flushed only when its
// mutex can be taken without waiting (the crashed thread may hold it).
//
// Begin and end the reporter's guard on the main thread before worker
// threads start and after they ended.
#include "core/foundation/base/String.h"
#include "platform/hooks/GlobalHook.h"

#include <memory>

namespace txcore {

// The four components of a crash reporter's product version.
struct CrashReporterVersion
{
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
    unsigned revision = 0;
};

// The version rule: (major x 10 + minor) x 100 + revision must be 1403; the
// third component does not count (1.4.0.3 and 1.4.9.3 pass, 1.4.3.0 fails).
bool crashReporterVersionAccepted(const CrashReporterVersion& version);
// The version of the handler built into the program.
CrashReporterVersion crashReporterVersion();
// crashReporterVersionAccepted of crashReporterVersion().
bool checkCrashReporterVersion();

// Where the reports of the reporter in effect go and the program they name,
// fixed when its guard begins: the handler reads them without allocating.
struct CrashReportPlace;
struct CrashReporterTag;
// The reporter in effect: the innermost live CrashReporterScope's place (a
// pointer, read by the handler with one atomic load).
using CrashReporterHook = korr::GlobalHook<CrashReporterTag, const CrashReportPlace*>;

// The crash reporter for the guard's life. The first live guard installs the
// signal handlers for the process and the alternate stack of the calling
// thread, and the hooks of worker threads; the last one to end restores the
// signal handlers found at installation and drops the calling thread's
// alternate stack (after a crash no guard ends: the crashed process keeps its
// handler to the end). Reports go to the innermost live guard's
// `reportsFolder` (made private when missing), by default the folder
// "crashes" of the user's program folder. When at the crash that folder is
// not a real folder of this user's own (a link, another user's, open to
// others, or impossible to make), the stack goes to the standard error
// instead and nothing is written there.
class CrashReporterScope
{
public:
    explicit CrashReporterScope(const korr::String& reportsFolder = korr::String());
    ~CrashReporterScope();
    CrashReporterScope(const CrashReporterScope&) = delete;
    CrashReporterScope& operator=(const CrashReporterScope&) = delete;

    // False when a handler could not be installed or the folder's path is
    // too long: then the guard installed nothing.
    bool installed() const noexcept;
    explicit operator bool() const noexcept { return installed(); }

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether a reporter's guard is live.
bool crashReporterInstalled();

// The calling thread's alternate signal stack (kept until uninstalled or the
// thread ends through uninstallCrashHandlerFromThread). Idempotent.
void installCrashHandlerInThread();
void uninstallCrashHandlerFromThread();

// The trace log copied into every report from now on.
void addCrashReportLogFile(const korr::String& path);

// The crash callback: flushes the trace log when its mutex is free at once
// and returns 1 (the report goes on). Async-signal-safe as far as the log's
// own flush is.
int onCrash();

// The reports folder of the reporter in effect (empty without one).
korr::String crashReportsFolder();

} // namespace txcore
