#include "ecu/comms/PortAdapterSerial.h"

#include "core/ports/SerialPort.h"
#include "core/runtime/system/ComPorts.h"

namespace vellora::comms {

PortAdapterSerial::PortAdapterSerial(const korr::String& name,
                                     const korr::SerialLineSettings& settings)
    : name_(name), settings_(settings), port_(std::make_unique<korr::SerialPort>(settings))
{
    port_->setMonitorChannel(10);
}

PortAdapterSerial::~PortAdapterSerial() = default;

korr::PortBase* PortAdapterSerial::device()
{
    return port_.get();
}

EcuError PortAdapterSerial::open()
{
    const unsigned applied = port_->setSettings(settings_);
    (void)applied; // a closed port only keeps the record; the open reports
    return mapStatus(port_->open(name_), 0);
}

EcuError PortAdapterSerial::close()
{
    port_->close();
    return 0;
}

bool PortAdapterSerial::isPresent()
{
    try {
        for (const korr::ComPortEntry& entry : korr::enumerateComPorts())
            if (entry.path == name_ || entry.name == name_)
                return true;
        return false;
    } catch (const korr::Exception&) {
        // The list cannot be asked for: nothing says the port went away.
        return true;
    }
}

void PortAdapterSerial::setTimeout(unsigned milliseconds)
{
    settings_.readTimeoutConstant = milliseconds;
    if (port_->timeout() != milliseconds)
        port_->setTimeout(milliseconds);
}

void PortAdapterSerial::setBaudRate(std::uint32_t bitsPerSecond)
{
    settings_.baudRate = bitsPerSecond;
    port_->setSettings(settings_);
}

} // namespace vellora::comms
