/*
 * Runs one child process at a time, with its standard streams on pipes. start makes the pipes,
 * spawns the child and keeps this side's ends. The caller then loops over wait, which tells what
 * is ready, and read, which drains a stream until it reports Nothing or Closed. The end is
 * collected in tryReap alone, reached from wait and close. mutex_ ties each kill to the check that
 * the child is still unreaped, so requestClose and terminate cannot signal a stranger.
 */
#include "platform/process/ChildProcess.h"

#include "platform/errors/WinError.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace korr::platform {

namespace {

// How often a child is polled for its end when the kernel has no pidfd.
constexpr int kReapPollMs = 50;

void closeQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// Moves a descriptor above the standard ones, so that setting up the child's
// 0, 1 and 2 can never overwrite another pipe end.
bool liftAboveStandard(int& fd)
{
    if (fd > 2)
        return true;
    // Takes the lowest free number from 3 up and keeps close-on-exec. On failure fd is unchanged,
    // so makePipe still closes the right one.
    int lifted = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (lifted < 0)
        return false;
    ::close(fd);
    fd = lifted;
    return true;
}

bool makePipe(int ends[2])
{
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    if (liftAboveStandard(ends[0]) && liftAboveStandard(ends[1]))
        return true;
    // Closing may overwrite errno, which start turns into the last error.
    int saved = errno;
    closeQuietly(ends[0]);
    closeQuietly(ends[1]);
    // With both ends back at -1, the cleanup in start cannot close the same numbers twice.
    ends[0] = ends[1] = -1;
    errno = saved;
    return false;
}

bool setNonBlocking(int fd)
{
    // The present flags are read first because F_SETFL replaces them all.
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

std::uint32_t exitCodeForSignal(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return 0xC0000005u;
    case SIGBUS:
        return 0xC0000006u;
    case SIGILL:
        return 0xC000001Du;
    case SIGFPE:
        return 0xC0000094u;
    case SIGTRAP:
        return 0x80000003u;
    case SIGABRT:
        return 0xC0000409u;
    // SIGTERM, 15, gives 143.
    default:
        return 128u + static_cast<std::uint32_t>(signal);
    }
}

// ---- ChildProcess ----------------------------------------------------------

ChildProcess::~ChildProcess()
{
    close();
}

bool ChildProcess::start(const std::vector<std::string>& argv, bool mergeErrorOutput,
                         Step& failedStep)
{
    failedStep = Step::None;
    // A second start ends the earlier child first: close kills and reaps it.
    if (isStarted())
        close();
    if (argv.empty() || argv[0].empty()) {
        failedStep = Step::Spawn;
        setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }

    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    auto fail = [&](Step step) {
        // The code is taken before the descriptors are closed and set again afterwards, so the
        // caller sees the error of the failed step.
        std::uint32_t code = setLastErrorFromErrno();
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            closeQuietly(fd);
        failedStep = step;
        setLastError(code);
        return false;
    };
    // Ends that were never opened are still -1, which the cleanup skips.
    if (!makePipe(in) || !makePipe(out) || (!mergeErrorOutput && !makePipe(err)))
        return fail(Step::Pipe);
    // Only this side's read ends become non-blocking. The child's ends are separate open files and
    // keep blocking as programs expect.
    if (!setNonBlocking(out[0]) || (err[0] >= 0 && !setNonBlocking(err[0])))
        return fail(Step::Pipe);

    // The pointers borrow from argv, which outlives the spawn call. The array must end with a null
    // pointer.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added, so the copies to 0, 1 and 2 are made before
    // everything from 3 up is closed. dup2 clears close-on-exec on the copies, and they survive
    // the exec.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, mergeErrorOutput ? out[1] : err[1], 2);
    // Descriptors another thread opened without close-on-exec stay here.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Blocked and ignored signals are inherited through exec. The child gets an empty mask and
    // default actions, or a SIGTERM blocked here would not end it.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // posix_spawnp returns its error instead of setting errno, where fail looks for it.
        errno = rc;
        return fail(Step::Spawn);
    }

    // The child's ends belong to the child now.
    closeQuietly(in[0]);
    // While a write end stayed open here, reading the pipe would never reach its end.
    closeQuietly(out[1]);
    closeQuietly(err[1]);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pid_ = pid;
        reaped_ = false;
        terminateRequested_ = false;
        terminateCode_ = 0;
        exitCode_ = 0;
    }
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
    // Without a pidfd (older kernels) wait polls for the end instead.
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    return true;
}

ChildProcess::Read ChildProcess::read(Stream stream, char* buffer, std::size_t size,
                                      std::size_t& count)
{
    count = 0;
    // With merged error output error_ stays -1, so reading that stream gives Closed at once.
    int& fd = stream == Stream::Output ? output_ : error_;
    if (fd < 0)
        return Read::Closed;
    for (;;) {
        // size must be above zero: a zero-byte read returns 0, which counts as the end of the
        // stream.
        ssize_t n = ::read(fd, buffer, size);
        if (n > 0) {
            count = static_cast<std::size_t>(n);
            return Read::Data;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return Read::Nothing;
        // Any other read error also ends the stream.
        break;
    }
    // The end of the stream. The descriptor stays open until close(): another
    // thread may be polling it, and a closed number could be reused at once.
    (stream == Stream::Output ? outputEnded_ : errorEnded_).store(true);
    return Read::Closed;
}

unsigned ChildProcess::wait(const WakeEvent& wake)
{
    pollfd fds[4];
    unsigned bits[4];
    nfds_t n = 0;
    int pidIndex = -1;
    // An ended stream is left out, since its hung-up pipe would make each poll return at once.
    if (output_ >= 0 && !outputEnded_.load()) {
        fds[n] = {output_, POLLIN, 0};
        bits[n++] = outputReady;
    }
    if (error_ >= 0 && !errorEnded_.load()) {
        fds[n] = {error_, POLLIN, 0};
        bits[n++] = errorReady;
    }
    if (pidfd_ >= 0) {
        pidIndex = static_cast<int>(n);
        fds[n] = {pidfd_, POLLIN, 0};
        bits[n++] = ended;
    }
    fds[n] = {wake.fd(), POLLIN, 0};
    bits[n++] = woken;

    // Without a pidfd the timeout lets the code below look for the child's end every 50 ms.
    int r = ::poll(fds, n, pidfd_ >= 0 ? -1 : kReapPollMs);
    if (r < 0) {
        if (errno == EINTR)
            return 0;
        setLastErrorFromErrno();
        return failed;
    }
    unsigned result = 0;
    // Any event counts, also a hang-up without data: the next read then finds the end. Output
    // together with the wake event gives 1 | 8 = 9.
    for (nfds_t i = 0; i < n; ++i)
        if (fds[i].revents != 0)
            result |= bits[i];
    // The wake event was added last. If its descriptor is not open, the wait reports failed
    // instead of woken.
    if (fds[n - 1].revents & POLLNVAL) {
        setLastError(ERROR_INVALID_HANDLE);
        result = (result & ~woken) | failed;
    }
    // Reported only once the child has been reaped, so its code is known.
    result &= ~ended;
    if ((pidIndex < 0 || fds[pidIndex].revents != 0) && tryReap(false))
        result |= ended;
    return result;
}

bool ChildProcess::requestClose()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (pid_ <= 0 || reaped_)
        return false;
    return ::kill(pid_, SIGTERM) == 0;
}

bool ChildProcess::terminate(std::uint32_t code)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (pid_ <= 0 || reaped_)
        return false;
    // Noted under the same lock as the kill, so tryReap knows the code before it can see the
    // death.
    terminateRequested_ = true;
    terminateCode_ = code;
    return ::kill(pid_, SIGKILL) == 0;
}

bool ChildProcess::hasEnded() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return reaped_;
}

std::uint32_t ChildProcess::exitCode() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return exitCode_;
}

// Returns whether the child has been reaped, and stays true on later calls. With block set it
// holds the lock until the child ends, so close sends SIGKILL first.
bool ChildProcess::tryReap(bool block)
{
    // The lock keeps kill from reaching a recycled process id: a child is
    // only signalled while it has not been reaped.
    std::lock_guard<std::mutex> lock(mutex_);
    if (pid_ <= 0 || reaped_)
        return reaped_;
    for (;;) {
        // Zeroed so that si_pid reads 0 when WNOHANG finds the child still running.
        siginfo_t info{};
        int r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | (block ? 0 : WNOHANG));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            // Someone else reaped it (SIGCHLD ignored): its code is lost.
            reaped_ = true;
            exitCode_ = 0;
            return true;
        }
        if (info.si_pid != pid_)
            return false; // still running
        // si_status is the exit code here and a signal number in the other cases. A child that
        // exits by itself before the kill lands keeps its own code.
        if (info.si_code == CLD_EXITED)
            exitCode_ = static_cast<std::uint32_t>(info.si_status);
        else if (terminateRequested_ && info.si_status == SIGKILL)
            exitCode_ = terminateCode_;
        else
            exitCode_ = exitCodeForSignal(info.si_status);
        reaped_ = true;
        return true;
    }
}

void ChildProcess::closeFd(int& fd)
{
    closeQuietly(fd);
    fd = -1;
}

// Reaping comes before pid_ is cleared, or the child would remain a zombie. reaped_ and exitCode_
// are kept, so hasEnded and exitCode still answer until the next start.
void ChildProcess::close()
{
    if (pid_ > 0) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!reaped_)
                ::kill(pid_, SIGKILL);
        }
        tryReap(true);
    }
    closeFd(input_);
    closeFd(output_);
    closeFd(error_);
    closeFd(pidfd_);
    outputEnded_.store(false);
    errorEnded_.store(false);
    std::lock_guard<std::mutex> lock(mutex_);
    pid_ = -1;
}

} // namespace korr::platform
