#include "ecu/calibration/Calibration.h"

#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"

#include <gtest/gtest.h>

using namespace vellora;

namespace {

TEST(CalibrationSignalsTest, WritesAnnounceTheirRanges)
{
    Vdf definition;
    Region* region = definition.createRegion();
    region->setName("CAL");
    region->setPresent(true);
    region->setRange(0x4000, 0x100);
    definition.finishLoading();
    Calibration calibration(definition);
    ASSERT_EQ(calibration.regionBlockSize(0), 0x100u);

    std::vector<std::vector<ChangeDetail>> seen;
    calibration.changed.connect(
        [&](const std::vector<ChangeDetail>& changes) { seen.push_back(changes); });
    const std::uint8_t bytes[2] = {1, 2};
    ASSERT_TRUE(calibration.writeBytes({0x4010, 2, 0}, bytes, 0, 0));
    // A refused write announces nothing.
    EXPECT_FALSE(calibration.writeBytes({0xFFFFFFFF, 2, 0}, bytes, 0, 0));
    ASSERT_TRUE(calibration.writeRegionBlock(0, bytes, 2));
    // Memory outside the regions is announced as well.
    ASSERT_TRUE(calibration.writeBytes({0x9000, 2, 0}, bytes, 0, 0));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<ChangeDetail>{{0x4010, 2, 0}}));
    EXPECT_EQ(seen[1], (std::vector<ChangeDetail>{{0x4000, 2, 0}}));
    EXPECT_EQ(seen[2], (std::vector<ChangeDetail>{{0x9000, 2, 0}}));
}

TEST(CalibrationSignalsTest, ANewExtensionAnnouncesTheDefinitionChange)
{
    Vdf definition;
    Calibration calibration(definition);
    int changes = 0;
    calibration.constantsChanged.connect([&] { ++changes; });
    calibration.rebuildExtension();
    EXPECT_EQ(changes, 1);
    EXPECT_NE(calibration.ecuDefExtension(), nullptr);
}

} // namespace
