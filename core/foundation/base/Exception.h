#pragma once
// The exception family. Constructing a korr::Exception (not copying one) writes
// "korr::Exception: " and its message to the trace log at level Error.
#include "core/foundation/base/String.h"

#include <exception>
#include <stdexcept>

namespace korr {

// The text of any exception for an error message: a korr::Exception's
// message, else what() read as UTF-8.
String messageOf(const std::exception& error);

class Exception : public std::runtime_error
{
public:
    Exception();
    explicit Exception(const String& message);
    Exception(const String& message, const String& detail);
    Exception(const Exception& other);
    Exception& operator=(const Exception& other) = default;
    ~Exception() override;

    const char* what() const noexcept override;
    virtual const String& message() const { return message_; }
    virtual const String& detail() const { return detail_; }

private:
    String message_;
    String detail_;
};

// Declares a subclass that only differs in type (and possibly its standard message).
#define KORR_DECLARE_EXCEPTION(Name, Base)                                                  \
    class Name : public Base                                                                \
    {                                                                                       \
    public:                                                                                 \
        explicit Name(const String& message) : Base(message) {}                            \
        Name(const String& message, const String& detail) : Base(message, detail) {}        \
        Name(const Name&) = default;                                                        \
    }

#define KORR_DECLARE_FIXED_EXCEPTION(Name, Base, Text)                                      \
    class Name : public Base                                                                \
    {                                                                                       \
    public:                                                                                 \
        Name() : Base(translate(Text)) {}                                                   \
        explicit Name(const String& message) : Base(message) {}                            \
        Name(const Name&) = default;                                                        \
    }

KORR_DECLARE_EXCEPTION(NonFatalException, Exception);
KORR_DECLARE_EXCEPTION(InternalException, Exception);
KORR_DECLARE_FIXED_EXCEPTION(ObjectExpiredException, Exception, "Object Expired");
KORR_DECLARE_FIXED_EXCEPTION(OperationAbortedException, Exception, "Operation Aborted");
KORR_DECLARE_EXCEPTION(ResourceNotFoundException, Exception);
KORR_DECLARE_EXCEPTION(BadStringConversion, Exception);
KORR_DECLARE_FIXED_EXCEPTION(VariantTypeException, Exception, "Invalid variant type");

// A thread locking a reader-writer mutex it already holds.
class RwMutexRecursiveLockException : public Exception
{
public:
    explicit RwMutexRecursiveLockException(std::uint32_t threadId);
    RwMutexRecursiveLockException(const RwMutexRecursiveLockException&) = default;
};

// Outside the family: no String, nothing written to the trace log.
class EBadGuardedPtr : public std::exception
{
public:
    const char* what() const noexcept override { return "EBadGuardedPtr"; }
};

class narrow_cast_error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace korr
