/*
 * Connects a container to the general logger processor. Opening the setup runs the container's
 * decompression, and the logger check then takes the tick period and schedule from that same
 * container, so the setup has to be opened first where the container learns them from its bytes.
 */
#include "analysis/logger/EthernetEcuLogProcessor.h"

#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Exception.h"

#include <vector>

namespace lumo {

EthernetEcuLogProcessor::EthernetEcuLogProcessor(
    std::unique_ptr<logger::IEthernetEcuLogContainer> container)
    : container_(std::move(container))
{
    // Tests the member because the parameter has already been moved from.
    if (!container_)
        throw korr::InternalException("EthernetEcuLogProcessor: no container");
}

EthernetEcuLogProcessor::~EthernetEcuLogProcessor() = default;

void EthernetEcuLogProcessor::openSetup(const void* data, std::uint64_t size)
{
    logger::openDecompressedSetup(*container_, data, size, outputPath(), session());
}

bool EthernetEcuLogProcessor::checkLoggerType()
{
    // Without the logger item the check ends here, before any ECU info, tick period or decoder is
    // set.
    if (!requireLoggerItem())
        return false;
    writeEcuInfo();
    // Checked before the conversion to unsigned, which would turn a negative period into a huge
    // one.
    korr::RationalS64 period = logger::checkedTickPeriod(*container_);
    setTickPeriod({std::uint64_t(period.numerator), std::uint64_t(period.denominator)});
    std::vector<logger::ChannelSequenceDecoderCompact::Entry> entries;
    // The schedule's order is kept, since the decoder works by it.
    for (const logger::CompactScheduleEntry& entry : container_->scheduleEntries())
        entries.push_back({entry.rateCode, entry.recordId});
    setDecoder(std::make_unique<logger::ChannelSequenceDecoderCompact>(recordChannels(), entries));
    return true;
}

void EthernetEcuLogProcessor::classify(logger::RecordChannel& channel)
{
    channel.setLookup(stf::TID_SOURCE, false, false);
}

} // namespace lumo
