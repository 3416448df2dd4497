#include "core/foundation/base/Exception.h"

#include "core/foundation/base/Logger.h"

namespace korr {
namespace {

void logConstruction(const String& message)
{
    if (logging::Logger* log = logging::globalLogger())
        log->writeException(message);
}

} // namespace

Exception::Exception() : Exception(String(L"korr::Exception")) {}

Exception::Exception(const String& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
    logConstruction(message_);
}

Exception::Exception(const String& message, const String& detail)
    : std::runtime_error(message.toStdString()), message_(message), detail_(detail)
{
    logConstruction(message_);
}

// Copies (made when an exception is thrown by value) do not log again.
Exception::Exception(const Exception& other)
    : std::runtime_error(other), message_(other.message_), detail_(other.detail_)
{}

Exception::~Exception() = default;

String messageOf(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->message();
    return String::fromUtf8(error.what());
}

const char* Exception::what() const noexcept
{
    const char* text = std::runtime_error::what();
    return text ? text : "Unknown exception";
}

RwMutexRecursiveLockException::RwMutexRecursiveLockException(std::uint32_t threadId)
    : Exception(String(translate("Recursive lock of RwMutex in thread 0x%0")).argHex8(threadId))
{}

} // namespace korr
