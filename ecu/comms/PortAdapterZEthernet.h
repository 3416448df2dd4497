#pragma once
// vellora::PortAdapterZEthernet: an Ethernet ECU as a port of the comms
// engine. Comms data travels in 0xFF datagrams tagged with the expected
// reply length; the ECU's files move through the port's own streams; two
// special requests (kinds 26 and 38) go over the command channel. It reports
// "Ethernet", kind 7, frames of at most 576 bytes.
//
// Used by the comms engine's thread; only the address copy is guarded (the
// main thread may read it).
#include "ecu/comms/Port.h"
#include "ecu/ethernet/ZEthernetSettings.h"

#include <memory>
#include <mutex>

namespace vellora {

class ZEthernetPort;

class PortAdapterZEthernet : public comms::Port
{
public:
    static constexpr PortKind kPortKind = PortKind::Ethernet;
    static constexpr std::uint32_t kMaxFrameSize = 576;

    explicit PortAdapterZEthernet(const ZEthernetSettings& settings);
    ~PortAdapterZEthernet() override;

    EcuError open() override;
    EcuError reopen() override { return open(); }
    EcuError close() override;
    EcuError read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                  korr::PortCanRunChecker& checker) override;
    EcuError writeBlock(const std::uint8_t* data, std::size_t length,
                        std::size_t& written) override;
    void purge() override;
    // Purges only: it never sleeps.
    void wait(unsigned milliseconds, bool onlyIfPending, korr::PortCanRunChecker& checker) override;
    void setMonitor(std::shared_ptr<korr::qcap::Sink> monitor) override;
    bool isPresent() override;
    // Values of 100 ms and less are ignored.
    void setTimeout(unsigned milliseconds) override;
    unsigned timeout() override;
    std::uint32_t baudRate() override { return 0; }
    void setBaudRate(std::uint32_t) override {}
    comms::PortTraits traits() const override
    {
        return {.typeName = "Ethernet",
                .kind = kPortKind,
                .batching = true,
                .maxFrameSize = kMaxFrameSize};
    }

    // The data tag of the comms-data datagrams.
    void setExpectedReplyLength(std::size_t bytes) override;
    // Kinds 1 to 14.
    bool canOpenInputStream(int streamType) override;
    std::shared_ptr<comms::PortCustomFileIStream> openInputStream(int streamType) override;
    // Kinds 2, 5, 6, 7, 8 and 10.
    bool canOpenOutputStream(int streamType) override;
    std::shared_ptr<comms::PortCustomFileOStream> openOutputStream(int streamType) override;
    // Kind 26 (a 32-bit value, little-endian in the data) and kind 38 (a
    // GpsBeaconStartLine); any other kind answers 1.
    EcuError executeDeviceCommand(Operation& operation, korr::PortCanRunChecker& checker) override;
    bool endpoint(korr::String& address, std::uint16_t& port) override;
    // Moves to a new address: the connection reopens with its sequence
    // number + 1000.
    EcuError setEndpoint(const korr::String& address, std::uint16_t port) override;
    void setMonitorChannel(std::uint16_t channel) override;

    const ZEthernetSettings& settings() const { return settings_; }
    std::shared_ptr<ZEthernetPort> port() const { return port_; }

private:
    ZEthernetSettings settings_;
    std::shared_ptr<ZEthernetPort> port_;
    mutable std::mutex addressLock_;
    std::shared_ptr<korr::qcap::Sink> monitor_;
};

} // namespace vellora
