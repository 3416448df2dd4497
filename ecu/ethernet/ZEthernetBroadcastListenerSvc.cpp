#include "ecu/ethernet/ZEthernetBroadcastListenerSvc.h"

#include <chrono>

namespace vellora {
namespace {

struct SvcRegistry
{
    std::recursive_mutex mutex;
    std::weak_ptr<ZEthernetBroadcastListenerSvc> service;
};

SvcRegistry& svcRegistry()
{
    static SvcRegistry registry;
    return registry;
}

} // namespace

ZEthernetBroadcastListenerSvc::ZEthernetBroadcastListenerSvc(const Options& options)
    : thread_(options)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    thread_.beacon.connect([this](const ZEthernetBroadcast&) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        lastBeaconTime_.store(std::chrono::duration_cast<std::chrono::milliseconds>(now).count(),
                              std::memory_order_release);
        beaconSeen_.store(true, std::memory_order_release);
    });
    thread_.firewallStatus.connect([this](const ZEthernetFirewallStatus& status) {
        std::lock_guard<std::recursive_mutex> g(lock());
        latestFirewallStatus_ = status;
    });
    thread_.errorText.connect([this](const korr::String& text) {
        std::lock_guard<std::recursive_mutex> g(lock());
        latestErrorText_ = text;
    });
    thread_.start();
}

ZEthernetBroadcastListenerSvc::~ZEthernetBroadcastListenerSvc()
{
    thread_.stop();
}

std::shared_ptr<ZEthernetBroadcastListenerSvc>
ZEthernetBroadcastListenerSvc::obtain(const Options& options)
{
    SvcRegistry& registry = svcRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    std::shared_ptr<ZEthernetBroadcastListenerSvc> service = registry.service.lock();
    if (!service) {
        service = std::make_shared<ZEthernetBroadcastListenerSvc>(options);
        registry.service = service;
    }
    return service;
}

std::shared_ptr<ZEthernetBroadcastListenerSvc> ZEthernetBroadcastListenerSvc::current()
{
    SvcRegistry& registry = svcRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    return registry.service.lock();
}

std::recursive_mutex& ZEthernetBroadcastListenerSvc::lock()
{
    return svcRegistry().mutex;
}

korr::String ZEthernetBroadcastListenerSvc::latestErrorText() const
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return latestErrorText_;
}

ZEthernetFirewallStatus ZEthernetBroadcastListenerSvc::latestFirewallStatus() const
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return latestFirewallStatus_;
}

} // namespace vellora
