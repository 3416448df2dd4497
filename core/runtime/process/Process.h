#pragma once
// Child processes: a command line runs as a child whose standard input, output
// and error are pipes of this program. A monitor thread collects the output
// and learns of the child's end; the notifications reach the main thread.
//
//   auto process = korr::RefCountedGuardedPtr<korr::Process>(new korr::Process);
//   process->outputAvailable.connect([p = process.guarded()] { use(p->takeOutput()); });
//   process->statusSignal.connect([](int exitCode, korr::ProcessStatus status) { ... });
//   process->start("tool --input \"C:/a b/c.bin\"");
//
// The command line is split into arguments by the rules of CommandLine.h and
// handed to the program directly: no shell ever reads it.
#include "core/foundation/base/CriticalSection.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/Thread.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korr {

namespace platform {
class ChildProcess;
class WakeEvent;
} // namespace platform

enum class ProcessStatus : int
{
    NotStarted = 0,
    Starting = 1,
    Running = 2,
    CloseRequested = 3,
    TerminateRequested = 4,
    Reserved = 5,
    FailedToStart = 6,
    Closed = 7,     // ended after a close request
    Terminated = 8, // ended after termination
    Crashed = 9,    // the exit code is an exception code
    Exited = 10,
};

// The exit code a terminated child reports (0xFACE).
inline constexpr std::uint32_t kTerminatedExitCode = 64206;

// Exception codes: 0x80000000 to 0xCFFFFFFF (below -0x30000000 as a signed
// 32-bit value). A child killed by a crash signal reports one (see
// platform/process).
bool isExceptionExitCode(std::uint32_t exitCode);

// The status a process ends with after having been in `current`.
ProcessStatus finalProcessStatus(ProcessStatus current, std::uint32_t exitCode);

class Process;

// Collects a process's output and tells the main thread when it ended.
class ProcessMonitorThread : public Thread
{
public:
    explicit ProcessMonitorThread(Process& process);
    ~ProcessMonitorThread() override;

    // Emitted on the main thread once the child has ended and its last output
    // was collected.
    Signal0 finished;

    void start() override;
    void requestStop() override;

protected:
    void run() override;

private:
    Process& process_;
    std::unique_ptr<platform::WakeEvent> stop_;
};

class Process : public RefCountedGuardedObject
{
public:
    // The most a single read takes from a pipe.
    static constexpr std::size_t kReadBufferSize = 0x100000;
    // The most output of each stream kept until it is taken.
    static constexpr std::size_t kDefaultOutputLimit = 0x1000000;

    Process();
    // Terminates a child that still runs and waits for its monitor.
    ~Process() override;

    // Starts the command line. Raises korr::Exception "Process already
    // running" while a child runs, and korr::WinApiException
    // "CreateNamedPipe" or "CreateProcess" with the system's error when it
    // cannot start; the status is then FailedToStart. A child that was asked
    // to close or terminate and has not ended yet is waited for first.
    void start(const String& commandLine);

    // Starting, running, or asked to close or terminate and not yet ended.
    bool isRunning() const;

    // Whether the child has ended (or none was started), already before the
    // main thread hears of it through statusSignal: for a caller on the main
    // thread that waits for a child it asked to close.
    bool hasChildEnded() const;

    // Asks the child to end (SIGTERM here, where windows have no close
    // message); it then ends with the status Closed.
    void close();
    // Kills the child; it then ends with the status Terminated and the exit
    // code kTerminatedExitCode.
    void terminate();

    // Output received and not yet taken (what has arrived is collected first,
    // without waiting); the text is emptied.
    std::string takeOutput();
    std::string takeErrorOutput();

    // At most this many bytes of each stream are kept until they are taken;
    // older bytes are dropped to make room and counted. Never below 1.
    void setOutputLimit(std::size_t bytes);
    std::size_t outputLimit() const;
    std::uint64_t discardedOutputBytes() const;
    std::uint64_t discardedErrorBytes() const;

    // Sends the child's standard error into its standard output (applies to
    // the next start).
    void setMergeErrorOutput(bool merge) { mergeErrorOutput_ = merge; }
    bool mergeErrorOutput() const { return mergeErrorOutput_; }

    ProcessStatus status() const { return status_; }
    // Valid once the process ended (status Closed and later).
    std::uint32_t exitCode() const { return exitCode_; }
    // The child's id while one exists, else 0.
    std::uint32_t processId() const;
    const String& commandLine() const { return commandLine_; }

    // Output arrived on a stream whose text was empty; sent once per batch
    // that has not been taken yet. Emitted on the main thread.
    Signal0 outputAvailable;
    Signal0 errorAvailable;
    // The exit code and the final status, on the main thread, once per run.
    Signal<int, ProcessStatus> statusSignal;

private:
    friend class ProcessMonitorThread;

    struct Reader
    {
        std::string text;
        std::uint64_t discarded = 0;
    };

    // Reads once (or, with drain, until nothing is left) from a stream under
    // the lock; true when bytes arrived into an empty text.
    bool collect(bool errorStream, bool drain);
    std::string take(bool errorStream);
    void append(Reader& reader, const char* bytes, std::size_t count);
    void finish();
    void releaseChild();

    mutable CriticalSection lock_; // guards the readers and the read buffer
    String commandLine_;
    std::unique_ptr<platform::ChildProcess> child_;
    std::unique_ptr<ProcessMonitorThread> monitor_;
    std::vector<char> buffer_;
    Reader output_;
    Reader error_;
    std::size_t outputLimit_ = kDefaultOutputLimit;
    ProcessStatus status_ = ProcessStatus::NotStarted;
    std::uint32_t exitCode_ = 0;
    bool mergeErrorOutput_ = false;
};

// Starts a program with administrator rights through pkexec, which asks the
// user for them; true once pkexec started (the user may still refuse). The
// parameters are split as a command line (CommandLine.h) and handed over as
// an argument vector: no shell reads them. The program is passed as an
// absolute path (a bare name is searched on PATH). The program runs in the
// clean environment and folder pkexec gives it. False, nothing started and
// the last error (platform/errors) set: ERROR_NOT_SUPPORTED when pkexec is not
// installed, ERROR_FILE_NOT_FOUND when the program is not found, else why
// pkexec did not start.
bool runElevated(const String& program, const String& parameters);
// The same through `helper` in pkexec's place (empty: none installed); tests
// give a stand-in that records what it was asked to start.
bool runElevated(const String& program, const String& parameters, const String& helper);

} // namespace korr
