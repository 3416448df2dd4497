#include "app/startup/TraceLog.h"

#include "app/startup/Version.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/time/DateTime.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <random>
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
        Logger* log = globalLogger();
        if (!log)
            return;
        Level mapped;
        switch (level) {
        case wxLOG_FatalError:
        case wxLOG_Error:
            mapped = Level::Error;
            break;
        case wxLOG_Warning:
            mapped = Level::Warning;
            break;
        case wxLOG_Message:
        case wxLOG_Info:
            mapped = Level::Info;
            break;
        default:
            mapped = Level::Debug;
            break;
        }
        log->writeParts(mapped, String(text));
    }
};

} // namespace

String logFolder()
{
    String folder = combinePath(programFolder(1, true), "log");
    createDirectories(folder);
    return folder;
}

String makeLogFileName()
{
    static std::mt19937 random{std::random_device{}()};
    const String folder = logFolder();
    for (;;) {
        // A bitwise AND, not a remainder: n takes one of 32 values.
        unsigned n = static_cast<unsigned>(random() & 0x7FFFFFFF) & 0x2710u;
        String name = timestampNow() + "-" + String(L"%0").arg(n) + ".log";
        String path = combinePath(folder, name);
        std::error_code ec;
        if (!std::filesystem::exists(path.toStdWString(), ec))
            return path;
    }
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
        for (const fs::directory_entry& entry : it) {
            std::error_code entryError;
            if (!entry.is_regular_file(entryError) || entry.path().extension() != ".log")
                continue;
            auto written = entry.last_write_time(entryError);
            if (entryError)
                continue;
            long days = 0;
            if (written < now)
                days = static_cast<long>(
                    std::chrono::duration_cast<std::chrono::hours>(now - written).count() / 24);
            String path(entry.path().wstring());
            if (days > 14) {
                logInfo("Delete log file: ", path);
                fs::remove(entry.path(), entryError);
            } else if (entry.file_size(entryError) > 0x400000 && !entryError) {
                logInfo("Delete large log file: ", path);
                fs::remove(entry.path(), entryError);
            }
        }
    }
    logInfo("done.");
}

void setUpTraceLog()
{
    String path = makeLogFileName();
    logPath() = path;
    auto policy = std::make_unique<FileLoggerPolicy>(path.toStdString());
    setGlobalLogger(std::make_unique<Logger>(std::move(policy)));

    logInfo(kProductName, " ", kVersionText);
    logInfo(String(wxVERSION_STRING));

    delete wxLog::SetActiveTarget(new AppWxLog);
    wxLog::EnableLogging(true);
    wxLog::SetLogLevel(wxLOG_Debug);

    DeleteOldLogFiles(logFolder());
    flushLog();
}

String traceLogPath()
{
    return logPath();
}

} // namespace korr::logging
