// The process-wide hold mode: changes announced once, repeats and values
// outside the modes ignored, the labels.
#include "app/calmodel/HoldMode.h"

#include <gtest/gtest.h>
#include <vector>

namespace korr::hold_mode_test {

TEST(HoldModeTest, ChangesAreAnnouncedOnce)
{
    HoldModeHandler& handler = HoldModeHandler::instance();
    handler.setMode(HoldMode::Off);
    std::vector<HoldMode> seen;
    auto connection = handler.changed.connect([&](HoldMode mode) { seen.push_back(mode); });
    handler.setMode(2);
    handler.setMode(HoldMode::Max);
    handler.setMode(7);
    handler.setMode(-1);
    handler.setMode(HoldMode::Min);
    handler.setMode(0);
    EXPECT_EQ(seen, (std::vector<HoldMode>{HoldMode::Max, HoldMode::Min, HoldMode::Off}));
    EXPECT_EQ(handler.mode(), HoldMode::Off);
    connection.disconnect();

    EXPECT_EQ(holdModeLabel(HoldMode::Off), "Off / Normal");
    EXPECT_EQ(holdModeLabel(HoldMode::Min), "Min / Low");
    EXPECT_EQ(holdModeLabel(HoldMode::Max), "Max / High");
}

} // namespace korr::hold_mode_test
