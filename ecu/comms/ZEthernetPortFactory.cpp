#include "ecu/comms/ZEthernetPortFactory.h"

#include "core/foundation/base/FormatMessage.h"
#include "core/ports/MonitoredPort.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/PortAdapterZEthernet.h"
#include "ecu/ethernet/ZEthernetBroadcast.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"

namespace vellora {

ZEthernetPortFactory::ZEthernetPortFactory(const ZEthernetSettings& settings,
                                           double timeoutMultiplier)
    : KorrCommsFactory(settings.host, PortAdapterZEthernet::kPortKind, 0, timeoutMultiplier,
                       settings.serialNumber),
      settings_(settings)
{}

std::unique_ptr<comms::Port> ZEthernetPortFactory::createPort()
{
    return std::make_unique<PortAdapterZEthernet>(settings_);
}

namespace {

// A discovery listener and the hook that follows it, kept by the engine.
struct ZEthernetBeaconFollower
{
    ZEthernetBroadcastListener listener;
    std::unique_ptr<ZEthernetBeaconHook> hook;
};

} // namespace

std::unique_ptr<Comms> ZEthernetPortFactory::createComms(const CommsOwner& owner)
{
    auto engine = KorrCommsFactory::createComms(owner);
    auto* korrComms = dynamic_cast<comms::KorrComms*>(engine.get());
    if (korrComms && settings_.serialNumber != 0) {
        auto follower = std::make_shared<ZEthernetBeaconFollower>();
        follower->hook = beaconHook(*engine, monitor_);
        if (follower->hook) {
            follower->hook->follow(follower->listener);
            korrComms->keepWithEngine(std::move(follower));
        }
    }
    return engine;
}

void ZEthernetPortFactory::setMonitor(std::shared_ptr<korr::qcap::Sink> monitor)
{
    monitor_ = std::move(monitor);
}

std::unique_ptr<ZEthernetBeaconHook>
ZEthernetPortFactory::beaconHook(Comms& engine, std::shared_ptr<korr::qcap::Sink> monitor) const
{
    auto* korrComms = dynamic_cast<comms::KorrComms*>(&engine);
    if (!korrComms)
        return nullptr;
    return std::make_unique<ZEthernetBeaconHook>(
        settings_.serialNumber,
        [korrComms](std::uint32_t serial, const korr::String& address, std::uint16_t port) {
            korrComms->onEthernetAnnouncement(serial, address, port);
        },
        std::move(monitor));
}

korr::String dottedAddress(std::uint32_t address)
{
    return korr::formatMessage(L"%0.%1.%2.%3", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                               (address >> 8) & 0xFF, address & 0xFF);
}

ZEthernetBeaconHook::ZEthernetBeaconHook(std::uint32_t serialNumber, MoveFunction move,
                                         std::shared_ptr<korr::qcap::Sink> monitor)
    : serial_(serialNumber), move_(std::move(move)), monitor_(std::move(monitor))
{}

bool ZEthernetBeaconHook::onBeacon(const ZEthernetBeaconNote& beacon)
{
    if (serial_ == 0 || beacon.serial != serial_)
        return false;
    // Only the ECU itself may move the link: a beacon relayed or forged from
    // another address is not followed.
    if (beacon.senderAddress != dottedAddress(beacon.deviceAddress))
        return false;
    if (beacon.senderAddress == lastAddress_ && beacon.senderPort == lastPort_)
        return false;
    lastAddress_ = beacon.senderAddress;
    lastPort_ = beacon.senderPort;
    if (monitor_) {
        korr::PortMonitor monitor;
        monitor.setMonitor(monitor_);
        monitor.traceText(korr::formatMessage(L"Ethernet ECU %0 moves to %1:%2", serial_,
                                              beacon.senderAddress, unsigned(beacon.senderPort)));
    }
    if (move_)
        move_(beacon.serial, beacon.senderAddress, beacon.senderPort);
    return true;
}

void ZEthernetBeaconHook::onBroadcast(const ZEthernetBroadcast& beacon)
{
    onBeacon({beacon.serial, beacon.deviceAddress, beacon.senderAddress, beacon.senderPort});
}

void ZEthernetBeaconHook::follow(ZEthernetBroadcastListener& listener)
{
    listener.beaconReceived.connect(this, &ZEthernetBeaconHook::onBroadcast);
}

} // namespace vellora
