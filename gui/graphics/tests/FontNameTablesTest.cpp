#include "gui/graphics/FontNameTables.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace korr;

namespace {

int roundTrip(const EnumNameTable<int>& table, int value)
{
    std::ostringstream out;
    {
        Archive ar(out, ArchiveWrite | ArchiveText | ArchiveNoByteOrderMark);
        table.transfer(ar, value);
    }
    std::istringstream in(out.str());
    Archive ar(in, ArchiveRead | ArchiveText | ArchiveNoByteOrderMark);
    int loaded = -1;
    table.transfer(ar, loaded);
    return loaded;
}

} // namespace

TEST(FontNameTables, WeightsAndStylesByName)
{
    const auto& weights = gui::fontWeightNames();
    const auto& styles = gui::fontStyleNames();
    EXPECT_EQ(roundTrip(weights, 700), 700);
    EXPECT_EQ(roundTrip(weights, 300), 400); // no name: stored empty, read as the default
    EXPECT_EQ(roundTrip(styles, 93), 93);

    int value = 0;
    EXPECT_FALSE(weights.valueOf(L"Bold", value));
    EXPECT_EQ(value, 400);
    EXPECT_TRUE(styles.valueOf(L"italic", value));
    EXPECT_EQ(value, 93);
    EXPECT_FALSE(styles.valueOf(L"oblique", value));
    EXPECT_EQ(value, 90);
}
