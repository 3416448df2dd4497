#pragma once
// Thrown by reads of a log file while the log is being changed (reloaded,
// closed or replaced); whoever computes from the log ends that computation.
#include "core/foundation/base/Exception.h"

namespace lumo {

class LogFileAccessException : public korr::Exception
{
public:
    explicit LogFileAccessException(const korr::String& message) : korr::Exception(message) {}
    LogFileAccessException(const LogFileAccessException&) = default;
};

} // namespace lumo
