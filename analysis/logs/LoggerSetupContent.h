#pragma once
// What a logger setup asks of the layers above it: the content of a new
// setup of a type (default inputs, sensors and logged channels, the inputs of
// an ECU's log codes, a WB10 setup assembled from fragments), and the WB10
// setup object that setups of types 23 and 26 hold. The logger setup
// library implements both; start-up makes its content the process' default
// through a guard of LoggerSetupStu::DefaultContentHook. Main thread only.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace lumo {

class LoggerSetupStu;

// The WB10 setup a display-logger setup holds: it keeps its own file name,
// saves itself and takes the setup text.
class LoggerSetupWb10
{
public:
    virtual ~LoggerSetupWb10() = default;

    virtual korr::String fileName() const = 0;
    virtual void setFileName(const korr::String& path) = 0;
    // Saves the WB10 setup to `path`; false on failure.
    virtual bool save(const korr::String& path) = 0;
    virtual void setSetupText(const korr::String& text) = 0;
};

class LoggerSetupContent
{
public:
    virtual ~LoggerSetupContent() = default;

    // Fills a setup whose store is new and empty with the content of `type`
    // (26 arrives as 23): sets the store's type and adds inputs, sensors and
    // logged channels through the setup's operations. Errors propagate to
    // newSetup's caller.
    virtual void fill(LoggerSetupStu& setup, std::uint16_t type) = 0;
};

} // namespace lumo
