#include "ecu/services/PortOptions.h"

#include "core/runtime/settings/testsupport/MemorySettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using vellora::PortOptions;

TEST(PortOptions, TheCommsSwitchesComeFromTheirSettingsWithTheirDefaults)
{
    korr::MemorySettings settings;
    PortOptions options;
    options.hotplug = false;
    options.highBaud = false;
    options.highBaudOnCom = true;
    options.commsThrottling = false;
    options.permittedBaudRates = {9600};
    // Absent keys: the defaults.
    vellora::applyCommsSwitches(settings, options);
    EXPECT_TRUE(options.hotplug);
    EXPECT_TRUE(options.highBaud);
    EXPECT_FALSE(options.highBaudOnCom);
    EXPECT_TRUE(options.commsThrottling);
    EXPECT_EQ(options.permittedBaudRates, std::vector<std::uint32_t>{9600});

    settings.setValue(korr::String("port/hotplug"), korr::Variant(false));
    settings.setValue(korr::String("port/high_baud"), korr::Variant(false));
    settings.setValue(korr::String("port/high_baud_on_com"), korr::Variant(true));
    settings.setValue(korr::String("port/comms_throttling"), korr::Variant(false));
    vellora::applyCommsSwitches(settings, options);
    EXPECT_FALSE(options.hotplug);
    EXPECT_FALSE(options.highBaud);
    EXPECT_TRUE(options.highBaudOnCom);
    EXPECT_FALSE(options.commsThrottling);
}

TEST(PortOptions, AnEmptyListPermitsEveryRate)
{
    PortOptions options;
    EXPECT_TRUE(options.isBaudRatePermitted(4800));
    options.permittedBaudRates = {9600, 38400};
    EXPECT_TRUE(options.isBaudRatePermitted(38400));
    EXPECT_FALSE(options.isBaudRatePermitted(4800));
}
