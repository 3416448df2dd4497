/*
 * Checks how PinUsage works out, for one connector pin, who uses it, whether the users conflict,
 * which pull resistor it has and which colour marks it. compute() takes the option values from the
 * calibration and the resource numbers, used_if entries and pullup from the pin, and leaves the
 * results in public fields. These stay until reset(), which is why the cases in a loop each use a
 * fresh object. computeForA2D() and computeForChannel() first look for the pin of an input number
 * or channel and report whether there is one.
 */
#include "ecu/pins/PinUsage.h"

#include "ecu/pins/testsupport/PinTestFixture.h"
#include "ecu/values/Var.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vellora;
using vellora::testing::PinFixture;

namespace {

TEST(PinUsageTest, PullupTexts)
{
    struct Case
    {
        std::int32_t value;
        // Tells a formula's 0, shown as "Disabled", from a plain 0, which shows nothing.
        bool fromFormula;
        const wchar_t* text;
    };
    // Magnitudes below 1000 give no text. Others are divided by 1000 and shown with six
    // significant digits, "k" standing in for the decimal point: 4700 is 4.7 and becomes 4k7,
    // 1234567 is 1234.57 and becomes 1234k57. The lowest value reaches exponent form in the same
    // way. The sign only selects PU or PD.
    const Case cases[] = {
        {470, false, L""},
        {-999, false, L""},
        {1000, false, L"1k\u03A9 \u2191PU"},
        {-1500, false, L"1k5\u03A9 \u2193PD"},
        {4700, false, L"4k7\u03A9 \u2191PU"},
        {-10000, false, L"10k\u03A9 \u2193PD"},
        {1234567, false, L"1234k57\u03A9 \u2191PU"},
        // The magnitude of the lowest value does not overflow.
        {std::numeric_limits<std::int32_t>::min(), false, L"2k14748e+06\u03A9 \u2193PD"},
        {0, false, L""},
        {0, true, L"Disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PinUsage::pullupTextOf(c.value, c.fromFormula), korr::String(c.text));
    }
}

TEST(PinUsageTest, PinNumbersOfValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        Var value;
        std::optional<std::int32_t> number;
    };
    // Fractions are cut towards zero before the range counts, so 2147483647.9 still gives the
    // highest 32-bit number while -2147483649.0 gives none. Integers are not range-checked but cut
    // to 32 bits: 0x100000005 leaves 5.
    const Case cases[] = {
        {Var::ofDouble(3.9), 3},
        {Var::ofDouble(-3.9), -3},
        {Var::ofFloat(5.5f), 5},
        {Var::ofDouble(-2147483648.0), std::numeric_limits<std::int32_t>::min()},
        {Var::ofDouble(2147483647.9), std::numeric_limits<std::int32_t>::max()},
        // Values that name no number count for no resource.
        {Var::ofDouble(nan), std::nullopt},
        {Var::ofFloat(float(nan)), std::nullopt},
        {Var::ofDouble(inf), std::nullopt},
        {Var::ofDouble(-inf), std::nullopt},
        {Var::ofDouble(3e9), std::nullopt},
        {Var::ofDouble(-2147483649.0), std::nullopt},
        {Var(), std::nullopt},
        // Integers give their low 32 bits.
        {Var::ofUInt32(0xFFFFFFFFu), -1},
        {Var::ofInt64(0x100000005LL), 5},
        {Var::ofInt32(-7), -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toTypedString());
        EXPECT_EQ(pinNumberOf(c.value), c.number);
    }
}

TEST(PinUsageTest, SelectorsMakeUsersAndConflicts)
{
    PinFixture f;
    // Added before "Sensor A" but at a higher address, so the expected list shows that users are
    // sorted by address and not by creation.
    f.option("Sensor B", 0x20, 5, "a2d_in");
    f.option("Sensor A", 0x10, 5, "a2d_in");
    f.option("Other input", 0x30, 6, "a2d_in");
    // Has the same value as the two sensors but no input kind, so it must not appear among the
    // users of input 5.
    f.option("Not a selector", 0x40, 5);
    f.option("Fan", 0x50, -3, "out_pin");
    f.option("Pump", 0x60, 3, "out_pin");
    // Numbers count within their own kind: this 3 means PWM 3 and does not add a user to output 3.
    f.option("Lamp", 0x70, 3, "pwm_sel");
    f.option("Button", 0x80, -2, "swt_in");
    f.extend(R"({"connectors": {"id": "J1", "sections": {"id": "A", "pins": [
        {"id": "1", "a2d": 5},
        {"id": "2", "out_pin": 3},
        {"id": "3", "out_pin": 3, "dir": "IO"},
        {"id": "4", "pwm": 3, "dir": "I"},
        {"id": "5", "swt": 2},
        {"id": "6", "a2d": 9}
    ]}}})");

    struct Case
    {
        const char* pin;
        const char* users;
        bool conflict;
        std::uint32_t colour;
    };
    const Case cases[] = {
        // Two analogue selectors on an input pin: yellow, listed by address.
        {"1", "Sensor A, Sensor B", true, PinUsage::kInputConflictColour},
        // Output pins count negative selections by their magnitude: orange.
        {"2", "Fan, Pump", true, PinUsage::kOutputConflictColour},
        {"3", "Fan, Pump", true, PinUsage::kOutputConflictColour},
        // One user is no conflict.
        {"4", "Lamp", false, 0},
        {"5", "Button", false, 0},
        {"6", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        PinUsage usage;
        usage.compute(f.cal, f.pin(c.pin));
        EXPECT_TRUE(usage.computed);
        EXPECT_EQ(usage.usersText, korr::String(c.users));
        EXPECT_EQ(usage.conflict, c.conflict);
        // Without a conflict or an error the colour stays 0, meaning that the pin is not marked.
        EXPECT_EQ(usage.colour, c.colour);
        EXPECT_TRUE(usage.errorText.empty());
    }
}

TEST(PinUsageTest, OneUserPerEcuAddress)
{
    PinFixture f;
    f.option("First name", 0x10, 4, "a2d_in");
    f.option("Second name", 0x10, 4, "a2d_in");
    f.extend(R"({"connectors": {"id": "J1", "sections": {"id": "A",
        "pins": {"id": "1", "a2d": 4}}}})");
    PinUsage usage;
    usage.compute(f.cal, f.pin("1"));
    // Both options sit on one byte and so count as one user, which rules out a conflict. The one
    // added second gives the name.
    EXPECT_EQ(usage.usersText, "Second name");
    EXPECT_FALSE(usage.conflict);
}

TEST(PinUsageTest, OptionFiltersNameTheSelectors)
{
    PinFixture f;
    f.extend(R"({"a2d_options": "Aux $N", "switch_inputs": "Button $*",
        "connectors": {"id": "J1", "sections": {"id": "A",
            "pins": [{"id": "1", "a2d": 2}, {"id": "2", "swt": 2}]}}})");
    // These options have no input kind; the name patterns alone select them. $N takes a number, so
    // "Aux 1" matches and "Aux x" does not, while $* takes any ending.
    f.option("Aux 1", 0x10, 2);
    f.option("Aux x", 0x20, 2);
    f.option("Button up", 0x30, 2);
    PinUsage input;
    input.compute(f.cal, f.pin("1"));
    EXPECT_EQ(input.usersText, "Aux 1");
    PinUsage button;
    button.compute(f.cal, f.pin("2"));
    EXPECT_EQ(button.usersText, "Button up");
}

TEST(PinUsageTest, TimerOptionsAndAliases)
{
    PinFixture f;
    f.extend(R"({"timer_options": "Timer $*",
        "timers": [{"id": 7, "tc_alias": 2}, {"id": 8, "tc_alias": 3}],
        "connectors": {"id": "J1", "sections": {"id": "A",
            "pins": {"id": "1", "timer": 2}}}})");
    struct Case
    {
        // The timer number that the option selects; it counts for the pin if it is the pin's timer
        // or an alias of it.
        std::int8_t value;
        const char* name;
        const char* users;
    };
    const Case cases[] = {
        {2, "Timer cam", "Timer cam"},     // the timer itself
        {7, "Timer crank", "Timer crank"}, // timer 7 is an alias of timer 2
        {8, "Timer other", ""},            // timer 8 is an alias of timer 3
        {2, "Not matched", ""},            // no timer option
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a calibration with just its own option, or the earlier timers would be
        // listed too. The extension and the pin are still those of f.
        PinFixture g;
        g.cal.extension = f.cal.extension;
        g.option(c.name, 0x10, c.value);
        PinUsage usage;
        usage.compute(g.cal, f.pin("1"));
        EXPECT_EQ(usage.usersText, korr::String(c.users));
    }
}

TEST(PinUsageTest, CommsCodesNamingTheChannelOfTheInput)
{
    PinFixture f;
    f.channel("Batt V", 0x123);
    f.channel("Elsewhere", 0x124);
    Option* logged = f.option("Log slot 1", 0x10, 0);
    logged->setDataType(27); // a 16-bit comms code
    logged->setAddress(0x10, 2);
    logged->setCommCode(true);
    // The bytes are stored low byte first: 0x23, 0x01 is 0x123, the address of "Batt V". The
    // extension ties that channel to input 4, so the option uses the pin. The other slot holds
    // 0x124, "Elsewhere", and is not listed.
    f.cal.poke(0x10, {0x23, 0x01});
    Option* other = f.option("Log slot 2", 0x20, 0);
    other->setDataType(27);
    other->setAddress(0x20, 2);
    other->setCommCode(true);
    f.cal.poke(0x20, {0x24, 0x01});
    f.extend(R"({"a2ds": {"id": 4, "channel": "Batt V"},
        "connectors": {"id": "J1", "sections": {"id": "A",
            "pins": {"id": "1", "a2d": 4}}}})");
    PinUsage usage;
    usage.compute(f.cal, f.pin("1"));
    EXPECT_EQ(usage.usersText, "Log slot 1");
}

TEST(PinUsageTest, UsedIfEntries)
{
    PinFixture f;
    f.option("Launch on", 0x10, 1);
    f.option("Launch off", 0x20, 0);
    f.option("Boost on", 0x30, 1);
    // An entry counts when its option or expression is not zero; a missing option is skipped
    // without an error. With "func" that text is listed, and an expression without it is listed as
    // written. "Boost on" has no "func", so it joins the option users, which come last.
    f.extend(R"({"connectors": {"id": "J1", "sections": {"id": "A", "pins": [
        {"id": "1", "used_if": [
            {"option": "Launch off", "func": "Never"},
            {"option": "Missing option", "func": "Never either"},
            {"option": "Launch on", "func": "Launch control"},
            {"option": "Boost on"},
            {"expr": "1 + 1"},
            {"expr": "2 - 2", "func": "Zero"},
            {"expr": "3", "func": "Three"}
        ]},
        {"id": "2", "used_if": [
            {"expr": "1 +", "func": "Broken"},
            {"option": "Launch on", "func": "Launch control"}
        ]}
    ]}}})");

    PinUsage usage;
    usage.compute(f.cal, f.pin("1"));
    // Texts of used_if first, then the options in the user set.
    EXPECT_EQ(usage.usersText, "Launch control, 1 + 1, Three, Boost on");
    // Several used_if entries conflict just as selectors do, although this pin names no resource
    // at all.
    EXPECT_TRUE(usage.conflict);
    EXPECT_EQ(usage.colour, PinUsage::kInputConflictColour);
    EXPECT_TRUE(usage.errorText.empty());

    PinUsage broken;
    broken.compute(f.cal, f.pin("2"));
    // The broken expression does not stop the evaluation: the entry after it is still listed.
    EXPECT_EQ(broken.usersText, "Launch control");
    EXPECT_TRUE(broken.errorText.StartsWith("ERROR: "));
    EXPECT_TRUE(broken.errorText.EndsWith(" in script: 1 +")) << broken.errorText;
    // The error has its own colour, and a single remaining user makes no conflict.
    EXPECT_EQ(broken.colour, PinUsage::kErrorColour);
    EXPECT_FALSE(broken.conflict);
}

TEST(PinUsageTest, PullupFromAFormula)
{
    PinFixture f;
    // Pullups given as strings are evaluated as formulas, while the number of pin 4 is taken
    // directly. Results are cut towards zero, so 1499.9 becomes 1499.
    f.extend(R"({"connectors": {"id": "J1", "sections": {"id": "A", "pins": [
        {"id": "1", "pullup": "750 * 2"},
        {"id": "2", "pullup": "0"},
        {"id": "3", "pullup": "1 +"},
        {"id": "4", "pullup": -2200},
        {"id": "5", "pullup": "1 +", "used_if": {"expr": "2 *", "func": "x"}},
        {"id": "6", "pullup": "0 / 0"},
        {"id": "7", "pullup": "-1e12"},
        {"id": "8", "pullup": "1499.9"}
    ]}}})");
    struct Case
    {
        const char* pin;
        std::int32_t value;
        const wchar_t* text;
        bool error;
    };
    // A formula that fails gives 0 and "Disabled" like a real zero, so only the error text and the
    // colour tell pin 3 from pin 2.
    const Case cases[] = {
        {"1", 1500, L"1k5\u03A9 \u2191PU", false},
        {"2", 0, L"Disabled", false},
        {"3", 0, L"Disabled", true},
        {"4", -2200, L"2k2\u03A9 \u2193PD", false},
        // Not a number: no resistor. Beyond 32 bits: the nearest end.
        {"6", 0, L"Disabled", false},
        {"7", std::numeric_limits<std::int32_t>::min(), L"2k14748e+06\u03A9 \u2193PD", false},
        {"8", 1499, L"1k499\u03A9 \u2191PU", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        PinUsage usage;
        usage.compute(f.cal, f.pin(c.pin));
        EXPECT_EQ(usage.pullupValue, c.value);
        EXPECT_EQ(usage.pullupText, korr::String(c.text));
        EXPECT_EQ(!usage.errorText.empty(), c.error);
        EXPECT_EQ(usage.colour, c.error ? PinUsage::kErrorColour : 0u);
    }

    // Two errors: one line each, the first with the prefix.
    PinUsage usage;
    usage.compute(f.cal, f.pin("5"));
    const korr::String text = usage.errorText;
    const auto newline = text.find('\n');
    ASSERT_NE(newline, korr::String::npos);
    EXPECT_TRUE(text.StartsWith("ERROR: "));
    // The pullup is reported before used_if, so its script ends the first line and the used_if
    // script ends the second.
    EXPECT_TRUE(text.Left(newline).EndsWith(" in script: 1 +"));
    EXPECT_TRUE(text.EndsWith(" in script: 2 *"));
    EXPECT_FALSE(text.Mid(newline + 1).StartsWith("ERROR: "));
}

TEST(PinUsageTest, ComputedOnceUntilReset)
{
    PinFixture f;
    f.option("Sensor", 0x10, 1, "a2d_in");
    f.extend(R"({"connectors": {"id": "J1", "sections": {"id": "A",
        "pins": {"id": "1", "a2d": 1}}}})");
    PinUsage usage;
    usage.compute(f.cal, f.pin("1"));
    EXPECT_EQ(usage.usersText, "Sensor");
    f.setValue(0x10, 2);
    // The option now selects input 2, but the usage is already computed, so this call leaves the
    // old user in place.
    usage.compute(f.cal, f.pin("1"));
    EXPECT_EQ(usage.usersText, "Sensor");
    usage.reset();
    EXPECT_FALSE(usage.computed);
    EXPECT_TRUE(usage.usersText.empty());
    usage.compute(f.cal, f.pin("1"));
    EXPECT_TRUE(usage.computed);
    // After the reset the new value counts: nothing selects input 1 any more, and an empty list is
    // still a computed result.
    EXPECT_TRUE(usage.usersText.empty());
}

TEST(PinUsageTest, NothingWithoutDefinitionOrExtension)
{
    PinFixture f;
    EcuDefExtension::Pin pin;
    pin.a2d = 1;
    PinUsage usage;
    usage.compute(f.cal, pin);
    // The flag stays false, so "could not be computed" can be told from "computed, without users".
    EXPECT_FALSE(usage.computed);
    EXPECT_FALSE(usage.computeForA2D(f.cal, 1));

    // The opposite case: an extension is present, but the calibration has been given no
    // definition.
    vellora::testing::ExtendedCalibration bare;
    bare.extension = EcuDefExtension::create();
    usage.compute(bare, pin);
    EXPECT_FALSE(usage.computed);
}

TEST(PinUsageTest, ComputeForA2DAndChannel)
{
    PinFixture f;
    Parameter* battery = f.channel("Batt V", 0x100);
    Parameter* unlisted = f.channel("Oil T", 0x101);
    f.option("Battery input", 0x10, 4, "a2d_in");
    f.extend(R"({"a2ds": [{"id": 3, "channel": "Oil T"}, {"id": 4, "channel": "Batt V"}],
        "connectors": {"id": "J1", "sections": {"id": "A",
            "pins": [{"id": "1", "a2d": 4}, {"id": "2", "a2d": 5}]}}})");

    PinUsage byNumber;
    EXPECT_TRUE(byNumber.computeForA2D(f.cal, 4));
    EXPECT_EQ(byNumber.usersText, "Battery input");
    PinUsage noPin;
    // The return value says whether a pin for the input exists, not whether anything uses it.
    EXPECT_FALSE(noPin.computeForA2D(f.cal, 6));

    PinUsage byChannel;
    // The channel is looked up in "a2ds", which gives input 4, and the pin with "a2d": 4 is then
    // computed, so the user is the same as by number.
    EXPECT_TRUE(byChannel.computeForChannel(*battery));
    EXPECT_EQ(byChannel.usersText, "Battery input");
    // Oil T's input 3 has no pin.
    PinUsage none;
    EXPECT_FALSE(none.computeForChannel(*unlisted));
    Parameter* unknown = f.channel("Speed", 0x102);
    // "Speed" is not listed in "a2ds", so the search already ends before a pin is looked for.
    EXPECT_FALSE(none.computeForChannel(*unknown));
}

} // namespace
