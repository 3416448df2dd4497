#include "ecu/comms/PortAdapterHID.h"

#include "core/ports/HidPort.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/comms/PortStatusMap.h"

namespace vellora::comms {

EcuError mapHidStatus(unsigned status, EcuError direction)
{
    // The serial table with the aborted bit passed through is the HID table.
    return mapSerialStatus(status, direction, true);
}

PortAdapterHID::PortAdapterHID(const korr::String& path)
    : givenPath_(path), path_(path), port_(new korr::HidPort)
{
    port_->setMonitorChannel(10);
}

PortAdapterHID::~PortAdapterHID()
{
    port_->close();
    port_->setMonitor(nullptr);
}

korr::String PortAdapterHID::searchDevice()
{
    korr::HidDeviceEnumerator devices(kSearchVendorId, -1);
    while (devices.next()) {
        const korr::String candidate(devices.devicePath());
        korr::RefCountedGuardedPtr<korr::HidPort> probe(new korr::HidPort);
        if (probe->open(candidate) != korr::ErrorNone)
            continue;
        const bool marked = probe->productString().Find(kSearchMarker) != wxNOT_FOUND;
        probe->close();
        if (marked)
            return candidate;
    }
    return {};
}

EcuError PortAdapterHID::open()
{
    port_->close();
    korr::String path = givenPath_;
    if (path.empty()) {
        path = searchDevice();
        if (path.empty())
            return ecuerror::kInvalidPort;
    }
    path_ = path;
    return mapHidStatus(port_->open(path), 0);
}

EcuError PortAdapterHID::close()
{
    port_->close();
    return 0;
}

EcuError PortAdapterHID::read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                              korr::PortCanRunChecker& checker)
{
    got = 0;
    return mapHidStatus(port_->read(buffer, count, got, checker), ecuerror::kRx);
}

EcuError PortAdapterHID::readAppend(std::vector<std::uint8_t>& bytes, std::size_t count,
                                    korr::PortCanRunChecker& checker)
{
    const std::size_t before = bytes.size();
    bytes.resize(before + count);
    std::size_t got = 0;
    const unsigned status = port_->read(bytes.data() + before, count, got, checker);
    bytes.resize(before + std::min(got, count));
    return mapHidStatus(status, ecuerror::kRx);
}

EcuError PortAdapterHID::write(const std::vector<std::uint8_t>& bytes)
{
    std::size_t written = 0;
    return writeBlock(bytes.data(), bytes.size(), written);
}

EcuError PortAdapterHID::writeBlock(const std::uint8_t* data, std::size_t length,
                                    std::size_t& written)
{
    written = 0;
    return mapHidStatus(port_->write(data, length, written), ecuerror::kTx);
}

void PortAdapterHID::purge()
{
    port_->purge();
}

void PortAdapterHID::wait(unsigned milliseconds, bool onlyIfPending,
                          korr::PortCanRunChecker& checker)
{
    port_->purge();
    if (onlyIfPending) {
        port_->waitIfPending(milliseconds, checker);
    } else {
        korr::PortCanRunCheckerAlways always;
        port_->wait(10, milliseconds, always);
    }
}

void PortAdapterHID::setMonitor(std::shared_ptr<korr::qcap::Sink> monitor)
{
    monitor_ = monitor;
    port_->setMonitor(std::move(monitor));
}

bool PortAdapterHID::isPresent()
{
    return port_->isPresent();
}

void PortAdapterHID::setTimeout(unsigned milliseconds)
{
    port_->setTimeout(milliseconds);
}

unsigned PortAdapterHID::timeout()
{
    return port_->timeout();
}

void PortAdapterHID::setMonitorChannel(std::uint16_t channel)
{
    port_->setMonitorChannel(channel);
}

HidPortFactory::HidPortFactory(const korr::String& path, double timeoutMultiplier,
                               std::uint32_t baudRate)
    : KorrCommsFactory(path, PortKind::Hid, baudRate, timeoutMultiplier), path_(path)
{}

std::shared_ptr<HidPortFactory> HidPortFactory::fromSettings(const korr::ISettings& settings,
                                                             double timeoutMultiplier)
{
    const korr::String path =
        settings.value(korr::String(L"port/hidusb/path"), korr::Variant(korr::String())).toString();
    return std::make_shared<HidPortFactory>(path, timeoutMultiplier);
}

std::unique_ptr<Port> HidPortFactory::createPort()
{
    return std::make_unique<PortAdapterHID>(path_);
}

} // namespace vellora::comms
