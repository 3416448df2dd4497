/*
 * Checks that measured text grows with its length and varies with its letters, and that a scoped
 * installer provides the default measurer until it goes out of scope.
 */
#include "app/startup/ScreenTextMeasurer.h"

#include <gtest/gtest.h>

namespace korr::gui::wx {
namespace {

TEST(ScreenTextMeasurer, MeasuresInATwelvePointFace)
{
    const ScreenTextMeasurer measurer;
    EXPECT_EQ(measurer.textWidth(""), 0);
    const int one = measurer.textWidth("W");
    EXPECT_GT(one, 4);
    EXPECT_LT(one, 40) << "a 12-point letter";
    // Compared with three letters, not four, to leave room for rounding: if one is 11, four must
    // exceed 33.
    EXPECT_GT(measurer.textWidth("WWWW"), 3 * one);
    EXPECT_GT(measurer.textWidth("WWWW"), measurer.textWidth("iiii"));
}

TEST(ScreenTextMeasurer, InstalledAsTheSetupsDefault)
{
    {
        const DefaultScreenTextMeasurer installed;
        const lumo::TextMeasurer* measurer = lumo::TextMeasurer::defaultMeasurer();
        ASSERT_EQ(measurer, &installed.measurer());
        EXPECT_EQ(measurer->textWidth("ECU"), ScreenTextMeasurer().textWidth("ECU"));
    }
    EXPECT_EQ(lumo::TextMeasurer::defaultMeasurer(), nullptr);
}

} // namespace
} // namespace korr::gui::wx
