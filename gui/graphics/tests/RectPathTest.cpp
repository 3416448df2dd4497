/*
 * Steps a rectangle path through its commands: a move to the first corner, four lines that lead
 * back to it, the end of the polygon, then stop until rewind() starts it over. Also pins the
 * default log axis range.
 */
#include "gui/graphics/RectPath.h"
#include "gui/graphics/LogAxisRange.h"

#include <gtest/gtest.h>

using korr::gui::wx::RectPath;

TEST(RectPath, FivePointsThenTheEndOfThePolygonThenStop)
{
    RectPath path{0, 0, 10, 5};
    path.rewind();
    const struct
    {
        double x, y;
        unsigned command;
    } expected[] = {{0, 0, 1}, {10, 0, 2}, {10, 5, 2}, {0, 5, 2}, {0, 0, 2}};
    for (const auto& e : expected) {
        // Neither -1 is an expected coordinate, so a vertex() that left them unwritten would fail.
        double x = -1, y = -1;
        EXPECT_EQ(path.vertex(&x, &y), e.command);
        EXPECT_EQ(x, e.x);
        EXPECT_EQ(y, e.y);
    }
    double x = 0, y = 0;
    EXPECT_EQ(path.vertex(&x, &y), RectPath::kEndPolygon);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(path.vertex(&x, &y), RectPath::kStop);
    path.rewind();
    EXPECT_EQ(path.vertex(&x, &y), RectPath::kMoveTo);
}

TEST(LogAxisRange, ADefaultRangeSpansOneDecade)
{
    const korr::gui::wx::LogAxisRange range;
    EXPECT_EQ(range.minimum, 1.0);
    EXPECT_EQ(range.maximum, 10.0);
    EXPECT_EQ(range.logMinimum, 0.0);
    EXPECT_EQ(range.logSpan, 1.0);
}
