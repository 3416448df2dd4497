#pragma once
// The content of new logger setups as the logger setup library builds it:
// the default content of the logger models (LoggerSetupDefaults.h), the ECU
// logger setups of type 32 and the WB10 setups of type 23, each through a
// builder that its part of the library installs. A guard of
// LoggerSetupStu::DefaultContentHook holding loggerSetupContent() makes this
// the content of every LoggerSetupStu of the process. A type
// whose builder is missing gets its type set and nothing more. Main thread
// only; the builders' errors propagate.
#include "analysis/logs/LoggerSetupContent.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace lumo {

class LoggerSetupContentBuilder : public LoggerSetupContent
{
public:
    using Builder = std::function<void(LoggerSetupStu& setup)>;

    void fill(LoggerSetupStu& setup, std::uint16_t type) override;

    // Type 32: the setup's ECU calibration and its definition's log codes.
    void setEcuLoggerBuilder(Builder builder) { ecuLogger_ = std::move(builder); }
    // Type 23: the WB10 setup object.
    void setWb10Builder(Builder builder) { wb10_ = std::move(builder); }

private:
    Builder ecuLogger_;
    Builder wb10_;
};

// The process' builder, made on first use (start-up installs it as every
// setup's default content for the program's life).
std::shared_ptr<LoggerSetupContentBuilder> loggerSetupContent();

} // namespace lumo
