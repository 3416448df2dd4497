#pragma once
// The application trace log: one per process, written line by line from any
// thread. Each line reads
//   0000003 < Wed Jan 02 02:03:55 1980 - 0000135 > ~ <Info> :message
// Before the log is set up (and after it is closed) globalLogger() is null and
// writers skip logging.
#include "core/foundation/base/String.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

namespace korr::logging {

enum class Level : int
{
    Error = 1,
    Warning = 2,
    Info = 3,
    Debug = 4
};

// "Error", "Warning", "Info", "Debug"; empty for any other value.
const char* levelName(int level);

// Where finished lines go.
class LoggerPolicy
{
public:
    virtual ~LoggerPolicy() = default;
    virtual void write(const std::string& line) = 0;
    virtual void flush() = 0;
};

// Writes lines ending in CR LF to a file, dropping every line once about 2 MB
// were written in this run.
class FileLoggerPolicy : public LoggerPolicy
{
public:
    static constexpr std::int32_t kLimit = 0x200000;

    // Throws std::runtime_error "Failed to open log file stream".
    explicit FileLoggerPolicy(const std::string& path);
    void write(const std::string& line) override;
    void flush() override;

private:
    std::ofstream stream_;
    std::int32_t written_ = 0;
};

class Logger
{
public:
    // Lines are numbered from `firstLine` (0 for the program's log).
    explicit Logger(std::unique_ptr<LoggerPolicy> policy, std::uint32_t firstLine = 0);
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void write(Level level, std::string_view text);
    void writeInfo(std::string_view text);
    void writeException(const String& message);
    void flush();
    // flush() only when the logger's mutex is free at once; false when it is
    // taken (by another thread, or by this one when it crashed while writing).
    // For the crash handler, which must never wait for a lock.
    bool tryFlush() noexcept;

    // A line made of parts appended one after another: narrow text as it is,
    // Strings in the ANSI code page, numbers in decimal.
    template <class... Parts>
    void writeParts(Level level, const Parts&... parts)
    {
        if (!policy_)
            return;
        std::lock_guard<std::mutex> guard(mutex_);
        writeHeader();
        line_ << '<' << levelName(static_cast<int>(level)) << "> :";
        (appendPart(parts), ...);
        finishLine(level);
    }

    std::uint32_t lineNumber() const { return lineNumber_; }

private:
    void writeHeader();
    void flushLine();
    // Appends the text and hands the finished line to the file policy.
    void endLine(std::string_view text);
    void finishLine(Level level);
    void appendPart(const String& s) { line_ << s.toStdString(); }
    void appendPart(const wxString& s) { line_ << String(s).toStdString(); }
    void appendPart(const wchar_t* s) { line_ << String(s).toStdString(); }
    void appendPart(const char* s) { line_ << (s ? s : ""); }
    void appendPart(const std::string& s) { line_ << s; }
    void appendPart(std::string_view s) { line_ << s; }
    template <class T>
    void appendPart(const T& value)
    {
        line_ << value;
    }

    std::ostringstream line_;
    std::mutex mutex_;
    std::unique_ptr<LoggerPolicy> policy_;
    std::uint32_t lineNumber_ = 0;
    std::int32_t flushLevel_ = 1;
};

// The process-wide logger, or null.
Logger* globalLogger();
// Replaces the process-wide logger (the previous one is destroyed); null closes it.
void setGlobalLogger(std::unique_ptr<Logger> logger);

// Shorthands that do nothing while no logger exists.
template <class... Parts>
void log(Level level, const Parts&... parts)
{
    if (Logger* l = globalLogger())
        l->writeParts(level, parts...);
}
template <class... Parts>
void logInfo(const Parts&... parts)
{
    log(Level::Info, parts...);
}
template <class... Parts>
void logError(const Parts&... parts)
{
    log(Level::Error, parts...);
}
template <class... Parts>
void logWarning(const Parts&... parts)
{
    log(Level::Warning, parts...);
}
template <class... Parts>
void logDebug(const Parts&... parts)
{
    log(Level::Debug, parts...);
}
void flushLog();

// Called in a worker thread's catch-all handler: logs a standard exception
// as "Unhandled thread exception:" followed by its text, flushes, then rethrows
// the exception being handled.
[[noreturn]] void logUnhandledThreadException();

} // namespace korr::logging
