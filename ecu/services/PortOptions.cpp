#include "ecu/commsapi/PortOptions.h"

#include <atomic>
#include <mutex>

namespace vellora {
namespace {

std::atomic<bool> gPortHotplug{true};
std::atomic<bool> gPortHighBaud{true};
std::atomic<bool> gPortHighBaudOnCom{false};
std::atomic<bool> gPortCommsThrottling{true};

std::mutex gPermittedBaudRatesLock;
std::vector<std::uint32_t>& permittedRates()
{
    static std::vector<std::uint32_t> rates;
    return rates;
}

} // namespace

bool PortOptions::hotplug()
{
    return gPortHotplug.load(std::memory_order_relaxed);
}
void PortOptions::setHotplug(bool on)
{
    gPortHotplug.store(on, std::memory_order_relaxed);
}
bool PortOptions::highBaud()
{
    return gPortHighBaud.load(std::memory_order_relaxed);
}
void PortOptions::setHighBaud(bool on)
{
    gPortHighBaud.store(on, std::memory_order_relaxed);
}
bool PortOptions::highBaudOnCom()
{
    return gPortHighBaudOnCom.load(std::memory_order_relaxed);
}
void PortOptions::setHighBaudOnCom(bool on)
{
    gPortHighBaudOnCom.store(on, std::memory_order_relaxed);
}
bool PortOptions::commsThrottling()
{
    return gPortCommsThrottling.load(std::memory_order_relaxed);
}
void PortOptions::setCommsThrottling(bool on)
{
    gPortCommsThrottling.store(on, std::memory_order_relaxed);
}
void PortOptions::setPermittedBaudRates(std::vector<std::uint32_t> rates)
{
    std::lock_guard g(gPermittedBaudRatesLock);
    permittedRates() = std::move(rates);
}
std::vector<std::uint32_t> PortOptions::permittedBaudRates()
{
    std::lock_guard g(gPermittedBaudRatesLock);
    return permittedRates();
}

} // namespace vellora
