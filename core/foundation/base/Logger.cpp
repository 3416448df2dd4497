#include "core/foundation/base/Logger.h"

#include "platform/clock/Clock.h"
#include "platform/fileio/SignalSafeIo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <stdexcept>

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

namespace {

// Writes the whole buffer (write(2) only, for the crash handler's flush);
// errors end the write silently.
void writeAll(int fd, const char* data, std::size_t size)
{
    platform::signalsafe::writeAll(fd, data, size);
}

} // namespace

FileLoggerPolicy::FileLoggerPolicy(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {}

FileLoggerPolicy::FileLoggerPolicy(const std::string& path)
    : fd_(platform::signalsafe::openTruncated(path.c_str())), buffer_(new char[kBufferSize])
{
    if (fd_ < 0)
        throw std::runtime_error("Failed to open log file stream");
}

std::unique_ptr<FileLoggerPolicy> FileLoggerPolicy::createNew(const std::string& path,
                                                              std::error_code& error)
{
    // The traces name the user's files, ports and units: the file is theirs alone.
    const int fd = platform::signalsafe::createFile(path.c_str());
    if (fd < 0) {
        error = std::error_code(errno, std::generic_category());
        return nullptr;
    }
    error.clear();
    return std::unique_ptr<FileLoggerPolicy>(new FileLoggerPolicy(fd));
}

FileLoggerPolicy::~FileLoggerPolicy()
{
    if (fd_ >= 0) {
        flush();
        platform::signalsafe::closeDescriptor(fd_);
    }
}

void FileLoggerPolicy::append(const char* data, std::size_t size)
{
    if (used_ + size > kBufferSize) {
        writeAll(fd_, buffer_.get(), used_);
        used_ = 0;
        if (size > kBufferSize) {
            writeAll(fd_, data, size);
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, data, size);
    used_ += size;
}

void FileLoggerPolicy::write(const std::string& line)
{
    // The limit is tested before the write, so the last line that starts below
    // it is still written whole.
    if (written_ >= kLimit)
        return;
    // A longer line is counted as one of the limit's length: it ends the file
    // either way, and the count cannot overflow.
    const std::size_t counted = std::min(line.size(), static_cast<std::size_t>(kLimit)) + 2;
    written_ += static_cast<std::int32_t>(counted);
    append(line.data(), line.size());
    append("\r\n", 2);
}

void FileLoggerPolicy::flush()
{
    if (used_ > 0) {
        writeAll(fd_, buffer_.get(), used_);
        used_ = 0;
    }
}

Logger::Logger(std::unique_ptr<LoggerPolicy> policy, std::uint32_t firstLine)
    : policy_(std::move(policy)), lineNumber_(firstLine)
{
    line_.reserve(256);
}

void Logger::appendPadded(std::uint64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::size_t length = static_cast<std::size_t>(end - digits);
    if (length < 7)
        line_.append(7 - length, '0');
    line_.append(digits, length);
}

void Logger::writeHeader()
{
    appendPadded(lineNumber_);
    ++lineNumber_;
    line_ += " < ";
    // ctime's text changes once a second: it is made again only then.
    const std::time_t now = std::time(nullptr);
    if (now != timeSecond_) {
        timeText_ = platform::ctimeText(now);
        timeSecond_ = now;
    }
    line_ += timeText_;
    line_ += " - ";
    const long clock = platform::processClockMs();
    appendPadded(static_cast<std::uint64_t>(clock < 0 ? 0 : clock));
    line_ += " > ~ ";
}

void Logger::flushLine()
{
    policy_->write(line_);
    line_.clear();
}

void Logger::finishLine(Level level)
{
    flushLine();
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

void Logger::writeInfo(const String& name, const String& message)
{
    writeParts(Level::Info, name, message);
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

bool Logger::tryFlush()
{
    std::unique_lock<std::mutex> guard(mutex_, std::try_to_lock);
    if (!guard.owns_lock())
        return false;
    if (policy_)
        policy_->flush();
    return true;
}

Logger* globalLogger()
{
    return GlobalLoggerHook::get();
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
