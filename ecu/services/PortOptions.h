#pragma once
// vellora::PortOptions: the comms switches of the user settings
// ("port/hotplug", "port/high_baud", "port/high_baud_on_com",
// "port/comms_throttling") and the list of permitted baud rates, as plain
// values. They are an entry of the ECU services (EcuServices::portOptions):
// start-up fills them (applyCommsSwitches), the comms API hands them to
// every engine it makes, and the native engine's thread and baud search read
// them. Each member starts at the value a program without settings uses.
#include <atomic>
#include <cstdint>
#include <vector>

namespace korr {
class ISettings;
}

namespace vellora {

struct PortOptions
{
    static constexpr const char* kHotplugSetting = "port/hotplug";
    static constexpr const char* kHighBaudSetting = "port/high_baud";
    static constexpr const char* kHighBaudOnComSetting = "port/high_baud_on_com";
    static constexpr const char* kCommsThrottlingSetting = "port/comms_throttling";

    // Follow device arrival and removal.
    bool hotplug = true;
    bool highBaud = true;
    bool highBaudOnCom = false;
    // Pace the comms thread while the main thread falls behind.
    bool commsThrottling = true;
    // The permitted baud rates (empty: every rate is permitted).
    std::vector<std::uint32_t> permittedBaudRates;

    // True when the list is empty or holds the rate.
    bool isBaudRatePermitted(std::uint32_t rate) const;
};

// Reads the four comms switches from the settings store, each with the
// default above when the key is absent or holds no Boolean. The permitted baud rates are not a
// setting and stay as they are.
void applyCommsSwitches(const korr::ISettings& settings, PortOptions& options);

// The process-wide copy of the four comms switches, as 32-bit flags (1 or 0)
// that the comms engines read from their own threads. The user settings store
// writes each with an atomic exchange after every read of the settings.
struct ProcessCommsOptions
{
    std::atomic<std::uint32_t> hotplug{1};
    std::atomic<std::uint32_t> highBaud{1};
    std::atomic<std::uint32_t> highBaudOnCom{0};
    std::atomic<std::uint32_t> commsThrottling{1};
};
ProcessCommsOptions& processCommsOptions();
// Exchanges the four flags with the switches of `options`.
void storeProcessCommsOptions(const PortOptions& options);

} // namespace vellora
