#pragma once
// Where log files are found by name: the log file model answers for the
// logs it holds, and the contexts of the views forward to their model.
//
// Threads: the main thread.
#include "core/foundation/base/String.h"

#include <cstddef>

namespace lumo {

class LogFile;

class LogFileSource
{
public:
    virtual ~LogFileSource() = default;

    // The log file that `name` denotes, or null.
    virtual LogFile* findLogFile(const korr::String& name) = 0;
    // `name` relative to the source's base folder when it lies inside it,
    // else unchanged.
    virtual void relativeName(korr::String& out, const korr::String& name) = 0;
    virtual std::size_t logFileCount() const = 0;
    // Null out of range.
    virtual LogFile* logFileAt(std::size_t index) const = 0;
};

} // namespace lumo
