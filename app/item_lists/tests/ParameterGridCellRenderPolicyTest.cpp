// The parameter list's cell rules: the alarm test, the text on the alarm's
// red, the bar range and the faded colours.
#include "app/item_lists/ParameterGridCellRenderPolicy.h"

#include <gtest/gtest.h>

namespace parametercelltest {

using korr::RgbaColour;
using vellora::Var;
namespace cells = txcore::parametercells;

korr::ParamEntry alarmed(bool lowOn, double low, bool highOn, double high)
{
    korr::ParamEntry entry;
    entry.alarmRange = {lowOn, Var::ofDouble(low), highOn, Var::ofDouble(high)};
    return entry;
}

TEST(ParameterCells, AlarmState)
{
    struct Case
    {
        bool lowOn;
        bool highOn;
        double value;
        int state;
    };
    for (const Case& c : {Case{true, true, -1, 1}, Case{true, true, 11, 2}, Case{true, true, 5, 0},
                          Case{false, true, -1, 0}, Case{true, false, 11, 0},
                          Case{true, true, 0, 0}, Case{true, true, 10, 0}})
        EXPECT_EQ(cells::alarmState(alarmed(c.lowOn, 0, c.highOn, 10), c.value), c.state)
            << c.value << " " << c.lowOn << c.highOn;
}

TEST(ParameterCells, TextReadsOnItsBackground)
{
    EXPECT_EQ(cells::textOn({255, 0, 0, 255}), (RgbaColour{255, 255, 255, 255}));
    EXPECT_EQ(cells::textOn({255, 255, 0, 255}), (RgbaColour{0, 0, 0, 255}));
    EXPECT_EQ(cells::textOn({0, 0, 0, 255}), (RgbaColour{255, 255, 255, 255}));
}

TEST(ParameterCells, BarRangeTakesTheEnabledViewEnds)
{
    korr::ParamEntry entry;
    entry.viewRange = {true, Var::ofDouble(-5), false, Var::ofDouble(99)};
    const txcore::ParameterBarRange range = cells::barRange(entry, 0, 255);
    EXPECT_DOUBLE_EQ(range.lower, -5);
    EXPECT_DOUBLE_EQ(range.upper, 255);
}

TEST(ParameterCells, Colours)
{
    const txcore::ParameterCellColours base{{0, 0, 0, 255}, {200, 200, 200, 255}};
    const korr::ParamEntry entry = alarmed(false, 0, true, 10);
    // Off line the value columns fade half way.
    EXPECT_EQ(cells::cellColours(&entry, 1, false, false, 50, base).text,
              (RgbaColour{100, 100, 100, 255}));
    EXPECT_EQ(cells::cellColours(&entry, 1, false, true, 50, base).text, base.text);
    // Child rows fade 30 %.
    EXPECT_EQ(cells::cellColours(&entry, 1, true, true, 50, base).text,
              (RgbaColour{60, 60, 60, 255}));
    // Other columns go red outside the alarm range.
    const txcore::ParameterCellColours alarm = cells::cellColours(&entry, 0, false, true, 50, base);
    EXPECT_EQ(alarm.background, cells::kAlarmBackground);
    EXPECT_EQ(alarm.text, (RgbaColour{255, 255, 255, 255}));
    EXPECT_EQ(cells::cellColours(&entry, 0, false, true, 5, base).background, base.background);
}

} // namespace parametercelltest
