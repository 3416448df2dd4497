// Colour words and their hue, saturation and value; the core's smart colour:
// unset or from a preference, replaced values told to its observers only
// when they change, and observers that come and go while they are told.
#include "core/foundation/ui/SmartColour.h"
#include "core/foundation/ui/ColourHsv.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace korr::gui::wx;
using korr::String;

namespace {

TEST(ColourHsv, ConvertsBothWays)
{
    const struct
    {
        ColourWord colour;
        Hsv hsv;
    } cases[] = {
        {0xff0000ffu, {0.0, 1.0, 1.0}},         // red
        {0xff00ff00u, {120.0, 1.0, 1.0}},       // green
        {0xffff0000u, {240.0, 1.0, 1.0}},       // blue
        {0xffff00ffu, {300.0, 1.0, 1.0}},       // magenta: hue raised by 360
        {0xff000000u, {0.0, 0.0, 0.0}},         // black
        {0xff808080u, {0.0, 0.0, 128 / 255.0}}, // grey: no hue
        {0xff4080c0u, {30.0, 2.0 / 3.0, 192 / 255.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        const Hsv hsv = colourToHsv(c.colour);
        EXPECT_NEAR(hsv.hue, c.hsv.hue, 1e-9);
        EXPECT_NEAR(hsv.saturation, c.hsv.saturation, 1e-9);
        EXPECT_NEAR(hsv.value, c.hsv.value, 1e-9);
        EXPECT_EQ(colourFromHsv(hsv), c.colour);
    }
    // The alpha byte is the caller's; the hue answer ignores it.
    EXPECT_EQ(colourToHsv(0x000000ffu).saturation, 1.0);
    EXPECT_EQ(colourFromHsv(0.0, 1.0, 1.0, 0x40), 0x400000ffu);
}

TEST(ColourHsv, EveryByteColourComesBackUnchanged)
{
    for (unsigned r = 0; r < 256; r += 5)
        for (unsigned g = 0; g < 256; g += 3)
            for (unsigned b = 0; b < 256; b += 7) {
                const ColourWord colour = colourWord(r, g, b);
                ASSERT_EQ(colourFromHsv(colourToHsv(colour)), colour) << r << " " << g << " " << b;
            }
}

TEST(ColourHsv, OutOfRangeAndNotANumberHaveDefinedColours)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* name;
        double h, s, v;
        ColourWord colour;
    } cases[] = {
        {"hue wraps", 370.0, 1.0, 1.0, colourFromHsv(10.0, 1.0, 1.0)},
        {"negative hue wraps", -120.0, 1.0, 1.0, 0xffff0000u},
        {"hue 360 is red", 360.0, 1.0, 1.0, 0xff0000ffu},
        {"tiny negative hue", -1e-18, 1.0, 1.0, 0xff0000ffu},
        {"NaN hue counts as 0", nan, 1.0, 1.0, 0xff0000ffu},
        {"infinite hue counts as 0", inf, 1.0, 1.0, 0xff0000ffu},
        {"saturation clamped", 0.0, 5.0, 1.0, 0xff0000ffu},
        {"value clamped", 0.0, 1.0, -2.0, 0xff000000u},
        {"NaN saturation counts as 0", 0.0, nan, 1.0, 0xffffffffu},
        {"NaN value counts as 0", 0.0, 1.0, nan, 0xff000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colourFromHsv(c.h, c.s, c.v), c.colour);
    }
}

// An observer that logs what it is told and may act while told.
struct Observer : IColourObserver
{
    explicit Observer(std::vector<std::string>& log, std::string name)
        : log(log), name(std::move(name))
    {}
    void colourChanged() override
    {
        log.push_back(name);
        if (onChanged)
            onChanged();
    }
    void colourSourceReplaced() override { log.push_back(name + " replaced"); }

    std::vector<std::string>& log;
    std::string name;
    std::function<void()> onChanged;
};

// Installs a preference source over a map while it lives.
struct Preferences
{
    Preferences()
    {
        previous =
            setPreferenceColourSource([this](const String& key) -> std::optional<ColourWord> {
                const auto it = values.find(key);
                if (it == values.end())
                    return std::nullopt;
                return it->second;
            });
    }
    ~Preferences() { setPreferenceColourSource(previous); }
    std::map<String, ColourWord> values;
    PreferenceColourSource previous;
};

TEST(SmartColour, IsUnsetOrTakesItsPreference)
{
    EXPECT_FALSE(SmartColour().isSet());
    EXPECT_EQ(SmartColour().value(), kOpaqueBlack);
    {
        // No source installed: no colour.
        const auto previous = setPreferenceColourSource({});
        EXPECT_FALSE(SmartColour(String("Preferences/A")).isSet());
        setPreferenceColourSource(previous);
    }
    Preferences prefs;
    prefs.values[String("Preferences/A")] = 0x80123456u;
    const SmartColour a(String("Preferences/A"));
    EXPECT_TRUE(a.isSet());
    EXPECT_EQ(a.value(), 0x80123456u);
    EXPECT_FALSE(SmartColour(String("Preferences/B")).isSet());
    EXPECT_EQ(SmartColour(0x00000000u).value(), 0u);
}

TEST(SmartColour, TellsItsObserversOfChangesOnly)
{
    std::vector<std::string> log;
    Observer first(log, "first");
    Observer second(log, "second");
    SmartColour colour;
    colour.addObserver(&first);
    colour.addObserver(&second);
    colour.addObserver(&first); // held twice: told twice
    colour.addObserver(nullptr);

    colour.setValue(kOpaqueBlack); // an unset colour changes by any value
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "first"}));
    log.clear();
    colour.setValue(kOpaqueBlack);
    EXPECT_TRUE(log.empty());

    colour.removeObserver(&first); // every entry of it
    EXPECT_FALSE(colour.hasObserver(&first));
    colour.setValue(0xff00ff00u);
    EXPECT_EQ(log, (std::vector<std::string>{"second"}));
    log.clear();

    // Assignment takes the value, never the observers; a copy has none.
    SmartColour other(0xff00ff00u);
    colour = other;
    EXPECT_TRUE(log.empty());
    colour = SmartColour();
    EXPECT_EQ(log, (std::vector<std::string>{"second"}));
    EXPECT_FALSE(colour.isSet());
    SmartColour copy(colour);
    EXPECT_FALSE(copy.hasObserver(&second));
    colour.removeObserver(&second);
}

TEST(SmartColour, ObserversThatComeAndGoWhileTold)
{
    std::vector<std::string> log;
    Observer a(log, "a"), b(log, "b"), c(log, "c");
    SmartColour colour(0xff000001u);
    colour.addObserver(&c);
    colour.addObserver(&b);
    colour.addObserver(&a); // told first
    // a removes b, which is not told any more, and adds c again, which is
    // told next time.
    a.onChanged = [&] {
        colour.removeObserver(&b);
        colour.addObserver(&c);
        a.onChanged = nullptr;
    };
    colour.setValue(0xff000002u);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    log.clear();
    colour.setValue(0xff000003u);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "c"}));
    log.clear();

    // Going away, the colour tells those still registered.
    {
        SmartColour going(0xff000004u);
        going.addObserver(&a);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a replaced"}));
    colour.removeObserver(&a);
    colour.removeObserver(&c);
}

} // namespace
