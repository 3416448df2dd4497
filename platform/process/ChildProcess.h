#pragma once
// Stands in for CreateProcessW with redirected standard handles, the output
// pipes' overlapped reads, WaitForMultipleObjects on a process and its pipes,
// TerminateProcess and GetExitCodeProcess. On Linux: the
// child is started with posix_spawnp from an argument vector (never through a
// shell) with pipes for its standard input, output and error; a pidfd tells
// when it ended, poll waits, waitid reaps it, and its end is turned into a
// Windows-style exit code.
#include "platform/event/WakeEvent.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace korr::platform {

// The Windows exit code of a child ended by a signal: the exception code of
// the matching crash (SIGSEGV 0xC0000005 access violation, SIGBUS 0xC0000006
// in-page error, SIGILL 0xC000001D illegal instruction, SIGFPE 0xC0000094
// integer division by zero, SIGTRAP 0x80000003 breakpoint, SIGABRT 0xC0000409
// fast fail), else 128 plus the signal number as a shell reports it.
std::uint32_t exitCodeForSignal(int signal);

class ChildProcess
{
public:
    enum class Stream
    {
        Output,
        Error
    };
    // What a start failed at: making the pipes or starting the program.
    enum class Step
    {
        None,
        Pipe,
        Spawn
    };
    enum class Read
    {
        Data,
        Nothing,
        Closed
    };
    // Bits of wait's answer.
    enum : unsigned
    {
        outputReady = 1,
        errorReady = 2,
        ended = 4, // the child ended and was reaped: exitCode() holds its code
        woken = 8,
        failed = 16, // the wait itself failed (the last error tells why)
    };

    ChildProcess() = default;
    // Kills and reaps a child that still runs and closes every pipe end.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (looked up on PATH when it holds no '/') with the other
    // arguments, its standard input, output and error connected to pipes of
    // this process (the error to the output pipe when mergeErrorOutput is
    // set). The child inherits no other descriptor. False with the last error
    // set and the failed step named when it could not be started.
    bool start(const std::vector<std::string>& argv, bool mergeErrorOutput, Step& failedStep);

    bool isStarted() const { return pid_ > 0; }
    int processId() const { return pid_; }

    // Reads what has arrived on a stream without waiting. Closed once the
    // stream has ended (its pipe end is then closed) or was never opened.
    Read read(Stream stream, char* buffer, std::size_t size, std::size_t& count);

    // Waits until output arrives, the child ends, or the event is set; the
    // answer may hold several bits.
    unsigned wait(const WakeEvent& wake);

    // Asks the child to end (SIGTERM); false when it has already been reaped.
    bool requestClose();
    // Kills the child; when it dies of that, exitCode() reports `code`.
    bool terminate(std::uint32_t code);

    // Whether the child has ended and been reaped; exitCode() is valid then.
    bool hasEnded() const;
    std::uint32_t exitCode() const;

    // Kills and reaps a running child and closes every descriptor.
    void close();

private:
    bool tryReap(bool block);
    void closeFd(int& fd);

    mutable std::mutex mutex_; // guards the pid against kill after reap
    int pid_ = -1;
    int pidfd_ = -1;
    int input_ = -1;  // our write end of the child's standard input
    int output_ = -1; // our read ends
    int error_ = -1;
    std::atomic<bool> outputEnded_{false};
    std::atomic<bool> errorEnded_{false};
    bool reaped_ = false;
    bool terminateRequested_ = false;
    std::uint32_t terminateCode_ = 0;
    std::uint32_t exitCode_ = 0;
};

} // namespace korr::platform
