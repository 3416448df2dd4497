#include "app/docking/model/BoxLayout.h"

#include "gui/graphics/StyleSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace txcore;

namespace {

constexpr double kNone = -1; // a negative max: unbounded
constexpr double kBig = kUnboundedExtent;

struct ItemSpec
{
    double min = 0;
    double best = -1;
    double max = kBig;
    double grow = 1;
    double shrink = 1;
};

LayoutItem makeItem(const ItemSpec& s)
{
    LayoutItem item;
    item.axis.min = layoutExtent(s.min);
    item.axis.best = layoutExtent(s.best);
    item.axis.max = layoutExtent(s.max);
    item.mainGrow = s.grow;
    item.mainShrink = s.shrink;
    normaliseLayoutItem(item, 0, -1, kBig);
    return item;
}

} // namespace

TEST(BoxLayout, NormalisationResolvesExtentsAndFlexibility)
{
    struct Cross
    {
        double min, best, max, grow, shrink;
    };
    struct Extents
    {
        double min, preferred, max;
    };
    struct Case
    {
        const char* name;
        ItemSpec main;
        Cross cross;
        Extents mainOut;
        Extents crossOut;
        bool mainFlexible, crossFlexible;
    };
    // clang-format off
    const Case cases[] = {
        //                    main: min, best, max, grow, shrink    cross: min, best, max, grow, shrink
        {"initial geometry", {0, -1, kBig, 1, 1}, {0, -1, kBig, 1, 1},
         {0, 0, kBig}, {0, 0, kBig}, true, true},
        {"negative min is 0", {-7, -1, kBig, 1, 1}, {-3, -1, kBig, 1, 1},
         {0, 0, kBig}, {0, 0, kBig}, true, true},
        {"best raised to min", {30, 10, kBig, 1, 1}, {20, 5, kBig, 1, 1},
         {30, 30, kBig}, {20, 20, kBig}, true, true},
        {"best lowered to max", {0, 80, 50, 1, 1}, {0, 80, 50, 1, 1},
         {0, 50, 50}, {0, 50, 50}, true, true},
        {"negative max is unbounded", {0, 40, kNone, 1, 1}, {0, 40, kNone, 1, 1},
         {0, 40, kBig}, {0, 40, kBig}, true, true},
        {"no shrink: the minimum is the preferred extent", {10, 40, kBig, 1, 0}, {10, 40, kBig, 1, 0},
         {40, 40, kBig}, {40, 40, kBig}, true, true},
        {"neither grow nor shrink", {10, 40, kBig, 0, 0}, {0, 0, kBig, 0, 0},
         {40, 40, kBig}, {0, 0, kBig}, false, false},
        {"min, preferred and max equal", {40, 40, 40, 1, 1}, {40, 40, 40, 1, 1},
         {40, 40, 40}, {40, 40, 40}, false, false},
        {"no cross growth without a cross max", {0, -1, kBig, 1, 1}, {5, 25, kNone, 0, 1},
         {0, 0, kBig}, {5, 25, 25}, true, true},
        {"negative factors count as 0", {10, 40, kBig, -1, -2}, {0, 30, kBig, -1, -1},
         {40, 40, kBig}, {30, 30, kBig}, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutItem item;
        item.axis.min = layoutExtent(c.main.min);
        item.axis.best = layoutExtent(c.main.best);
        item.axis.max = layoutExtent(c.main.max);
        item.mainGrow = c.main.grow;
        item.mainShrink = c.main.shrink;
        item.crossGrow = c.cross.grow;
        item.crossShrink = c.cross.shrink;
        normaliseLayoutItem(item, c.cross.min, c.cross.best, c.cross.max);
        EXPECT_EQ(item.mainMin, c.mainOut.min);
        EXPECT_EQ(item.mainPreferred, c.mainOut.preferred);
        EXPECT_EQ(item.mainMax, c.mainOut.max);
        EXPECT_EQ(item.axis.size, c.mainOut.preferred);
        EXPECT_EQ(item.crossMin, c.crossOut.min);
        EXPECT_EQ(item.crossPreferred, c.crossOut.preferred);
        EXPECT_EQ(item.crossMax, c.crossOut.max);
        EXPECT_EQ(item.mainFlexible, c.mainFlexible);
        EXPECT_EQ(item.crossFlexible, c.crossFlexible);
    }
}

TEST(BoxLayout, DistributionSharesSpaceByFactorsWithinLimits)
{
    struct Case
    {
        const char* name;
        std::vector<ItemSpec> items;
        double available;
        double fixedExtent;
        std::vector<double> expected;
        int passes;
    };
    const Case cases[] = {
        {"equal growth", {{}, {}}, 300, 5, {147.5, 147.5}, 1},
        {"a maximum is reached, the rest in a second pass",
         {{0, -1, 50}, {}},
         300,
         5,
         {50, 245},
         2},
        {"growth by factor", {{0, -1, kBig, 1}, {0, -1, kBig, 3}}, 400, 0, {100, 300}, 1},
        {"no growth keeps the preferred extent", {{0, 60, kBig, 0}, {}}, 200, 0, {60, 140}, 1},
        {"shrinking by factor", {{0, 200}, {0, 200}}, 300, 0, {150, 150}, 1},
        {"no shrink keeps the preferred extent",
         {{0, 200, kBig, 1, 0}, {0, 200}},
         300,
         0,
         {200, 100},
         1},
        {"a minimum is reached while shrinking", {{180, 200}, {0, 200}}, 300, 0, {180, 120}, 2},
        {"nothing fits: every item at its minimum", {{50, 200}, {60, 200}}, 10, 0, {50, 60}, 2},
        {"clamps one pass after the other",
         {{0, -1, 30}, {0, -1, 34}, {}},
         100,
         0,
         {30, 34, 36},
         3},
        {"no space to share", {{0, 100}, {0, 100}}, 200, 0, {100, 100}, 1},
        // A factor of -1 beside 1 would make the factors add up to 0.
        {"a negative factor counts as 0", {{0, 30, kBig, -1}, {}}, 100, 0, {30, 70}, 1},
        // Factors whose sum is beyond the range of a double still share.
        {"huge growth factors",
         {{0, -1, kBig, 1.2e308}, {0, -1, kBig, 0.9e308}},
         700,
         0,
         {400, 300},
         1},
        {"huge shrink factors",
         {{0, 200, kBig, 1, 1e308}, {0, 200, kBig, 1, 1e308}},
         300,
         0,
         {150, 150},
         1},
        {"no items", {}, 100, 10, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LayoutItem> items;
        for (const ItemSpec& s : c.items)
            items.push_back(makeItem(s));
        const int passes = distributeMainExtent(items, c.available, c.fixedExtent);
        ASSERT_EQ(items.size(), c.expected.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_DOUBLE_EQ(items[i].mainPreferred, c.expected[i]) << "item " << i;
        EXPECT_EQ(passes, c.passes);
        EXPECT_LE(passes, int(items.size()) + 1);
    }
}

TEST(BoxLayout, TotalsOfABox)
{
    // An empty box is its padding on both sides.
    const BoxTotals empty = boxTotals({}, 8, 8, 4);
    EXPECT_EQ(empty.mainMin, 8);
    EXPECT_EQ(empty.mainMax, 8);
    EXPECT_EQ(empty.mainBest, 8);
    EXPECT_EQ(empty.crossMin, 8);
    EXPECT_EQ(empty.crossBest, 8);
    EXPECT_GE(empty.crossMax, kPublishedUnbounded);
    EXPECT_FALSE(empty.mainGrow || empty.mainShrink || empty.crossGrow || empty.crossShrink);

    LayoutItem a;
    a.mainMin = 10;
    a.mainPreferred = 20;
    a.mainMax = 30;
    a.crossMin = 0;
    a.crossPreferred = 40;
    a.crossMax = 100;
    a.mainGrow = 0;
    a.mainFlexible = true; // it can shrink
    LayoutItem b = a;
    b.crossMin = 80;
    b.crossPreferred = 60;
    b.crossMax = 50;
    b.mainShrink = 0;
    b.mainGrow = 0;
    b.mainFlexible = false;
    const BoxTotals t = boxTotals({a, b}, 5, 45, 2);
    EXPECT_EQ(t.mainMin, 25);
    EXPECT_EQ(t.mainMax, 65);
    EXPECT_EQ(t.mainBest, 45);
    EXPECT_EQ(t.crossMin, 84);
    EXPECT_EQ(t.crossBest, 64);
    // The smallest cross maximum, but never below the largest minimum.
    EXPECT_EQ(t.crossMax, 84);
    EXPECT_TRUE(t.mainShrink);
    EXPECT_FALSE(t.mainGrow); // flexible, but nothing grows
    EXPECT_FALSE(t.crossGrow || t.crossShrink);
}

TEST(BoxLayout, PublishedLengthsReadBackToTheSameNumber)
{
    struct Case
    {
        double pixels;
        const char* text;
    };
    const Case cases[] = {
        {147, "147px"},
        {152.5, "152.5px"},
        {0, "0px"},
        {-5, "-5px"},
        {0.1, "0.1px"},
        {1234567, "1234567px"},
        {99999999.5, "99999999.5px"},
        {1e8, ""},
        {2e9, ""},
        {std::numeric_limits<double>::infinity(), ""},
        {std::nan(""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = publishedLength(c.pixels);
        EXPECT_EQ(text, c.text);
        if (text.empty())
            continue;
        korr::gui::wx::StyleValue value;
        ASSERT_TRUE(korr::gui::wx::readStyleLength(text, value));
        EXPECT_EQ(value.number, c.pixels);
        EXPECT_EQ(value.unit, korr::gui::wx::StyleUnit::Px);
    }
    // Any double, however small or large, reads back exactly.
    for (const double pixels : {1.0 / 3.0, -1e300, 12345678.123456789, 5e-324}) {
        korr::gui::wx::StyleValue value;
        ASSERT_TRUE(korr::gui::wx::readStyleLength(publishedLength(pixels), value));
        EXPECT_EQ(value.number, pixels);
    }
    EXPECT_EQ(publishedFlag(true), "1");
    EXPECT_EQ(publishedFlag(false), "");
}

TEST(BoxLayout, ExtentsStayInsideTheUnboundedRange)
{
    EXPECT_EQ(layoutExtent(147.9), 147);
    EXPECT_EQ(layoutExtent(-2.5), -2);
    EXPECT_EQ(layoutExtent(1e300), kUnboundedExtent);
    EXPECT_EQ(layoutExtent(-1e300), -kUnboundedExtent);
    EXPECT_EQ(layoutExtent(std::nan("")), 0);
}
