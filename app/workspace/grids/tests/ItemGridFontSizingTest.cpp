/*
 * Checks fitItemGridFont with a made-up font whose measurements can be worked out by hand, and
 * resolveAutoFontSize with a table of cases. Each fitting test puts its texts in a Fixture, builds
 * a request from it, changes single limits or callbacks where needed and compares the result.
 */
#include "app/workspace/grids/ItemGridFontSizing.h"

#include <gtest/gtest.h>

namespace txcore {
namespace {

using korr::String;

// Texts measure one pixel per character and point; a cell is as tall as
// twice its size.
struct Fixture
{
    std::vector<std::vector<String>> cells;
    // The text callback keeps a pointer to the fixture, so the fixture must outlive the request.
    // It reads `cells` when called, whereas the row count is taken here.
    ItemGridFontFitRequest request(int clientWidth, std::vector<int> kinds,
                                   std::vector<double> weights)
    {
        ItemGridFontFitRequest r;
        r.fontSize = 9;
        r.clientWidth = clientWidth;
        r.scrollBarWidth = 0;
        r.kinds = std::move(kinds);
        r.weights = std::move(weights);
        r.rowCount = static_cast<int>(cells.size());
        r.text = [this](int row, int column) {
            const auto& line = cells[std::size_t(row)];
            return std::size_t(column) < line.size() ? line[std::size_t(column)] : String();
        };
        r.width = [](const String& text, double points) { return int(text.length() * points); };
        r.height = [](const String& text, double points) {
            return text.empty() ? 0 : int(2 * points);
        };
        return r;
    }
};

TEST(ItemGridFontSizing, NothingChangesWithoutRowsOrNames)
{
    Fixture none;
    EXPECT_FALSE(fitItemGridFont(none.request(400, {0, 1}, {2.0, 1.8})));
    Fixture unnamed{{{"", "12"}, {"", "13"}}};
    EXPECT_FALSE(fitItemGridFont(unnamed.request(400, {0, 1}, {2.0, 1.8})));
}

TEST(ItemGridFontSizing, GrowsToTheMaximumWhenTheNameFits)
{
    // Column 0: 1000 * 2 / 3.8 - 30 = 496 px; "Idle" is 96 px at 24 points.
    Fixture f{{{"Idle", "1"}}};
    const auto fit = fitItemGridFont(f.request(1000, {0, 1}, {2.0, 1.8}));
    ASSERT_TRUE(fit);
    EXPECT_DOUBLE_EQ(fit->size, 24.0);
    EXPECT_EQ(fit->rowHeight, 48);
}

TEST(ItemGridFontSizing, ValueColumnNeverShrinksButOthersDo)
{
    // At 24 points these 200 characters need 4800 px in a column of about 473 px, yet the expected
    // size stays 24.
    const String longText(std::wstring(200, L'x'));
    Fixture value{{{"Idle", longText}}};
    EXPECT_DOUBLE_EQ(fitItemGridFont(value.request(1000, {0, 1}, {2.0, 1.8}))->size, 24.0);

    // The units column: 1000 * 1 / 4.8 = 208 px; "rpm/s" (5 characters)
    // fits below 208 / 5 = 41.6 points, so the size stays at 24; a 20-character
    // unit text fits only below 10.4 points.
    Fixture units{{{"Idle", "1", String(std::wstring(20, L'u'))}}};
    // The 20 characters take 200 px at 10 points and 220 px at 11.
    EXPECT_DOUBLE_EQ(fitItemGridFont(units.request(1000, {0, 1, 2}, {2.0, 1.8, 1.0}))->size, 10.0);
}

TEST(ItemGridFontSizing, AtTheMinimumLaterColumnsAreSkipped)
{
    const String huge(std::wstring(500, L'x'));
    int measuredInLast = 0;
    Fixture f{{{"Idle", "1", huge, "a"}}};
    ItemGridFontFitRequest r = f.request(1000, {0, 1, 2, 16}, {2.0, 1.8, 1.0, 1.0});
    // The measuring function is copied first because its replacement calls it. The text "a" stands
    // only in the last column, so the counter tells whether that column was measured.
    auto width = r.width;
    r.width = [&](const String& text, double points) {
        if (text == String("a"))
            ++measuredInLast;
        return width(text, points);
    };
    const auto fit = fitItemGridFont(r);
    // Even at 7 points the 500 characters need 3500 px in a column of about 172 px, so the third
    // column alone brings the size down to the minimum.
    EXPECT_DOUBLE_EQ(fit->size, 7.0);
    EXPECT_EQ(measuredInLast, 0);
}

TEST(ItemGridFontSizing, UserMinimumRaisesTheBounds)
{
    const String huge(std::wstring(500, L'x'));
    Fixture f{{{"Idle", "1", huge}}};
    ItemGridFontFitRequest r = f.request(1000, {0, 1, 2}, {2.0, 1.8, 1.0});
    // At 11 points the long text still needs 5500 px of a 208 px column, so only the raised lower
    // bound ends the shrinking.
    r.minSetting = 11;
    EXPECT_DOUBLE_EQ(fitItemGridFont(r)->size, 11.0);
}

TEST(ItemGridFontSizing, AStartAboveTheMaximumStartsAtTheMaximum)
{
    // Column 0 has 400 * 2 / 3.8 - 30 = 180 px: "Idle target" (11
    // characters) does not fit at 24 points and would come down only to 16.
    Fixture f{{{"Idle target", "1"}}};
    ItemGridFontFitRequest r = f.request(400, {0, 1}, {2.0, 1.8});
    r.fontSize = 24;
    r.maxSize = 12;
    // At 12 points the name takes 132 of the 180 px, so the limit alone decides the size.
    EXPECT_DOUBLE_EQ(fitItemGridFont(r)->size, 12.0);
}

TEST(ItemGridFontSizing, AutoModeDefaultTakesThePreference)
{
    struct Case
    {
        AutoFontMode mode, preference;
        bool expected;
    };
    // An explicit mode wins over the preference; when both are left at the default, the answer is
    // false.
    const Case cases[] = {
        {AutoFontMode::yes, AutoFontMode::no, true},
        {AutoFontMode::no, AutoFontMode::yes, false},
        {AutoFontMode::defaultChoice, AutoFontMode::yes, true},
        {AutoFontMode::defaultChoice, AutoFontMode::no, false},
        {AutoFontMode::defaultChoice, AutoFontMode::defaultChoice, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveAutoFontSize(c.mode, c.preference), c.expected)
            << int(c.mode) << " " << int(c.preference);
}

} // namespace
} // namespace txcore
