#include "ecu/comms/PortAdapterFtdi.h"

#include "core/ports/FtdiPort.h"

namespace vellora::comms {

PortAdapterFtdi::PortAdapterFtdi(const korr::String& name, const korr::SerialLineSettings& settings)
    : name_(name), settings_(settings), port_(std::make_unique<korr::FtdiPort>())
{
    port_->setMonitorChannel(10);
}

PortAdapterFtdi::~PortAdapterFtdi() = default;

korr::PortBase* PortAdapterFtdi::device()
{
    return port_.get();
}

EcuError PortAdapterFtdi::open()
{
    const std::vector<korr::FtdiDeviceEntry> list = korr::FtdiPort::deviceList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].description == name_)
            return mapStatus(port_->open(std::uint32_t(i), settings_), 0);
    return ecuerror::kInvalidPort;
}

EcuError PortAdapterFtdi::reopen()
{
    const EcuError result = open();
    if (result == 0) {
        reopenCountdown_ = 2;
        return result;
    }
    if (reopenCountdown_ == 0) {
        korr::FtdiPort::rescan();
        reopenCountdown_ = 20;
    }
    --reopenCountdown_;
    return result;
}

EcuError PortAdapterFtdi::close()
{
    port_->close();
    return 0;
}

EcuError PortAdapterFtdi::writeBlock(const std::uint8_t* data, std::size_t length,
                                     std::size_t& written)
{
    if (port_->hasPendingError())
        port_->purge();
    return ByteStreamAdapter::writeBlock(data, length, written);
}

bool PortAdapterFtdi::isPresent()
{
    if (port_->isPresent())
        return true;
    korr::FtdiPort::rescan();
    return port_->isPresent();
}

void PortAdapterFtdi::setTimeout(unsigned milliseconds)
{
    settings_.readTimeoutConstant = milliseconds;
    if (port_->timeout() != milliseconds)
        port_->setTimeout(milliseconds);
}

void PortAdapterFtdi::setBaudRate(std::uint32_t bitsPerSecond)
{
    settings_.baudRate = bitsPerSecond;
    port_->setSettings(settings_);
}

} // namespace vellora::comms
