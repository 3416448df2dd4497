#pragma once
// vellora::comms::PortAdapterLibUsb: a libusb bulk device (korr::LibUsbPort,
// owned) as an ECU port, found by its name in the device list ("Invalid
// port" when none has it). The first open after program start rescans the
// buses once (process-wide). The wire has no baud rate; the read time-out is
// the device port's. It is a USB device and carries batches. Used by the
// comms thread only.
#include "ecu/comms/ByteStreamAdapter.h"

namespace korr {
class LibUsbPort;
}

namespace vellora::comms {

class PortAdapterLibUsb : public ByteStreamAdapter
{
public:
    explicit PortAdapterLibUsb(const korr::String& deviceName);
    ~PortAdapterLibUsb() override;

    EcuError open() override;
    EcuError reopen() override { return open(); }
    EcuError close() override;
    bool isPresent() override;
    void setTimeout(unsigned milliseconds) override;
    unsigned timeout() override;
    std::uint32_t baudRate() override { return 0; }
    void setBaudRate(std::uint32_t) override {}
    PortTraits traits() const override
    {
        return {.typeName = "LIBUSB", .kind = PortKind::Usb, .usbDevice = true, .batching = true};
    }

protected:
    korr::PortBase* device() override;

private:
    korr::String name_;
    std::unique_ptr<korr::LibUsbPort> port_;
};

} // namespace vellora::comms
