#pragma once
// The application trace log: one per process, written line by line from any
// thread. Each line reads
//   0000003 < Wed Jan 02 02:03:55 1980 - 0000135 > ~ <Info> :message
// that is the line number (seven digits at least), the local time as ctime
// writes it, the milliseconds since the process started (seven digits at
// least), the level and the message. Lines are built and handed to the policy
// under one mutex, so they never interleave; only Error lines are flushed at
// once. The process-wide logger is the one of the innermost live
// ScopedGlobalLogger (the program holds its trace log's to the end). Before
// the log is set up (and after it is closed) globalLogger() is null and
// writers skip logging. Texts are written in the ANSI code page,
// which is UTF-8 here.
#include "core/foundation/base/String.h"
#include "platform/hooks/GlobalHook.h"

#include <charconv>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <locale>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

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
// were written in this run. Lines are buffered; they reach the file when the
// buffer fills, at flush() and when the policy goes. Write errors are not
// reported. Not thread-safe on its own: the logger serialises the calls.
class FileLoggerPolicy : public LoggerPolicy
{
public:
    static constexpr std::int32_t kLimit = 0x200000;

    // Opens the path for writing, truncating an existing file. Throws
    // std::runtime_error "Failed to open log file stream".
    explicit FileLoggerPolicy(const std::string& path);
    // Creates the file, readable and writable by its owner only, refusing
    // one that exists (no other start's log is ever truncated). Null with
    // the reason in `error` (EEXIST when the name is taken) when it cannot.
    static std::unique_ptr<FileLoggerPolicy> createNew(const std::string& path,
                                                       std::error_code& error);
    ~FileLoggerPolicy() override;
    FileLoggerPolicy(const FileLoggerPolicy&) = delete;
    FileLoggerPolicy& operator=(const FileLoggerPolicy&) = delete;

    void write(const std::string& line) override;
    void flush() override;

private:
    explicit FileLoggerPolicy(int fd);
    void append(const char* data, std::size_t size);

    static constexpr std::size_t kBufferSize = 64 * 1024;
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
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
    // An Info line of a name and its message ("<Info> :" name message), both
    // in the ANSI code page; flushed only at flush level 3 or more.
    void writeInfo(const String& name, const String& message);
    void writeException(const String& message);
    void flush();
    // Flushes only when no other line is being written; false when the mutex
    // was taken. For a crash handler, whose crashed thread may hold it: with
    // the file policy it calls nothing but write(2).
    bool tryFlush();

    // A line made of parts appended one after another: narrow text as it is,
    // Strings in the ANSI code page, numbers in decimal.
    template <class... Parts>
    void writeParts(Level level, const Parts&... parts)
    {
        if (!policy_)
            return;
        std::lock_guard<std::mutex> guard(mutex_);
        // A part or the policy that threw left its line behind: never let it
        // become the start of this one.
        line_.clear();
        writeHeader();
        line_ += '<';
        line_ += levelName(static_cast<int>(level));
        line_ += "> :";
        (appendPart(parts), ...);
        finishLine(level);
    }

    std::uint32_t lineNumber() const { return lineNumber_; }

private:
    void writeHeader();
    void flushLine();
    void finishLine(Level level);
    void appendPart(const String& s) { line_ += s.toStdString(); }
    void appendPart(const wxString& s) { line_ += String(s).toStdString(); }
    void appendPart(const wchar_t* s) { line_ += String(s).toStdString(); }
    void appendPart(const char* s) { line_ += (s ? s : ""); }
    void appendPart(char* s) { appendPart(static_cast<const char*>(s)); }
    void appendPart(const std::string& s) { line_ += s; }
    void appendPart(std::string_view s) { line_ += s; }
    void appendPart(char c) { line_ += c; }
    void appendPart(bool b) { line_ += b ? '1' : '0'; }
    template <class T>
    void appendPart(const T& value)
    {
        if constexpr (std::is_integral_v<T>) {
            using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
            char digits[24];
            const auto end =
                std::to_chars(digits, digits + sizeof digits, static_cast<Wide>(value)).ptr;
            line_.append(digits, end);
        } else {
            // Floating-point and other streamable values: the stream's default
            // form, in the classic locale.
            std::ostringstream out;
            out.imbue(std::locale::classic());
            out << value;
            line_ += out.str();
        }
    }
    // Right-aligned in a field of seven, filled with '0'; wider numbers whole.
    void appendPadded(std::uint64_t value);

    std::string line_;
    std::mutex mutex_;
    std::string timeText_; // ctime text of timeSecond_
    std::time_t timeSecond_ = -1;
    std::unique_ptr<LoggerPolicy> policy_;
    std::uint32_t lineNumber_ = 0;
    std::int32_t flushLevel_ = 1;
};

// The process-wide logger while a guard holds one (not owned by the hook).
struct GlobalLoggerTag;
using GlobalLoggerHook = GlobalHook<GlobalLoggerTag, Logger*>;

// The process-wide logger, or null.
Logger* globalLogger();

// Owns a logger and makes it the process-wide one for its life (null: no
// logger for its life). The guard ends before the logger goes, so that later
// writers see the logger below it (or none) rather than a dead one; writers
// on other threads must be done with it before it ends.
class ScopedGlobalLogger
{
public:
    explicit ScopedGlobalLogger(std::unique_ptr<Logger> logger)
        : logger_(std::move(logger)), scope_(logger_.get())
    {}
    ScopedGlobalLogger(const ScopedGlobalLogger&) = delete;
    ScopedGlobalLogger& operator=(const ScopedGlobalLogger&) = delete;

private:
    std::unique_ptr<Logger> logger_;
    GlobalLoggerHook::Scope scope_;
};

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
