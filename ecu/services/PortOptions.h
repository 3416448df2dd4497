#pragma once
// vellora::PortOptions: the process-wide port option flags that the settings
// subsystem refreshes from the user settings ("port/hotplug",
// "port/high_baud", "port/high_baud_on_com", "port/comms_throttling"), and
// the list of permitted baud rates that the comms API sets and the native
// engine's baud search reads. Until they are set, each holds its default. Any
// thread: each flag is one atomic; the list is replaced as a whole under its
// lock.
#include <cstdint>
#include <vector>

namespace vellora {

class PortOptions
{
public:
    // Follow device arrival and removal (default on).
    static bool hotplug();
    static void setHotplug(bool on);
    static bool highBaud(); // default on
    static void setHighBaud(bool on);
    static bool highBaudOnCom(); // default off
    static void setHighBaudOnCom(bool on);
    // Pace the comms thread while the main thread falls behind (default on).
    static bool commsThrottling();
    static void setCommsThrottling(bool on);
    // The permitted baud rates (default empty: every rate is permitted).
    static void setPermittedBaudRates(std::vector<std::uint32_t> rates);
    static std::vector<std::uint32_t> permittedBaudRates();
};

} // namespace vellora
