/*
 * Builds whole screens through Wb10Setup and checks their numbers, layout, labels and keys. The
 * outputs offered in wb10.outputs decide which screens are made and what they show, while matching
 * output items in the tree give the value elements something to refer to. Pixel positions depend
 * on text widths, so the fixture installs a measurer with a fixed width per character before any
 * screen is built. Screen 0 is present in each fixture session, because min/max screens also add
 * elements to it.
 */
#include "analysis/logger/setup/TextMeasurer.h"
#include "analysis/logger/setup/Wb10Setup.h"
#include "analysis/logger/setup/tests/Wb10Fixture.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

using namespace wb10;
using namespace wb10test;

// Ten pixels a character.
class FixedWidths : public TextMeasurer
{
public:
    // The width depends on length alone, so expected positions can be worked out by hand: "GPS
    // unit" has 8 characters and is 80 wide.
    int textWidth(const korr::String& text) const override { return 10 * int(text.length()); }
};

class Wb10Screens : public ::testing::Test
{
protected:
    Wb10Screens()
    {
        setup = add(rootOf(session), 23);
        screen0 = addScreen("Logger", 0);
        wb10.setTextMeasurer(std::make_shared<FixedWidths>());
    }

    Item addScreen(const korr::String& name, std::uint16_t number)
    {
        Item screen = add(setup, kTidScreen, name);
        setU16(screen, kVidNumber, number);
        return screen;
    }

    Wb10Output& offer(const korr::String& name, bool enabled, bool selected,
                      std::uint32_t source = 1)
    {
        Wb10Output output = Wb10Output::fromName(name, source);
        output.enabled = enabled;
        output.selected = selected;
        wb10.outputs.push_back(output);
        return wb10.outputs.back();
    }

    Item screenNamed(const korr::String& name) { return childByName(setup, kTidScreen, name); }

    Item element(const Item& screen, const korr::String& name)
    {
        return childByName(screen, kTidElement, name);
    }

    std::pair<std::uint32_t, std::uint32_t> position(const Item& item)
    {
        // A missing coordinate, or an element that does not exist, reads as 0xFFFFFFFF and so
        // cannot pass for position 0.
        return {uintOf(item, kVidX).value_or(0xFFFFFFFF), uintOf(item, kVidY).value_or(0xFFFFFFFF)};
    }

    Zephrin5::LegacySession session;
    Item setup;
    Item screen0;
    Wb10Setup wb10;
};

// The next number is one more than the highest ordinary number in use, not the first gap: 3, 7 and
// 20 give 21. Numbers 10 to 19 and those from 128 up do not count, so 9 is followed by 20, and a
// setup holding only 10, 15, 128 and 252 still starts at 1.
TEST_F(Wb10Screens, NextFreeScreenNumberSkipsTheMenuRange)
{
    struct Case
    {
        std::vector<std::uint16_t> numbers;
        std::uint16_t next;
    };
    // Every ordinary number, 1 to 9 and 20 to 127, but the one given.
    const auto allBut = [](std::uint16_t free) {
        std::vector<std::uint16_t> numbers;
        // The loop starts at 1, so allBut(0) leaves nothing out. With every ordinary number taken
        // the expected result is 128.
        for (std::uint16_t n = 1; n <= 127; ++n)
            if ((n <= 9 || n >= 20) && n != free)
                numbers.push_back(n);
        return numbers;
    };
    const Case cases[] = {
        {{}, 1},
        {{1, 2, 3}, 4},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 20},
        {{9}, 20},
        {{3, 20, 7}, 21},
        {{10, 15, 128, 252}, 1},
        // Past 127 the lowest free ordinary number, never a template's.
        {{126}, 127},
        {{127}, 1},
        {{1, 2, 127}, 3},
        {allBut(64), 64},
        {allBut(0), 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbers.size());
        Zephrin5::LegacySession s;
        Item setupItem = add(rootOf(s), 23);
        for (std::uint16_t number : c.numbers)
            setU16(add(setupItem, kTidScreen), kVidNumber, number);
        EXPECT_EQ(Wb10Setup::nextFreeScreenNumber(setupItem), c.next);
    }
}

TEST_F(Wb10Screens, DiagnosticsScreensHoldTwentyFourOutputsEach)
{
    // Occupies 1 to 3, so the new screens must be numbered 4 and 5.
    for (std::uint16_t n = 1; n <= 3; ++n)
        addScreen("User", n);
    // One output more than a screen holds: 0 to 23 fill the first screen and output 24 starts the
    // second at "Value0".
    for (int i = 0; i < 25; ++i) {
        const korr::String name = korr::String("out%0 (ECU)").arg(i);
        offer(name, true, true);
        addOutput(setup, name);
    }
    offer("min out1 (ECU)", true, false); // a statistic
    offer("plain", true, true);           // no qualifier
    offer("off (ECU)", false, false);     // not enabled

    wb10.addDiagnosticsScreens(session);

    Item first = screenNamed("Diagnostics 1");
    Item second = screenNamed("Diagnostics 2");
    ASSERT_FALSE(first.isDetached());
    ASSERT_FALSE(second.isDetached());
    EXPECT_EQ(uintOf(first, kVidNumber), 4u);
    EXPECT_EQ(uintOf(second, kVidNumber), 5u);
    EXPECT_FALSE(element(first, "Text23").isDetached());
    EXPECT_TRUE(element(first, "Text24").isDetached());
    EXPECT_EQ(itemName(reference(element(second, "Value0"), 1)), korr::String("out24 (ECU)"));
    EXPECT_TRUE(element(second, "Text1").isDetached());

    // Output 13 (index 12) opens the second column.
    struct Place
    {
        const char* element;
        std::uint32_t x, y;
    };
    // Rows are 20 pixels apart, so the twelfth stands at 28 + 11 * 20 = 248. The second column
    // repeats the first 222 pixels further right: 24 becomes 246, 234 becomes 456 and the frame at
    // 20 becomes 242.
    const Place places[] = {{"Text0", 24, 28},   {"Value0", 234, 28},  {"Text11", 24, 248},
                            {"Text12", 246, 28}, {"Value12", 456, 28}, {"Value23", 456, 248},
                            {"KeyMenu", 5, 70},  {"KeyUp", 470, 70},   {"KeyDown", 470, 200},
                            {"rect1", 20, 25},   {"rect2", 242, 25}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.element);
        EXPECT_EQ(position(element(first, place.element)), std::make_pair(place.x, place.y));
    }
    EXPECT_EQ(readText(element(first, "Text12"), kVidText), korr::String("out12"));
    EXPECT_EQ(readText(element(first, "Diagnostics 1"), kVidText), korr::String("Diagnostics 1"));
    EXPECT_TRUE(element(first, "KeyReset").isDetached());
    std::vector<std::uint32_t> keyTypes;
    for (Item key : Zephrin5::ItemChildren(first, kTidKey))
        keyTypes.push_back(uintOf(key, kVidKeyType).value_or(0));
    // The order matters too, because the check below takes the first key by its position.
    EXPECT_EQ(keyTypes, (std::vector<std::uint32_t>{1, 5, 4}));
    EXPECT_EQ(uintOf(first.child(kTidKey, 0), kVidWord), 10u);
}

TEST_F(Wb10Screens, NoQualifyingOutputMakesNoScreen)
{
    offer("rpm", true, true);
    wb10.addDiagnosticsScreens(session);
    wb10.addMinMaxScreens(session);
    // The one screen left is screen 0 from the fixture: without a qualifier "rpm" is not eligible,
    // and no empty screen may be added in its place.
    EXPECT_EQ(setup.childCount(kTidScreen), 1u);
}

// The larger the sensor's upper limit, the fewer decimals: 99.5 gives two, 250 gives one and 1000
// none. Without a limit or without a sensor the format falls back to two decimals.
TEST_F(Wb10Screens, ValueFormatFollowsTheSensorRange)
{
    struct Case
    {
        const char* name;
        std::optional<double> high;
        bool hasSensor;
        const char* format;
    };
    const Case cases[] = {
        {"a (x)", 250.0, true, "#.#"},          {"b (x)", 99.5, true, "#.##"},
        {"c (x)", 1000.0, true, "#"},           {"d (x)", std::nullopt, true, "#.##"},
        {"e (x)", std::nullopt, false, "#.##"},
    };
    for (const Case& c : cases) {
        offer(c.name, true, true);
        Item output = addOutput(setup, c.name);
        if (c.hasSensor) {
            Item sensor = add(setup, kTidScalar, korr::String("sensor ") + c.name);
            if (c.high)
                setDouble(sensor, kVidHigh, *c.high);
            link(output, kRefSensor, sensor);
        }
    }
    offer("missing (x)", true, true); // no output item at all
    wb10.addDiagnosticsScreens(session);
    // When everything fits on one screen the name carries no number, unlike "Diagnostics 1" and
    // "Diagnostics 2" above.
    Item screen = screenNamed("Diagnostics");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(readText(element(screen, korr::String("Value%0").arg(unsigned(i))), kVidFormat),
                  korr::String(cases[i].format));
    }
    // The output is offered but has no item in the tree. Its element is still made, so the later
    // rows do not shift; it only lacks the reference.
    Item missing = element(screen, "Value5");
    EXPECT_EQ(readText(missing, kVidFormat), korr::String("#.##"));
    EXPECT_TRUE(reference(missing, 1).isDetached());
}

// Each source gets one label, carrying the qualifier of its first output that has one. "GPS unit"
// therefore stands for source 3 and "other" does not appear.
TEST_F(Wb10Screens, LegendRunsLeftwardFromTheRightEdge)
{
    offer("a (ECU)", true, true, 1);
    offer("b (GPS unit)", true, true, 3);
    offer("c", true, true, 2); // no qualifier: not shown
    offer("d (CAN)", true, true, 2);
    offer("e (other)", true, true, 3);
    wb10.addDiagnosticsScreens(session);
    Item screen = screenNamed("Diagnostics");
    struct Legend
    {
        const char* text;
        std::uint32_t x;
        std::uint32_t colour;
    };
    // Source 3 ends at 460, then 10 pixels apart: 460 - 80, 370 - 30, 330 - 30.
    const Legend legends[] = {
        {"GPS unit", 380, 0xFF9400}, {"CAN", 340, 0x00D8FF}, {"ECU", 300, 0x00FF00}};
    std::vector<korr::String> order;
    for (Item label : Zephrin5::ItemChildren(screen, kTidElement))
        if (itemName(label).startsWith("Legend"))
            order.push_back(itemName(label));
    // Labels are created from the highest source down. Each position depends on the width of the
    // label before it, so another order would move them all.
    EXPECT_EQ(order, (std::vector<korr::String>{"LegendGPS unit", "LegendCAN", "LegendECU"}));
    for (const Legend& legend : legends) {
        SCOPED_TRACE(legend.text);
        Item label = element(screen, korr::String("Legend") + legend.text);
        EXPECT_EQ(position(label), std::make_pair(legend.x, 5u));
        EXPECT_EQ(uintOf(label, kVidColour), legend.colour);
        EXPECT_EQ(readText(label, kVidText), korr::String(legend.text));
    }
}

// A statistic is shown when an output with the same channel and the same qualifier is selected.
// "oil prs (bar)" brings in its minimum and maximum; the kPa maximum has no such partner, as the
// selected outputs are in bar and psi.
TEST_F(Wb10Screens, MinMaxScreensShowWatchedStatistics)
{
    // The reset key refers to this output by name, so it has to be in the tree before the screens
    // are built.
    addOutput(setup, "min max toggle");
    Item minOil = addOutput(setup, "min oil prs (bar)");
    addOutput(setup, "max oil prs (bar)");
    offer("oil prs (bar)", true, true);
    offer("oil prs (psi)", true, true);
    offer("min oil prs (bar)", true, false);
    offer("max oil prs (bar)", true, false);
    offer("max oil prs (kPa)", true, false); // no selected channel of that qualifier
    offer("max water temp", true, false);    // no qualifier

    wb10.addMinMaxScreens(session);

    Item screen = screenNamed("Min / Max");
    ASSERT_FALSE(screen.isDetached());
    EXPECT_EQ(readText(element(screen, "Text0"), kVidText), korr::String("min oil prs"));
    EXPECT_EQ(readText(element(screen, "Text1"), kVidText), korr::String("max oil prs"));
    EXPECT_TRUE(element(screen, "Text2").isDetached()) << "each statistic once";
    EXPECT_EQ(position(element(screen, "KeyReset")), std::make_pair(5u, 200u));
    Item toggle = keyByType(screen, 2);
    EXPECT_EQ(uintOf(toggle, kVidKeyAction), 17u);
    EXPECT_EQ(itemName(reference(toggle, kRefDisplay)), korr::String("min max toggle"));
    std::vector<korr::String> links;
    // Statistics shown must also be linked from screen 0, by elements of kind 10, in the order in
    // which they were offered.
    for (Item e : Zephrin5::ItemChildren(screen0, kTidElement))
        if (uintOf(e, kVidKind) == 10u)
            links.push_back(itemName(reference(e, kRefDisplay)));
    EXPECT_EQ(links, (std::vector<korr::String>{"min oil prs (bar)", "max oil prs (bar)"}));
    EXPECT_EQ(reference(element(screen, "Value0"), 1).handle(), minOil.handle());
}

// Next and previous keys wrap around: after screen 3 comes 1, and before 1 comes 3. Screen 0 and
// the menu screen 10 are not part of the ring.
TEST_F(Wb10Screens, NavigationKeysFormARing)
{
    Item one = addScreen("one", 1);
    Item two = addScreen("two", 2);
    Item three = addScreen("three", 3);
    addScreen("menu", 10);
    // Screen 2 keeps its own next key; only its target changes.
    Item ownNext = add(two, kTidKey);
    setU8(ownNext, kVidKeyType, 5);
    setU8(ownNext, kVidKeyAction, 9);

    wb10.linkScreenKeys(session);

    struct Case
    {
        Item screen;
        std::uint32_t next, previous;
    };
    const Case cases[] = {{one, 2, 3}, {two, 3, 1}, {three, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(itemName(c.screen));
        EXPECT_EQ(uintOf(keyByType(c.screen, 5), kVidWord), c.next);
        EXPECT_EQ(uintOf(keyByType(c.screen, 4), kVidWord), c.previous);
        // Two keys on each screen, also on screen 2, shows that an existing next key is reused and
        // not doubled.
        EXPECT_EQ(c.screen.childCount(kTidKey), 2u);
    }
    // The action 9 of the screen's own key is kept, while a key the pass creates gets action 6.
    EXPECT_EQ(uintOf(ownNext, kVidKeyAction), 9u);
    EXPECT_EQ(uintOf(keyByType(one, 5), kVidKeyAction), 6u);
    EXPECT_EQ(screen0.childCount(kTidKey), 0u);
}

} // namespace
} // namespace lumo
