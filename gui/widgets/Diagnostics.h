#pragma once
// Start-up diagnostics in the trace log: the product and system, the
// processor's SSE features, and the modules loaded into the process, so that
// a log sent in by a user tells on which system and with which libraries the
// program ran. Every function does nothing while no trace log is open, and
// failures are written to the log, never raised.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korr::platform {
struct OsVersion;
}

namespace korr::gui::wx {

// The product name and version the first line names (process-wide; the
// application sets them before it opens its log).
void setProductInfo(const String& name, const String& version);

// Product, system and processor lines; the system's facts are read once
// per process (platform/osversion), no program is run.
void logEnvironment();
// Writes "<text>: 0x<code in upper-case hex>, <system message>" as an error
// for the calling thread's last error (errno, read first) and returns it.
int logWinApiError(const String& text);
// The system loader offers no notification of later loads and unloads on
// Linux: nothing is registered and nothing is written.
void registerDllNotifications();
// "Listing currently loaded modules..." and a line per module (at most
// kMaxListedModules), then the log is flushed.
void logLoadedModules();

inline constexpr std::size_t kMaxListedModules = 1024;

// "Module: <path>, version: <version>" for the first kMaxListedModules paths;
// the first path is the program itself, whose version is `programVersion`
// (or "unknown" when empty).
std::vector<String> moduleLines(const std::vector<std::string>& paths,
                                const String& programVersion);
// The version a shared object's file name carries after ".so."
// ("libz.so.1.2.13" gives "1.2.13.0"; four numbers are kept as they are);
// "unknown" without at least three numbers there.
String moduleVersionFromPath(const std::string& path);
// The two system lines: "<kernel> <major>.<minor>.<micro>" ("Linux 6.1.0") and
// the description, "<kernel> <release> <machine>" followed by ", " and the
// distribution's name when it is known ("Linux 6.1.0-18-amd64 x86_64,
// Debian GNU/Linux 12 (bookworm)").
std::vector<String> systemLines(const platform::OsVersion& system);
// "SSE Supported: Yes" and the SSE2 line from the processor (x86 only;
// elsewhere both say "No").
std::vector<String> processorLines();

} // namespace korr::gui::wx
