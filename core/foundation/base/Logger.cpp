#include "core/foundation/base/Logger.h"

#include "platform/clock/Clock.h"

#include <atomic>
#include <ctime>
#include <exception>
#include <iomanip>
#include <locale>

namespace korr::logging {

const char* levelName(int level)
{
    switch (level) {
    case 1:
        return "Error";
    case 2:
        return "Warning";
    case 3:
        return "Info";
    case 4:
        return "Debug";
    default:
        return "";
    }
}

FileLoggerPolicy::FileLoggerPolicy(const std::string& path)
    : stream_(path, std::ios::out | std::ios::binary | std::ios::trunc)
{
    if (!stream_.good())
        throw std::runtime_error("Failed to open log file stream");
}

void FileLoggerPolicy::write(const std::string& line)
{
    // The limit is tested before the write, so the last line that starts below
    // it is still written whole.
    if (written_ >= kLimit)
        return;
    written_ += static_cast<std::int32_t>(line.size()) + 2;
    stream_.write(line.data(), static_cast<std::streamsize>(line.size()));
    stream_.write("\r\n", 2);
}

void FileLoggerPolicy::flush()
{
    stream_.flush();
}

Logger::Logger(std::unique_ptr<LoggerPolicy> policy, std::uint32_t firstLine)
    : policy_(std::move(policy)), lineNumber_(firstLine)
{
    line_.imbue(std::locale::classic());
}

void Logger::writeHeader()
{
    line_ << std::setw(7) << std::setfill('0') << lineNumber_;
    ++lineNumber_;
    line_ << " < " << platform::ctimeText(std::time(nullptr)) << " - ";
    line_ << std::setw(7) << std::setfill('0') << platform::processClockMs();
    line_ << " > ~ ";
}

void Logger::flushLine()
{
    policy_->write(line_.str());
    line_.str(std::string());
}

void Logger::endLine(std::string_view text)
{
    line_ << text;
    flushLine();
}

void Logger::finishLine(Level level)
{
    endLine(std::string_view());
    if (static_cast<int>(level) <= flushLevel_)
        policy_->flush();
}

void Logger::write(Level level, std::string_view text)
{
    writeParts(level, text);
}

void Logger::writeInfo(std::string_view text)
{
    writeParts(Level::Info, text);
}

void Logger::writeException(const String& message)
{
    writeParts(Level::Error, "korr::Exception: ", message);
}

void Logger::flush()
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (policy_)
        policy_->flush();
}

bool Logger::tryFlush() noexcept
{
    std::unique_lock<std::mutex> guard(mutex_, std::try_to_lock);
    if (!guard.owns_lock())
        return false;
    if (policy_)
        policy_->flush();
    return true;
}

namespace {

std::atomic<Logger*> currentLogger{nullptr};

// Owns the logger; clears the pointer before the logger goes at process exit,
// so late writers see no logger rather than a dead one.
struct LoggerHolder
{
    std::unique_ptr<Logger> logger;
    ~LoggerHolder() { currentLogger.store(nullptr, std::memory_order_release); }
};

LoggerHolder& holder()
{
    static LoggerHolder h;
    return h;
}

} // namespace

Logger* globalLogger()
{
    return currentLogger.load(std::memory_order_acquire);
}

void setGlobalLogger(std::unique_ptr<Logger> logger)
{
    LoggerHolder& h = holder();
    currentLogger.store(logger.get(), std::memory_order_release);
    h.logger = std::move(logger);
}

void flushLog()
{
    if (Logger* l = globalLogger())
        l->flush();
}

void logUnhandledThreadException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        if (Logger* log = globalLogger()) {
            log->writeParts(Level::Error, "Unhandled thread exception:", e.what());
            log->flush();
        }
        throw;
    }
}

} // namespace korr::logging
