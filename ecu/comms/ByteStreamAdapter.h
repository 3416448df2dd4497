#pragma once
// vellora::comms::ByteStreamAdapter: what the adapters of the serial-like
// device ports (serial, pot-box bus, FTDI, libusb) share. Reads are exact
// reads of the device port, writes whole writes; the device's status bits
// become EcuError words through the serial table (RX for reads, TX for
// writes). A subclass that holds no device port at the moment (the pot-box
// adapter while closed) answers Invalid port to reads and writes and does
// nothing on purge and wait. Used by the comms thread only.
#include "ecu/comms/Port.h"

namespace korr {
class PortBase;
}

namespace vellora::comms {

class ByteStreamAdapter : public Port
{
public:
    EcuError read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                  korr::PortCanRunChecker& checker) override;
    EcuError writeBlock(const std::uint8_t* data, std::size_t length,
                        std::size_t& written) override;
    void purge() override;
    // Purges; with `onlyIfPending` sleeps 10 ms and purges again only when
    // the checker allows it and bytes are waiting, without it purges again
    // at once. The milliseconds are not used.
    void wait(unsigned milliseconds, bool onlyIfPending, korr::PortCanRunChecker& checker) override;
    void setMonitor(std::shared_ptr<korr::qcap::Sink> monitor) override;
    void setMonitorChannel(std::uint16_t channel) override;

protected:
    // The device port, or null while there is none.
    virtual korr::PortBase* device() = 0;
    // Whether the pot-box table applies (its aborted bit).
    virtual bool isPotBox() const { return false; }
    EcuError mapStatus(unsigned status, EcuError direction) const;
};

} // namespace vellora::comms
