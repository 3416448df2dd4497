#include "ecu/ethernet/ZEthernetBroadcastListener.h"

#include "ecu/ethernet/ZEthernetBroadcastListenerSvc.h"
#include "platform/clock/Clock.h"

#include <algorithm>
#include <mutex>

namespace vellora {

ZEthernetBroadcastListener::ZEthernetBroadcastListener(
    const ZEthernetBroadcastListenerThread::Options& options)
    : service_(ZEthernetBroadcastListenerSvc::obtain(options))
{
    connectToThread();
}

ZEthernetBroadcastListener::~ZEthernetBroadcastListener()
{
    disconnectFromThread();
    service_.reset();
}

void ZEthernetBroadcastListener::connectToThread()
{
    std::lock_guard<std::recursive_mutex> guard(ZEthernetBroadcastListenerSvc::lock());
    disconnectFromThread();
    ZEthernetBroadcastListenerThread& thread = service_->thread();
    thread.beacon.connect(this, &ZEthernetBroadcastListener::onBeacon);
    thread.firewallStatus.connect(this, [this](const ZEthernetFirewallStatus& status) {
        firewallStatusChanged.emit(status);
    });
    thread.errorText.connect(this, [this](const korr::String& text) { errorText.emit(text); });
}

void ZEthernetBroadcastListener::disconnectFromThread()
{
    if (!service_)
        return;
    std::lock_guard<std::recursive_mutex> guard(ZEthernetBroadcastListenerSvc::lock());
    ZEthernetBroadcastListenerThread& thread = service_->thread();
    thread.beacon.disconnect(this);
    thread.firewallStatus.disconnect(this);
    thread.errorText.disconnect(this);
}

bool ZEthernetBroadcastListener::isStale(std::uint32_t now, std::uint32_t receivedAt)
{
    const std::uint32_t age = now - receivedAt;
    if (now >= receivedAt)
        return age > kExpiryMs;
    // The tick count wrapped since: an entry stamped a little ahead of `now`
    // (a huge difference) is no stale entry.
    return age > kExpiryMs && age < 0xFF000000u;
}

bool ZEthernetBroadcastListener::expireStale()
{
    const std::uint32_t now = korr::platform::timeGetTime();
    std::vector<ZEthernetBroadcast> lost;
    auto stale = [&](const ZEthernetBroadcast& entry) { return isStale(now, entry.receivedAt); };
    std::copy_if(beacons_.begin(), beacons_.end(), std::back_inserter(lost), stale);
    if (lost.empty())
        return false;
    beacons_.erase(std::remove_if(beacons_.begin(), beacons_.end(), stale), beacons_.end());
    // A slot may destroy this listener: stop emitting then.
    korr::GuardedPtr<ZEthernetBroadcastListener> self(this);
    for (const ZEthernetBroadcast& entry : lost) {
        if (!self)
            break;
        ecuLost.emit(entry);
    }
    return true;
}

void ZEthernetBroadcastListener::clear()
{
    std::vector<ZEthernetBroadcast> lost;
    lost.swap(beacons_);
    korr::GuardedPtr<ZEthernetBroadcastListener> self(this);
    for (const ZEthernetBroadcast& entry : lost) {
        if (!self)
            break;
        ecuLost.emit(entry);
    }
}

void ZEthernetBroadcastListener::onBeacon(const ZEthernetBroadcast& beacon)
{
    korr::GuardedPtr<ZEthernetBroadcastListener> self(this);
    expireStale();
    if (!self)
        return;

    auto same = std::find_if(beacons_.begin(), beacons_.end(),
                             [&](const ZEthernetBroadcast& entry) { return entry.isSame(beacon); });
    if (same != beacons_.end()) {
        same->receivedAt = beacon.receivedAt;
    } else if (beacons_.size() < kMaxEntries) {
        beacons_.push_back(beacon);
        ecuFound.emit(beacon);
        if (!self)
            return;
    }

    beaconReceived.emit(beacon);
    if (!self)
        return;

    if (beacon.serial != 0)
        rememberSerial(beacon);
}

void ZEthernetBroadcastListener::rememberSerial(const ZEthernetBroadcast& beacon)
{
    auto known = bySerial_.find(beacon.serial);
    if (known == bySerial_.end()) {
        if (bySerial_.size() >= kMaxEntries) {
            // Forget the serials of ECUs that have left the list.
            std::erase_if(bySerial_, [this](const auto& item) {
                return std::none_of(
                    beacons_.begin(), beacons_.end(),
                    [&](const ZEthernetBroadcast& entry) { return entry.serial == item.first; });
            });
            if (bySerial_.size() >= kMaxEntries)
                return;
        }
        bySerial_.emplace(beacon.serial, beacon);
        return;
    }
    if (known->second.isSame(beacon)) {
        known->second.receivedAt = beacon.receivedAt;
        return;
    }
    known->second = beacon;
    ecuChanged.emit(beacon);
}

} // namespace vellora
