/*
 * Checks the arithmetic that divides a length between two panes and a sash, and the text form in
 * which the two sizes are kept. A stored size of -1 leaves that side open, and which of the two
 * sizes are set decides how the length is shared. Layout runs first, and a drag then works on the
 * length it was given and writes new sizes back. No window is needed for any of it.
 */
#include "gui/widgets/PaneSizing.h"

#include <gtest/gtest.h>

using namespace korr::gui::wx;
using korr::String;

namespace {

PaneSizing sizing(int first, int second)
{
    PaneSizing s;
    s.firstSize = first;
    s.secondSize = second;
    return s;
}

TEST(PaneSizingLayout, EachModeDividesTheAvailableLength)
{
    const PaneMinimums none;
    struct Case
    {
        const char* name;
        int first, second, total;
        // The sash takes 5 and each pane gets at least 24. With 405 there are 400 to share: equal
        // panes get 200 each, and a first size of 5000 is cut to 400 - 24 = 376. A ratio of 100 to
        // 300 over 1000 gives 250 and 750. When both minimums do not fit, each pane still gets its
        // 24.
        PaneLengths expected;
    } cases[] = {
        {"equal share", -1, -1, 405, {200, 200}},
        {"first fixed", 150, -1, 1000, {150, 845}},
        {"first fixed, smaller", 150, -1, 600, {150, 445}},
        {"second fixed", -1, 100, 1005, {900, 100}},
        {"ratio kept", 100, 300, 1005, {250, 750}},
        {"first larger than the length", 5000, -1, 405, {376, 24}},
        {"two zero sizes share equally", 0, 0, 405, {200, 200}},
        {"a zero first size is raised to the minimum", 0, -1, 405, {24, 376}},
        {"extreme ratio stays in range", 2147483647, 2147483647, 1005, {500, 500}},
        {"too small for both minimums", -1, -1, 30, {24, 24}},
        {"nothing at all", -1, -1, -100, {24, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaneSizing s = sizing(c.first, c.second);
        EXPECT_EQ(s.layoutLengths(c.total, &none), c.expected);
    }
}

TEST(PaneSizingLayout, ThePanesOwnMinimumsCountWhenLarger)
{
    PaneSizing s = sizing(900, -1);
    // Null minimums leave just the built-in ones. With the panes' own, the second needs 300, so
    // the wanted 900 drops to 1000 - 300 = 700.
    EXPECT_EQ(s.layoutLengths(1005, nullptr), (PaneLengths{900, 100}));
    const PaneMinimums panes{50, 300};
    EXPECT_EQ(s.layoutLengths(1005, &panes), (PaneLengths{700, 300}));
    PaneSizing small = sizing(10, -1);
    EXPECT_EQ(small.layoutLengths(1005, &panes), (PaneLengths{50, 950}));
}

TEST(PaneSizingDrag, TheSashIsClampedAndTheModeKeptItsFixedSide)
{
    // The -1 leaves the built-in 24 in force for the first pane. The second needs 60, so the sash
    // stops at 1005 - 5 - 60 = 940.
    const PaneMinimums panes{-1, 60};
    struct Case
    {
        const char* name;
        int first, second, drag;
        int position, firstAfter, secondAfter;
    } cases[] = {
        // From the equal share a drag fixes both sizes: the ratio is kept.
        {"equal share", -1, -1, 300, 300, 300, 700},
        {"first fixed stays first fixed", 150, -1, 300, 300, 300, -1},
        {"second fixed stays second fixed", -1, 100, 300, 300, -1, 700},
        {"ratio", 100, 300, 400, 400, 400, 600},
        {"beyond the far end keeps the second minimum", 150, -1, 5000, 940, 940, -1},
        {"before the start keeps the first minimum", 150, -1, -50, 24, 24, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaneSizing s = sizing(c.first, c.second);
        // sashMoved() is not told the total length, so this layout has to come first to supply the
        // 1005.
        s.layoutLengths(1005, &panes);
        int position = c.drag;
        // The position is passed by reference and comes back clamped.
        s.sashMoved(position, &panes);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(s.firstSize, c.firstAfter);
        EXPECT_EQ(s.secondSize, c.secondAfter);
    }
}

TEST(SplitterState, TheTextRoundTripsAndOddTextsReadSafely)
{
    EXPECT_EQ(sizing(250, -1).stateText(), String("250,-1"));
    EXPECT_EQ(sizing(-1, -1).stateText(), String("-1,-1"));
    using Sizes = std::optional<std::pair<int, int>>;
    struct Case
    {
        // A missing second number counts as -1, and a text that leaves both sides open yields no
        // state at all. Both 0x and $ introduce hexadecimal. A field that is empty beside a comma,
        // unreadable or too large for an int reads as 0, and a third field is ignored.
        const char* text;
        Sizes expected;
    } cases[] = {
        {"", std::nullopt},
        {"-1,-1", std::nullopt},
        {"-1", std::nullopt},
        {"250,-1", Sizes({250, -1})},
        {"250", Sizes({250, -1})},
        {"-1,120", Sizes({-1, 120})},
        {"0x10,$20", Sizes({16, 32})},
        {"abc,7", Sizes({0, 7})},
        {",", Sizes({0, 0})},
        {"99999999999,1", Sizes({0, 1})},
        {"1,2,3", Sizes({1, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSplitterState(String(c.text)), c.expected);
    }
}

} // namespace
