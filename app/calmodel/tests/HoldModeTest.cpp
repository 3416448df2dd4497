// The process-wide hold mode: changes announced once, repeats and values
// outside the modes ignored, the labels.
#include "app/calmodel/HoldMode.h"

#include <gtest/gtest.h>
#include <string>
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

// Holding starts afresh: a change to Min or Max resets the extremes before it
// is announced, a repeat or a change to Off does not.
TEST(HoldModeTest, AChangeToMinOrMaxResetsTheExtremesFirst)
{
    HoldModeHandler& handler = HoldModeHandler::instance();
    handler.setMode(HoldMode::Off);
    std::vector<std::string> journal;
    auto reset = handler.extremesReset.connect([&] { journal.push_back("reset"); });
    auto connection = handler.changed.connect(
        [&](HoldMode mode) { journal.push_back("mode " + std::to_string(int(mode))); });
    auto lists = handler.extremesReset.connect([&] { journal.push_back("lists"); });
    handler.setMode(HoldMode::Min);
    handler.setMode(HoldMode::Min);
    handler.setMode(HoldMode::Max);
    handler.setMode(HoldMode::Off);
    handler.resetExtremes();
    EXPECT_EQ(journal, (std::vector<std::string>{"reset", "lists", "mode 1", "reset", "lists",
                                                 "mode 2", "mode 0", "reset", "lists"}));
    connection.disconnect();
    reset.disconnect();
    lists.disconnect();
}

} // namespace korr::hold_mode_test
