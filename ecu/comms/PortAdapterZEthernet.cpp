#include "ecu/comms/PortAdapterZEthernet.h"

#include "ecu/commsapi/Operation.h"
#include "ecu/commsapi/PortFileStreams.h"
#include "ecu/ethernet/ZEthernetAsync.h"
#include "ecu/ethernet/ZEthernetPort.h"
#include "ecu/ethernet/ZEthernetStreams.h"

namespace vellora {

PortAdapterZEthernet::PortAdapterZEthernet(const ZEthernetSettings& settings)
    : settings_(settings), port_(std::make_shared<ZEthernetPort>(settings.host, settings.port))
{
    port_->setMonitorChannel(zethernet::kMonitorChannel);
    port_->setTimeoutAdjust(settings.timeoutAdjust);
}

PortAdapterZEthernet::~PortAdapterZEthernet()
{
    if (port_)
        port_->close();
    port_.reset();
}

EcuError PortAdapterZEthernet::open()
{
    return port_->open();
}

EcuError PortAdapterZEthernet::close()
{
    port_->close();
    return 0;
}

EcuError PortAdapterZEthernet::read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                                    korr::PortCanRunChecker&)
{
    return port_->read(buffer, count, got);
}

EcuError PortAdapterZEthernet::writeBlock(const std::uint8_t* data, std::size_t length,
                                          std::size_t& written)
{
    written = 0;
    const EcuError result = port_->writeData(data, length);
    if (result == 0)
        written = length;
    return result;
}

void PortAdapterZEthernet::purge()
{
    port_->purge();
}

void PortAdapterZEthernet::wait(unsigned, bool, korr::PortCanRunChecker&)
{
    port_->purge();
}

void PortAdapterZEthernet::setMonitor(std::shared_ptr<korr::qcap::Sink> monitor)
{
    monitor_ = monitor;
    port_->setMonitor(std::move(monitor));
}

bool PortAdapterZEthernet::isPresent()
{
    return port_->isConnected();
}

void PortAdapterZEthernet::setTimeout(unsigned milliseconds)
{
    if (milliseconds > zethernet::kDefaultReadTimeoutMs)
        port_->setReadTimeout(milliseconds);
}

unsigned PortAdapterZEthernet::timeout()
{
    return port_->readTimeout();
}

void PortAdapterZEthernet::setExpectedReplyLength(std::size_t bytes)
{
    port_->setDataTag(std::uint16_t(bytes));
}

bool PortAdapterZEthernet::canOpenInputStream(int streamType)
{
    return streamType >= 1 && streamType <= 14;
}

std::shared_ptr<comms::PortCustomFileIStream> PortAdapterZEthernet::openInputStream(int streamType)
{
    if (!canOpenInputStream(streamType))
        return nullptr;
    return openZEthernetInputStream(port_, streamType);
}

bool PortAdapterZEthernet::canOpenOutputStream(int streamType)
{
    switch (streamType) {
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

std::shared_ptr<comms::PortCustomFileOStream>
PortAdapterZEthernet::openOutputStream(int streamType)
{
    if (!canOpenOutputStream(streamType))
        return nullptr;
    return openZEthernetOutputStream(port_, streamType);
}

EcuError PortAdapterZEthernet::executeDeviceCommand(Operation& operation,
                                                    korr::PortCanRunChecker&)
{
    const auto& data = operation.command.data;
    switch (operation.command.code) {
    case commscode::kPortCommand: {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4 && i < data.size(); ++i)
            value |= std::uint32_t(data[i]) << (8 * i);
        return port_->specialValue(value);
    }
    case commscode::kPortCommand2: {
        if (data.size() < GpsBeaconStartLine::kBytes)
            return zethernet::kUnexpectedReply;
        return port_->gpsBeaconStartLine(GpsBeaconStartLine::fromBytes(data.data()));
    }
    default:
        return ecuerror::kNoCommandExecuted;
    }
}

bool PortAdapterZEthernet::endpoint(korr::String& address, std::uint16_t& port)
{
    std::lock_guard lock(addressLock_);
    address = settings_.host;
    port = settings_.port;
    return true;
}

EcuError PortAdapterZEthernet::setEndpoint(const korr::String& address, std::uint16_t port)
{
    bool changed = false;
    {
        std::lock_guard lock(addressLock_);
        if (address != settings_.host || port != settings_.port) {
            settings_.host = address;
            settings_.port = port;
            changed = true;
        }
    }
    if (changed && port_) {
        port_->setHost(address, port);
        port_->setStartSequence(port_->sequence() + zethernet::kResyncStep);
        port_->close();
        return port_->open();
    }
    if (changed) {
        port_ = std::make_shared<ZEthernetPort>(address, port);
        port_->setMonitorChannel(zethernet::kMonitorChannel);
        port_->setTimeoutAdjust(settings_.timeoutAdjust);
        port_->setMonitor(monitor_);
    }
    return port_->open();
}

void PortAdapterZEthernet::setMonitorChannel(std::uint16_t channel)
{
    port_->setMonitorChannel(channel);
}

} // namespace vellora
