/*
 * Reads a display logger's setup and sets the tick period and the channel decoder from it.
 * checkLoggerType returns false when the logger item or any needed part of the setup is missing,
 * and does so before either is set. classify builds its lookup from the tick period held at that
 * moment, so it needs that step done first.
 */
#include "analysis/logger/DisplayLoggerProcessor.h"

#include "analysis/logger/DisplayLoggerSetup.h"
#include "analysis/logger/SourceLookup.h"

namespace lumo {

DisplayLoggerProcessor::DisplayLoggerProcessor(std::uint16_t loggerType)
{
    setLoggerType(loggerType);
}

void DisplayLoggerProcessor::setLoggerInfo(const logger::LoggerInfo& info)
{
    LoggerProcessor::setLoggerInfo(info);
    logNotes().setLoggerType(korr::String(logger::kDisplayLoggerTypeText));
}

bool DisplayLoggerProcessor::checkLoggerType()
{
    if (!requireLoggerItem())
        return false;
    writeEcuInfo();
    const std::optional<logger::DisplayLoggerSetup> setup =
        logger::readDisplayLoggerSetup(loggerItem(), *this);
    if (!setup)
        return false;
    if (setup->setupFile)
        logger::addSetupFileNote(logNotes(), *setup->setupFile);
    // The casts lose nothing: the milliseconds come from an unsigned 16-bit value, so neither part
    // is negative.
    setTickPeriod(
        {std::uint64_t(setup->tickPeriod.numerator), std::uint64_t(setup->tickPeriod.denominator)});
    setDecoder(
        std::make_unique<logger::ChannelSequenceDecoderTable>(recordChannels(), setup->entries));
    return true;
}

void DisplayLoggerProcessor::classify(logger::RecordChannel& channel)
{
    logger::SourceLookup(rootItem(), loggerType(), tickPeriod(),
                         logger::SourceLookup::Classification::DisplayLogger)
        .classify(channel);
}

} // namespace lumo
