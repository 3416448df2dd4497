/*
 * Keeps four process-wide port switches as atomics, so threads can read and set them without a
 * lock. Relaxed order protects each value by itself: seeing a new value does not mean that other
 * data written before it is visible too.
 */
#include "ecu/comms/PortOptions.h"

#include <atomic>

namespace vellora {
namespace {

// These start values hold until a setter runs, and are in place before any dynamic initialization.
std::atomic<bool> gPortHotplug{true};
std::atomic<bool> gPortHighBaud{true};
std::atomic<bool> gPortHighBaudOnCom{false};
std::atomic<bool> gPortCommsThrottling{true};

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

} // namespace vellora
