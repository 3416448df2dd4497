#include "app/startup/TraceLog.h"

#include "core/runtime/files/Files.h"
#include "core/runtime/time/DateTime.h"
#include "gui/widgets/Diagnostics.h"
#include "platform/files/FileSystem.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <wx/log.h>

namespace korr::logging {
namespace {

String& logPath()
{
    static String path;
    return path;
}

// The GUI library's log messages go into the trace log at the mapped level.
class AppWxLog : public wxLog
{
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        if (Logger* log = globalLogger())
            log->writeParts(traceLevelOfWxLevel(level), text);
    }
};

// The 32 numbers rand AND 0x2710 can give, in increasing order.
unsigned nthLogFileNumber(unsigned index)
{
    static constexpr unsigned kBits[] = {0x10, 0x100, 0x200, 0x400, 0x2000};
    unsigned n = 0;
    for (unsigned bit = 0; bit < 5; ++bit)
        if (index & (1u << bit))
            n |= kBits[bit];
    return n;
}

} // namespace

String logFolder()
{
    String folder = combinePath(programFolder(1, true), "log");
    // A new log folder is the user's alone, as the files in it are; one that
    // exists is kept as it is.
    platform::createFolder(std::filesystem::path(folder.toStdWString()).string(), 0700);
    createDirectories(folder);
    return folder;
}

String logFileName(const String& stamp, unsigned n)
{
    return stamp + "-" + String(L"%0").arg(n) + ".log";
}

unsigned randomLogFileNumber()
{
    // A bitwise AND, not a remainder: n takes one of 32 values.
    return static_cast<unsigned>(std::rand()) & 0x2710u;
}

std::unique_ptr<FileLoggerPolicy> openNewLogFile(const String& folder, const String& stamp,
                                                 const std::function<unsigned()>& draw,
                                                 String& path)
{
    for (int attempt = 0; attempt < kLogFileNameTries; ++attempt) {
        const unsigned n = attempt < kLogFileNameTries / 2
                               ? draw()
                               : nthLogFileNumber(static_cast<unsigned>(attempt) % 32);
        const String candidate = combinePath(folder, logFileName(stamp, n));
        std::error_code error;
        auto policy = FileLoggerPolicy::createNew(candidate.toStdString(), error);
        if (policy) {
            path = candidate;
            return policy;
        }
        if (error != std::errc::file_exists)
            break;
    }
    throw std::runtime_error("Failed to open log file stream");
}

void DeleteOldLogFiles(const String& folder)
{
    namespace fs = std::filesystem;
    logInfo("Deleting old log files...");
    std::error_code ec;
    fs::directory_iterator it(folder.toStdWString(), ec);
    if (ec) {
        logError("DeleteOldLogFiles: Failed to get file list");
    } else {
        const auto now = fs::file_time_type::clock::now();
        // Stepping on reports its errors: a listing that fails half-way ends
        // the clean-up as one that fails at once does, without throwing.
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            const fs::directory_entry& entry = *it;
            std::error_code entryError;
            // Links are never the program's logs: neither they nor what they
            // point to are judged or deleted.
            if (entry.is_symlink(entryError) || !entry.is_regular_file(entryError) ||
                entry.path().extension() != ".log")
                continue;
            const auto written = entry.last_write_time(entryError);
            if (entryError)
                continue;
            long days = 0;
            if (written < now)
                days = static_cast<long>(
                    std::chrono::duration_cast<std::chrono::hours>(now - written).count() / 24);
            const String path(entry.path().wstring());
            if (days > 14) {
                logInfo("Delete log file: ", path);
                fs::remove(entry.path(), entryError);
            } else if (entry.file_size(entryError) > 0x400000 && !entryError) {
                logInfo("Delete large log file: ", path);
                fs::remove(entry.path(), entryError);
            }
        }
        if (ec)
            logError("DeleteOldLogFiles: Failed to get file list");
    }
    logInfo("done.");
}

Level traceLevelOfWxLevel(unsigned long wxLevel)
{
    switch (wxLevel) {
    case wxLOG_FatalError:
    case wxLOG_Error:
        return Level::Error;
    case wxLOG_Warning:
        return Level::Warning;
    case wxLOG_Message:
    case wxLOG_Info:
        return Level::Info;
    default:
        return Level::Debug;
    }
}

std::unique_ptr<ScopedGlobalLogger> setUpTraceLog()
{
    String path;
    auto policy = openNewLogFile(logFolder(), timestampNow(), randomLogFileNumber, path);
    logPath() = path;
    auto log = std::make_unique<ScopedGlobalLogger>(std::make_unique<Logger>(std::move(policy)));

    gui::wx::setProductInfo(appName, appVersion);
    gui::wx::logEnvironment();

    if (wxLog* previous = wxLog::SetActiveTarget(new AppWxLog)) {
        previous->Flush();
        delete previous;
    }
    wxLog::EnableLogging(true);
    // The library's trace and progress messages are not passed on.
    wxLog::SetLogLevel(wxLOG_Debug);

    DeleteOldLogFiles(logFolder());
    gui::wx::registerDllNotifications();
    gui::wx::logLoadedModules();
    return log;
}

void removeWxLogTarget()
{
    delete wxLog::SetActiveTarget(nullptr);
}

String traceLogPath()
{
    return logPath();
}

} // namespace korr::logging
