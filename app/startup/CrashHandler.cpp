#include "app/startup/CrashHandler.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/Thread.h"
#include "platform/files/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace korr::startup {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
// Enough for the handler's frames and backtrace's unwinding.
constexpr std::size_t kAltStackSize = 256 * 1024;

// Fixed at installation, read by the handler: no allocation there.
char reportsFolderBytes[PATH_MAX];
char logFileBytes[PATH_MAX];
// "TXv4 4.0.0.0": the program and its version.
char programBytes[128];
std::atomic<bool> logFileSet{false};
struct sigaction previousActions[kSignalCount];
std::atomic<bool> installed{false};
std::atomic<bool> handling{false};

std::size_t altStackGuardSize()
{
    static const std::size_t page = [] {
        const long size = ::sysconf(_SC_PAGESIZE);
        return size > 0 ? std::size_t(size) : std::size_t(4096);
    }();
    return page;
}

// The calling thread's alternate stack (its guard page first) and the one it
// replaced.
thread_local void* altStack = nullptr;
thread_local stack_t previousAltStack{};

// ---- Async-signal-safe output ---------------------------------------------

void put(int fd, const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        left -= std::size_t(n);
    }
}

// Decimal, at least `width` digits.
void formatNumber(char* out, unsigned long long value, int width = 1)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 23);
    while (n < width && n < 23)
        digits[n++] = '0';
    int i = 0;
    while (n > 0)
        out[i++] = digits[--n];
    out[i] = '\0';
}

void putNumber(int fd, unsigned long long value)
{
    char text[24];
    formatNumber(text, value);
    put(fd, text);
}

void putHex(int fd, std::uintptr_t value)
{
    char text[2 + 2 * sizeof value + 1] = "0x";
    for (int i = 0; i < int(2 * sizeof value); ++i)
        text[2 + i] = "0123456789abcdef"[(value >> (4 * (2 * sizeof value - 1 - i))) & 0xF];
    text[sizeof text - 1] = '\0';
    put(fd, text);
}

// Appends to a bounded buffer; stops at its end.
struct Text
{
    char* at;
    char* end;
    void add(const char* s)
    {
        while (*s && at + 1 < end)
            *at++ = *s++;
        *at = '\0';
    }
};

const char* signalName(int sig)
{
    switch (sig) {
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

// "yyyyMMddThhmmss" of a UTC time, without the C library's time functions.
void formatUtc(char* out, std::time_t t)
{
    long long days = t / 86400;
    long long secs = t % 86400;
    if (secs < 0)
        secs += 86400, --days;
    // Days since 1970-01-01 to a civil date (proleptic Gregorian).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char part[24];
    Text text{out, out + 16};
    *out = '\0';
    formatNumber(part, static_cast<unsigned long long>(year), 4);
    text.add(part);
    formatNumber(part, static_cast<unsigned long long>(month), 2);
    text.add(part);
    formatNumber(part, static_cast<unsigned long long>(day), 2);
    text.add(part);
    text.add("T");
    formatNumber(part, static_cast<unsigned long long>(secs / 3600), 2);
    text.add(part);
    formatNumber(part, static_cast<unsigned long long>(secs / 60 % 60), 2);
    text.add(part);
    formatNumber(part, static_cast<unsigned long long>(secs % 60), 2);
    text.add(part);
}

// The reports folder, made when missing, opened when it is a real folder of
// this user's own that no one else may enter; -1 otherwise. Everything below
// it is made and opened relative to this descriptor, so a name swapped for a
// link after the check leads nowhere.
int openReportsFolder()
{
    if (::mkdir(reportsFolderBytes, 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::open(reportsFolderBytes, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st
    {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 0077) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Makes this crash's folder "<stamp>-<pid>[-n]" and opens it; -1 when none
// can be made.
int makeReportFolder()
{
    const int reports = openReportsFolder();
    if (reports < 0)
        return -1;
    char stamp[20];
    formatUtc(stamp, std::time(nullptr));
    char pid[24];
    formatNumber(pid, static_cast<unsigned long long>(::getpid()));
    int folder = -1;
    for (unsigned n = 0; n < 100; ++n) {
        char name[80];
        Text text{name, name + sizeof name};
        *name = '\0';
        text.add(stamp);
        text.add("-");
        text.add(pid);
        if (n > 0) {
            char count[24];
            formatNumber(count, n);
            text.add("-");
            text.add(count);
        }
        if (::mkdirat(reports, name, 0700) == 0) {
            folder = ::openat(reports, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            break;
        }
        if (errno != EEXIST)
            break;
    }
    ::close(reports);
    return folder;
}

// A new file in the crash's folder, or the standard error without one.
int createIn(int folder, const char* name)
{
    if (folder < 0)
        return ::dup(STDERR_FILENO);
    return ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void writeStack(int folder, int sig, const siginfo_t* info)
{
    const int fd = createIn(folder, "stack.txt");
    if (fd < 0)
        return;
    put(fd, programBytes);
    put(fd, " crashed: ");
    put(fd, signalName(sig));
    put(fd, " (");
    putNumber(fd, static_cast<unsigned long long>(sig));
    put(fd, ")");
    if (info && sig != SIGABRT) {
        put(fd, " at ");
        putHex(fd, reinterpret_cast<std::uintptr_t>(info->si_addr));
    }
    put(fd, ", process ");
    putNumber(fd, static_cast<unsigned long long>(::getpid()));
    put(fd, ", thread ");
    putNumber(fd, static_cast<unsigned long long>(::syscall(SYS_gettid)));
    put(fd, "\n");
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

void copyLog(int folder)
{
    if (!logFileSet.load(std::memory_order_acquire))
        return;
    const int in = ::open(logFileBytes, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    const int out = createIn(folder, "trace.log");
    if (out >= 0) {
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            ssize_t done = 0;
            while (done < n) {
                const ssize_t w = ::write(out, buffer + done, std::size_t(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    break;
                done += w;
            }
            if (done < n)
                break;
        }
        ::close(out);
    }
    ::close(in);
}

void handleCrash(int sig, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    // A second thread crashing meanwhile waits for the first report, which
    // ends the process.
    if (handling.exchange(true)) {
        for (;;)
            ::pause();
    }
    onCrash();
    const int folder = makeReportFolder();
    writeStack(folder, sig, info);
    if (folder >= 0) {
        copyLog(folder);
        ::close(folder);
    }
    // The default action ends the process: on return for a fault (the
    // instruction runs again), through the raised signal otherwise.
    struct sigaction fallback
    {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(sig, &fallback, nullptr);
    ::raise(sig);
    errno = savedErrno;
}

void threadEnter()
{
    installCrashHandlerInThread();
}

void threadLeave()
{
    uninstallCrashHandlerFromThread();
}

bool copyBytes(char* out, std::size_t size, const std::string& text)
{
    if (text.size() + 1 > size)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

bool crashReporterVersionAccepted(const CrashReporterVersion& version)
{
    return (static_cast<unsigned long long>(version.major) * 10 + version.minor) * 100 +
               version.revision ==
           1403;
}

CrashReporterVersion crashReporterVersion()
{
    return {1, 4, 0, 3};
}

bool checkCrashReporterVersion()
{
    return crashReporterVersionAccepted(crashReporterVersion());
}

bool installCrashReporter(const String& reportsFolder)
{
    if (installed.load())
        return true;
    const String folder =
        reportsFolder.empty() ? combinePath(userDataFolder(), String("crashes")) : reportsFolder;
    const std::string bytes = nativeBytesOfPath(folder);
    if (bytes.empty() || !copyBytes(reportsFolderBytes, sizeof reportsFolderBytes, bytes))
        return false;
    // Made now when it can be; a crash tries again, and without a usable
    // folder reports on the standard error.
    platform::ensurePrivateFolder(bytes);
    if (!copyBytes(programBytes, sizeof programBytes,
                   (String(appName) + String(" ") + String(appVersion)).toUtf8()))
        return false;
    // backtrace loads the unwinder on its first call, which allocates: never
    // first in the handler.
    void* frame[1];
    ::backtrace(frame, 1);

    struct sigaction action
    {};
    action.sa_sigaction = handleCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // While one report is made, a fault of another kind in the same thread
    // ends the process at once.
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaddset(&action.sa_mask, sig);
    for (int i = 0; i < kSignalCount; ++i) {
        if (::sigaction(kSignals[i], &action, &previousActions[i]) != 0) {
            for (int j = 0; j < i; ++j)
                ::sigaction(kSignals[j], &previousActions[j], nullptr);
            return false;
        }
    }
    installCrashHandlerInThread();
    setThreadCrashHooks({&threadEnter, &threadLeave});
    installed.store(true);
    return true;
}

void uninstallCrashReporter()
{
    if (!installed.exchange(false))
        return;
    setThreadCrashHooks({});
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &previousActions[i], nullptr);
    uninstallCrashHandlerFromThread();
}

bool crashReporterInstalled()
{
    return installed.load();
}

void installCrashHandlerInThread()
{
    if (altStack)
        return;
    // A guard page below the stack: a handler that runs past its end faults
    // (and the process ends) instead of writing over whatever lies beneath.
    const std::size_t page = altStackGuardSize();
    void* memory = ::mmap(nullptr, page + kAltStackSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    if (::mprotect(memory, page, PROT_NONE) != 0) {
        ::munmap(memory, page + kAltStackSize);
        return;
    }
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(memory) + page;
    stack.ss_size = kAltStackSize;
    stack.ss_flags = 0;
    if (::sigaltstack(&stack, &previousAltStack) != 0) {
        ::munmap(memory, page + kAltStackSize);
        return;
    }
    altStack = memory;
}

void uninstallCrashHandlerFromThread()
{
    if (!altStack)
        return;
    // The stack found at installation comes back (or none).
    if ((previousAltStack.ss_flags & SS_DISABLE) || !previousAltStack.ss_sp) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    } else {
        ::sigaltstack(&previousAltStack, nullptr);
    }
    ::munmap(altStack, altStackGuardSize() + kAltStackSize);
    altStack = nullptr;
}

void addCrashReportLogFile(const String& path)
{
    logFileSet.store(false, std::memory_order_release);
    if (copyBytes(logFileBytes, sizeof logFileBytes, nativeBytesOfPath(path)))
        logFileSet.store(true, std::memory_order_release);
}

int onCrash()
{
    if (logging::Logger* logger = logging::globalLogger())
        logger->tryFlush();
    return 1;
}

String crashReportsFolder()
{
    return installed.load() ? pathFromNativeBytes(reportsFolderBytes) : String();
}

} // namespace korr::startup
