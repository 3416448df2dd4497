#pragma once
// lumo::EthernetEcuLogProcessor: the logger processor of logs downloaded from
// an Ethernet ECU. The log's container brings the ECU's logging setup as
// compressed store bytes, the tick period of its logging clock and its
// compact schedule; the setup is decompressed into the output file, which the
// session then works on, and the channels are decoded by the compact
// schedule. Every channel's source is a TID_SOURCE of the ECU logger item,
// matched by its 16-bit id.
#include "analysis/logger/EthernetEcuLogContainer.h"
#include "analysis/logger/LoggerProcessor.h"

#include <memory>

namespace lumo {

class EthernetEcuLogProcessor : public logger::LoggerProcessor
{
public:
    explicit EthernetEcuLogProcessor(std::unique_ptr<logger::IEthernetEcuLogContainer> container);
    ~EthernetEcuLogProcessor() override;

    // The setup bytes decompressed through the container and written to the
    // output path, and the session opened on that file; "Failed to open
    // decompressed zephrin file (%0)" when it cannot be opened.
    void openSetup(const void* data, std::uint64_t size) override;
    // The logger item must exist ("Invalid logger type in setup file."); its
    // ECU info item is written from the logger info; the tick period is the
    // container's and the decoder the compact one of its schedule.
    bool checkLoggerType() override;
    void classify(logger::RecordChannel& channel) override;

    logger::IEthernetEcuLogContainer& container() { return *container_; }

private:
    std::unique_ptr<logger::IEthernetEcuLogContainer> container_;
};

} // namespace lumo
