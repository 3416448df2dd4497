#pragma once
// lumo::DisplayLoggerProcessor: the logger processor of display loggers. The
// logger's schedule is the record table of screen 0 of its setup
// (DisplayLoggerSetup.h), decoded by the table decoder at the table's tick
// period; the record channels are classified by record type, and the log
// notes name the logger type "Display Logger".
#include "analysis/logger/LoggerProcessor.h"

namespace lumo {

class DisplayLoggerProcessor : public logger::LoggerProcessor
{
public:
    // The logger type of the display loggers' setups (the WB10's).
    static constexpr std::uint16_t kDefaultLoggerType = 23;

    explicit DisplayLoggerProcessor(std::uint16_t loggerType = kDefaultLoggerType);

    // As every processor's, then the notes' logger type becomes "Display
    // Logger".
    void setLoggerInfo(const logger::LoggerInfo& info) override;
    // The logger item, its ECU info item written from the logger info,
    // screen 0 and its record table (readDisplayLoggerSetup, which posts why
    // a setup fails); the notes name the setup file when screen 0 does; tick
    // period and table decoder from the record table.
    bool checkLoggerType() override;
    // By record type (SourceLookup::Classification::DisplayLogger).
    void classify(logger::RecordChannel& channel) override;
};

} // namespace lumo
