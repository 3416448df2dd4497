#pragma once
// vellora::comms::PortAdapterSerial: a COM port (korr::SerialPort, owned) as
// an ECU port. It keeps the port name and the serial line record (baud rate,
// line format, time-outs) that the factory handed it; the read time-out
// lives in the record's read constant. Status words map through the serial
// table ("Port in use" 4, "Invalid port" 2, "Port settings error" 3 when
// opening). Used by the comms thread only.
#include "core/ports/SerialLineSettings.h"
#include "ecu/comms/ByteStreamAdapter.h"

namespace korr {
class SerialPort;
}

namespace vellora::comms {

class PortAdapterSerial : public ByteStreamAdapter
{
public:
    PortAdapterSerial(const korr::String& name, const korr::SerialLineSettings& settings);
    ~PortAdapterSerial() override;

    EcuError open() override;
    EcuError reopen() override { return open(); }
    EcuError close() override;
    // The name is among the system's serial ports.
    bool isPresent() override;
    void setTimeout(unsigned milliseconds) override;
    unsigned timeout() override { return settings_.readTimeoutConstant; }
    std::uint32_t baudRate() override { return settings_.baudRate; }
    void setBaudRate(std::uint32_t bitsPerSecond) override;
    PortTraits traits() const override { return {.typeName = "COM", .kind = PortKind::Com}; }

    const korr::String& name() const { return name_; }
    const korr::SerialLineSettings& settings() const { return settings_; }

protected:
    korr::PortBase* device() override;

private:
    korr::String name_;
    korr::SerialLineSettings settings_;
    std::unique_ptr<korr::SerialPort> port_;
};

} // namespace vellora::comms
