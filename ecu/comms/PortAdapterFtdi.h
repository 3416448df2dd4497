#pragma once
// vellora::comms::PortAdapterFtdi: an FTDI USB-serial cable (korr::FtdiPort,
// owned) as an ECU port, found by its description in the driver's device
// list ("Invalid port" when no device has it). Reopening after failures has
// the driver rescan its list now and then: on the 3rd consecutive failure
// and on every 20th after it (the 23rd, the 43rd, ...); one success starts
// the count again. Status words map through the serial table. Used by the
// comms thread only.
#include "core/ports/SerialLineSettings.h"
#include "ecu/comms/ByteStreamAdapter.h"

namespace korr {
class FtdiPort;
}

namespace vellora::comms {

class PortAdapterFtdi : public ByteStreamAdapter
{
public:
    PortAdapterFtdi(const korr::String& name, const korr::SerialLineSettings& settings);
    ~PortAdapterFtdi() override;

    EcuError open() override;
    EcuError reopen() override;
    EcuError close() override;
    // Purges first when the line reports a pending error condition.
    EcuError writeBlock(const std::uint8_t* data, std::size_t length,
                        std::size_t& written) override;
    // Asks the device; when absent, rescans once and asks again.
    bool isPresent() override;
    void setTimeout(unsigned milliseconds) override;
    unsigned timeout() override { return settings_.readTimeoutConstant; }
    std::uint32_t baudRate() override { return settings_.baudRate; }
    void setBaudRate(std::uint32_t bitsPerSecond) override;
    PortTraits traits() const override { return {.typeName = "FTDI", .kind = PortKind::Ftdi}; }

protected:
    korr::PortBase* device() override;

private:
    korr::String name_;
    korr::SerialLineSettings settings_;
    std::unique_ptr<korr::FtdiPort> port_;
    int reopenCountdown_ = 2;
};

} // namespace vellora::comms
