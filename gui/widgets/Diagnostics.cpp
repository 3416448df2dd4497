/*
 * Gathers facts about the program, system, processor and loaded libraries and writes them to the
 * global log. Functions that build text are kept apart from those that log it, and the logging
 * ones return early while there is no global logger. The product name and version are shared state
 * behind a mutex, and have to be set before logEnvironment() for its first line to show them.
 */
#include "gui/widgets/Diagnostics.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/system/ModuleVersionInfo.h"
#include "gui/widgets/App.h"
#include "platform/dynlib/DynamicLibrary.h"
#include "platform/osversion/OsVersion.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace korr::gui::wx {

namespace {

// Guards the two strings below, which are written and read as a pair.
std::mutex gProductLock;
String gProductName;
String gProductVersion;

bool logOpen()
{
    return logging::globalLogger() != nullptr;
}

} // namespace

void setProductInfo(const String& name, const String& version)
{
    std::lock_guard guard(gProductLock);
    gProductName = name;
    gProductVersion = version;
}

std::vector<String> systemLines(const platform::OsVersion& system)
{
    // The toolkit's platform information would run uname and lsb_release
    // several times over (a fifth of a second of every start); the same
    // facts come from one system call and one small file.
    String description =
        String::fromUtf8(system.kernelName + " " + system.release + " " + system.machine);
    if (!system.distribution.empty())
        description += String(", ") + String::fromUtf8(system.distribution);
    return {String::fromUtf8(system.kernelName) + " " +
                String("%0.%1.%2").arg(system.major).arg(system.minor).arg(system.micro),
            description};
}

std::vector<String> processorLines()
{
    bool sse = false;
    bool sse2 = false;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Feature leaf 1 reports SSE in bit 25 of edx and SSE2 in bit 26. If the processor lacks the
    // leaf, the call returns 0 and both answers stay "No".
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        sse = (edx >> 25) & 1;
        sse2 = (edx >> 26) & 1;
    }
#endif
    return {String("SSE Supported: ") + (sse ? "Yes" : "No"),
            String("SSE2 Supported: ") + (sse2 ? "Yes" : "No")};
}

void logEnvironment()
{
    if (!logOpen())
        return;
    String name, version;
    {
        // The strings are copied out so that the lock is not held while the log is written.
        std::lock_guard guard(gProductLock);
        name = gProductName;
        version = gProductVersion;
    }
    // The build's own word size: this program is not always a 32-bit one.
    const char* bits = sizeof(void*) == 8 ? " (64 Bit)" : " (32 Bit)";
    logging::logInfo(name + " Version: " + version + bits);
    for (const String& line : systemLines(platform::osVersion()))
        logging::logInfo(line);
    for (const String& line : processorLines())
        logging::logInfo(line);
}

int logWinApiError(const String& text)
{
    // Taken before anything else, since the logging and string calls below may overwrite errno.
    // Only the digits are upper-cased, so code 13 appears as 0xD.
    const int code = errno;
    if (logOpen())
        logging::logError(text + ": 0x" + String(String("%0").arg(unsigned(code), 0, 16)).Upper() +
                          ", " + String(std::strerror(code)));
    return code;
}

void registerDllNotifications() {}

// Reads dot-separated numbers up to the end of the file name and rejects the whole name at the
// first thing that does not fit. "libm.so.6" has too few numbers, and "liba.so.1.2.3.4.5" fails at
// the dot after the fourth.
String moduleVersionFromPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t so = file.find(".so.");
    if (so == std::string::npos)
        return "unknown";
    std::vector<unsigned long> numbers;
    std::size_t at = so + 4;
    while (at < file.size()) {
        std::size_t end = at;
        while (end < file.size() && file[end] >= '0' && file[end] <= '9')
            ++end;
        // An empty part, as in "1..2", is refused. Nine digits at most keep the value within a
        // 32-bit unsigned long.
        if (end == at || end - at > 9)
            return "unknown";
        numbers.push_back(std::strtoul(file.substr(at, end - at).c_str(), nullptr, 10));
        if (end == file.size())
            break;
        if (file[end] != '.' || numbers.size() == 4)
            return "unknown";
        at = end + 1;
        // A trailing dot promises a number that is not there.
        if (at == file.size())
            return "unknown";
    }
    if (numbers.size() < 3)
        return "unknown";
    // Three or four numbers are left here, so this can only add a final zero.
    numbers.resize(4, 0);
    return String("%0.%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]);
}

std::vector<String> moduleLines(const std::vector<std::string>& paths, const String& programVersion)
{
    std::vector<String> lines;
    // The cap also bounds the indexes that logLoadedModules() uses, as there is never more than
    // one line per path.
    const std::size_t count = std::min(paths.size(), kMaxListedModules);
    for (std::size_t i = 0; i < count; ++i) {
        const String version = i == 0
                                   ? (programVersion.empty() ? String("unknown") : programVersion)
                                   : moduleVersionFromPath(paths[i]);
        lines.push_back(String("Module: ") + String(paths[i]) + ", version: " + version);
    }
    return lines;
}

void logLoadedModules()
{
    if (!logOpen())
        return;
    logging::logInfo("Listing currently loaded modules...");
    // The loader lists the link names ("libz.so.1"); the version is in the
    // name of the file they lead to.
    std::vector<std::string> paths = platform::loadedModulePaths();
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        char resolved[PATH_MAX];
        // One entry is added per path, even when resolving fails, so files[i] and paths[i] stay
        // the same module.
        files.push_back(::realpath(path.c_str(), resolved) ? std::string(resolved) : path);
    }
    const std::vector<String> lines = moduleLines(paths, ModuleVersionInfo().fileVersionText());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The program's own line keeps the version passed in. For a library whose resolved name
        // gives no version, the line built from its link name stands.
        if (i == 0 || moduleVersionFromPath(files[i]) == "unknown") {
            logging::logInfo(lines[i]);
            continue;
        }
        // The path logged is the loader's, while the version comes from the resolved file:
        // "libz.so.1" leading to "libz.so.1.2.13" is listed under the first name with 1.2.13.0.
        logging::logInfo(String("Module: ") + String(paths[i]) +
                         ", version: " + moduleVersionFromPath(files[i]));
    }
    logging::flushLog();
}

} // namespace korr::gui::wx
