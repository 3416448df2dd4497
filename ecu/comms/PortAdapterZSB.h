#pragma once
// vellora::comms::PortAdapterZSB: the serial line of a pot box on the
// pot-box bus as an ECU port. The line is shared: open asks the process-wide
// pot-box port registry for the port of this name (opening it when nobody
// holds it yet), close lets it go. While no port is held, reads and writes
// answer "Invalid port" and purge, wait and the settings only update the
// kept record. Status words map through the serial table plus the bus's
// aborted bit. Used by the comms thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/ports/SerialLineSettings.h"
#include "ecu/comms/ByteStreamAdapter.h"

namespace korr {
class ZSBPort;
}

namespace vellora::comms {

class PortAdapterZSB : public ByteStreamAdapter
{
public:
    PortAdapterZSB(const korr::String& name, const korr::SerialLineSettings& settings);
    ~PortAdapterZSB() override;

    EcuError open() override;
    EcuError reopen() override { return open(); }
    EcuError close() override;
    void wait(unsigned milliseconds, bool onlyIfPending, korr::PortCanRunChecker& checker) override;
    void setMonitor(std::shared_ptr<korr::qcap::Sink> monitor) override;
    // A pot box with this serial number is attached.
    bool isPresent() override;
    void setTimeout(unsigned milliseconds) override;
    unsigned timeout() override { return settings_.readTimeoutConstant; }
    std::uint32_t baudRate() override { return settings_.baudRate; }
    void setBaudRate(std::uint32_t bitsPerSecond) override;
    PortTraits traits() const override { return {.typeName = "COM", .kind = PortKind::Zsb}; }

protected:
    korr::PortBase* device() override;
    bool isPotBox() const override { return true; }

private:
    korr::String name_;
    korr::SerialLineSettings settings_;
    std::shared_ptr<korr::qcap::Sink> monitor_;
    korr::RefCountedGuardedPtr<korr::ZSBPort> port_;
};

} // namespace vellora::comms
