#include "app/startup/CrashHandler.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/Thread.h"
#include "platform/crashsignals/CrashSignals.h"
#include "platform/fileio/SignalSafeIo.h"
#include "platform/files/FileSystem.h"
#include "platform/process/ProcessId.h"
#include "platform/thread/ThreadId.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace txcore {

// Fixed when a reporter's guard begins, read by the handler: no allocation
// there.
struct CrashReportPlace
{
    char reportsFolder[korr::platform::signalsafe::kPathBufferSize] = {};
    // "TXv4 4.0.0.0": the program and its version.
    char program[128] = {};
};

namespace {

namespace safe = korr::platform::signalsafe;

// Enough for the handler's frames and backtrace's unwinding.
constexpr std::size_t kAltStackSize = 256 * 1024;

// Fixed when added, read by the handler: no allocation there.
char logFileBytes[safe::kPathBufferSize];
std::atomic<bool> logFileSet{false};
std::atomic<bool> handling{false};
// The place of a crash that finds no reporter: no folder, no program name.
const CrashReportPlace kNowhere{};

// ---- Async-signal-safe output ---------------------------------------------

void put(int fd, const char* text)
{
    safe::writeAll(fd, text, std::strlen(text));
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

// Makes this crash's folder "<stamp>-<pid>[-n]" in the reports folder and
// opens it; -1 when none can be made. The reports folder is made when missing
// and used only when it is a real folder of this user's own that no one else
// may enter; everything below it is made and opened relative to its
// descriptor, so a name swapped for a link after the check leads nowhere.
int makeReportFolder(const CrashReportPlace& place)
{
    const int reports = safe::openPrivateFolder(place.reportsFolder);
    if (reports < 0)
        return -1;
    char stamp[20];
    formatUtc(stamp, std::time(nullptr));
    char pid[24];
    formatNumber(pid, static_cast<unsigned long long>(korr::platform::currentProcessId()));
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
        folder = safe::createFolderAt(reports, name);
        if (folder >= 0 || errno != EEXIST)
            break;
    }
    safe::closeDescriptor(reports);
    return folder;
}

// A new file in the crash's folder, or the standard error without one.
int createIn(int folder, const char* name)
{
    if (folder < 0)
        return safe::duplicateStandardError();
    return safe::createFileAt(folder, name);
}

void writeStack(const CrashReportPlace& place, int folder,
                const korr::platform::FatalSignal& signal)
{
    const int fd = createIn(folder, "stack.txt");
    if (fd < 0)
        return;
    put(fd, place.program);
    put(fd, " crashed: ");
    put(fd, signal.name);
    put(fd, " (");
    putNumber(fd, static_cast<unsigned long long>(signal.number));
    put(fd, ")");
    if (signal.hasAddress) {
        put(fd, " at ");
        putHex(fd, signal.address);
    }
    put(fd, ", process ");
    putNumber(fd, korr::platform::currentProcessId());
    put(fd, ", thread ");
    putNumber(fd, korr::platform::kernelThreadId());
    put(fd, "\n");
    korr::platform::writeBacktrace(fd);
    safe::closeDescriptor(fd);
}

void copyLog(int folder)
{
    if (!logFileSet.load(std::memory_order_acquire))
        return;
    const int in = safe::openForReading(logFileBytes);
    if (in < 0)
        return;
    const int out = createIn(folder, "trace.log");
    if (out >= 0) {
        safe::copyAll(in, out);
        safe::closeDescriptor(out);
    }
    safe::closeDescriptor(in);
}

void handleCrash(const korr::platform::FatalSignal& signal)
{
    // A second thread crashing meanwhile waits for the first report, which
    // ends the process.
    if (handling.exchange(true))
        korr::platform::waitForever();
    onCrash();
    // The handlers are restored before the last reporter's place goes, so
    // there is one; without it the report goes to the standard error.
    const CrashReportPlace* reporter = CrashReporterHook::get();
    const CrashReportPlace& place = reporter ? *reporter : kNowhere;
    const int folder = reporter ? makeReportFolder(place) : -1;
    writeStack(place, folder, signal);
    if (folder >= 0) {
        copyLog(folder);
        safe::closeDescriptor(folder);
    }
    // The default action ends the process: on return for a fault (the
    // instruction runs again), through the raised signal otherwise.
    korr::platform::endWithDefaultAction(signal.number);
}

void threadEnter()
{
    installCrashHandlerInThread();
}

void threadLeave()
{
    uninstallCrashHandlerFromThread();
}

// Worker threads get their alternate stack from these while the handler is
// installed; the record lives as long as the process, so a thread that reads
// the hook as the guard ends still finds it.
const korr::ThreadCrashHooks kThreadHooks{&threadEnter, &threadLeave};

// The live reporters' guards: the first installs the signal handlers, the
// last restores them.
std::mutex reportersLock;
int liveReporters = 0;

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

struct CrashReporterScope::State
{
    CrashReportPlace place;
    std::optional<CrashReporterHook::Scope> reporter;
    std::optional<korr::ThreadCrashHooksHook::Scope> threadHooks;
};

CrashReporterScope::CrashReporterScope(const korr::String& reportsFolder)
    : state_(std::make_unique<State>())
{
    CrashReportPlace& place = state_->place;
    const korr::String folder = reportsFolder.empty()
                                    ? combinePath(korr::userDataFolder(), korr::String("crashes"))
                                    : reportsFolder;
    const std::string bytes = korr::nativeBytesOfPath(folder);
    if (bytes.empty() || !copyBytes(place.reportsFolder, sizeof place.reportsFolder, bytes))
        return;
    // Made now when it can be; a crash tries again, and without a usable
    // folder reports on the standard error.
    korr::platform::ensurePrivateFolder(bytes);
    if (!copyBytes(
            place.program, sizeof place.program,
            (korr::String(korr::appName) + korr::String(" ") + korr::String(korr::appVersion))
                .toUtf8()))
        return;
    const std::lock_guard<std::mutex> guard(reportersLock);
    if (liveReporters == 0) {
        // The unwinder allocates on its first use: never first in the handler.
        korr::platform::prepareBacktrace();
        if (!korr::platform::installFatalSignalHandler(&handleCrash))
            return;
        installCrashHandlerInThread();
    }
    ++liveReporters;
    state_->reporter.emplace(&place);
    state_->threadHooks.emplace(&kThreadHooks);
}

CrashReporterScope::~CrashReporterScope()
{
    if (!state_->reporter)
        return;
    const std::lock_guard<std::mutex> guard(reportersLock);
    state_->threadHooks.reset();
    if (--liveReporters == 0) {
        korr::platform::restoreFatalSignalHandlers();
        uninstallCrashHandlerFromThread();
    }
    state_->reporter.reset();
}

bool CrashReporterScope::installed() const noexcept
{
    return state_->reporter.has_value();
}

bool crashReporterInstalled()
{
    return CrashReporterHook::get() != nullptr;
}

void installCrashHandlerInThread()
{
    korr::platform::installAlternateSignalStack(kAltStackSize);
}

void uninstallCrashHandlerFromThread()
{
    // The stack found at installation comes back (or none).
    korr::platform::removeAlternateSignalStack();
}

void addCrashReportLogFile(const korr::String& path)
{
    logFileSet.store(false, std::memory_order_release);
    if (copyBytes(logFileBytes, sizeof logFileBytes, korr::nativeBytesOfPath(path)))
        logFileSet.store(true, std::memory_order_release);
}

int onCrash()
{
    if (korr::logging::Logger* logger = korr::logging::globalLogger())
        logger->tryFlush();
    return 1;
}

korr::String crashReportsFolder()
{
    const CrashReportPlace* place = CrashReporterHook::get();
    return place ? korr::pathFromNativeBytes(place->reportsFolder) : korr::String();
}

} // namespace txcore
