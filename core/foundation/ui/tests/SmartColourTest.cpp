// Colour words and their hue, saturation and value; the core's smart colour:
// unset or from a preference, replaced values told to its observers only
// when they change, and observers that come and go while they are told.
#include "core/foundation/ui/SmartColour.h"
#include "core/foundation/ui/ColourHsv.h"
#include "core/foundation/ui/SystemColour.h"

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

// Installs a system colour source over a table while it lives.
struct SystemPalette
{
    SystemPalette()
    {
        previous = korr::ui::setSystemColourSource(
            [this](int entry) { return rgbaColour(entries.at(entry)); });
    }
    ~SystemPalette()
    {
        korr::ui::setSystemColourSource(previous);
        refreshSystemColours();
    }
    void set(int entry, ColourWord colour)
    {
        entries[entry] = colour;
        refreshSystemColours();
    }
    std::map<int, ColourWord> entries{{5, 0xffffffffu}, {13, 0xffd77800u}, {15, 0xfff0f0f0u}};
    korr::ui::SystemColourSource previous;
};

TEST(SmartColour, FollowsSystemEntriesAndTheirBlend)
{
    SystemPalette palette;
    std::vector<std::string> log;
    Observer face(log, "face"), mix(log, "mix"), fixed(log, "fixed");
    SmartColour buttonFace = SmartColour::system(15);
    // Per byte 0xd7 + (0xf0 - 0xd7) * 0.5 = 0xe3 (truncated), 0x78 -> 0xb4,
    // 0x00 -> 0x78.
    SmartColour highlighted = SmartColour::blend(13, 15, 0.5);
    SmartColour white(0xffffffffu);
    EXPECT_EQ(buttonFace.systemEntry(), 15);
    EXPECT_EQ(buttonFace.value(), 0xfff0f0f0u);
    EXPECT_EQ(highlighted.value(), 0xffe3b478u);
    buttonFace.addObserver(&face);
    highlighted.addObserver(&mix);
    white.addObserver(&fixed);

    // The theme changes the face: both followers are told, the fixed colour
    // is not; an entry that stays the same tells nobody.
    palette.set(15, 0xff303030u);
    EXPECT_EQ(log, (std::vector<std::string>{"face", "mix"}));
    EXPECT_EQ(buttonFace.value(), 0xff303030u);
    EXPECT_EQ(highlighted.value(), colourWord(0x18, 0x54, 0x83));
    log.clear();
    palette.set(5, 0xff000000u);
    EXPECT_TRUE(log.empty());

    // A copy follows the same entry; a fixed value ends the following.
    SmartColour copy(buttonFace);
    EXPECT_EQ(copy.systemEntry(), 15);
    buttonFace.setValue(0xff0000ffu);
    EXPECT_EQ(buttonFace.systemEntry(), -1);
    log.clear();
    palette.set(15, 0xff404040u);
    EXPECT_EQ(log, (std::vector<std::string>{"mix"}));
    EXPECT_EQ(copy.value(), 0xff404040u);
    EXPECT_EQ(buttonFace.value(), 0xff0000ffu);
    // A colour that goes leaves the refreshed set.
    {
        SmartColour transient = SmartColour::system(13);
    }
    palette.set(13, 0xff000000u);
    buttonFace.removeObserver(&face);
    highlighted.removeObserver(&mix);
    white.removeObserver(&fixed);
}

TEST(SmartColour, FollowsAnotherColourUntilItGoes)
{
    std::vector<std::string> log;
    Observer observer(log, "follower");
    SmartColour follower;
    follower.addObserver(&observer);
    {
        SmartColour leader(0xff112233u);
        SmartColour chain;
        chain.followColour(follower); // follows the follower: a chain of two
        follower.followColour(leader);
        EXPECT_EQ(follower.followed(), &leader);
        EXPECT_EQ(follower.value(), 0xff112233u);
        EXPECT_EQ(chain.value(), 0xff112233u);
        EXPECT_EQ(log, (std::vector<std::string>{"follower"}));
        log.clear();

        leader.setValue(0xff445566u);
        EXPECT_EQ(log, (std::vector<std::string>{"follower"}));
        EXPECT_EQ(chain.value(), 0xff445566u);
        log.clear();

        // Following itself, directly or round a chain, is refused and
        // changes nothing.
        EXPECT_THROW(follower.followColour(follower), CircularReferenceError);
        EXPECT_THROW(follower.followColour(chain), CircularReferenceError);
        EXPECT_THROW(follower = chain, CircularReferenceError);
        try {
            leader.followColour(chain);
            ADD_FAILURE();
        } catch (const CircularReferenceError& error) {
            EXPECT_STREQ(error.what(), "SmartColour: Circular reference detected.");
        }
        EXPECT_EQ(follower.followed(), &leader);
        EXPECT_TRUE(log.empty());

        // Assigned, a colour follows what the other follows.
        SmartColour assigned;
        assigned = follower;
        EXPECT_EQ(assigned.followed(), &leader);
    }
    // The leader went: the follower keeps its last value as a fixed colour.
    EXPECT_EQ(log, (std::vector<std::string>{"follower replaced"}));
    EXPECT_EQ(follower.followed(), nullptr);
    EXPECT_TRUE(follower.isSet());
    EXPECT_EQ(follower.value(), 0xff445566u);
    follower.removeObserver(&observer);
}

TEST(SmartColour, BlendsEveryByteTruncated)
{
    EXPECT_EQ(blendColourWords(0x00000000u, 0xffffffffu, 0.5), 0x7f7f7f7fu);
    EXPECT_EQ(blendColourWords(0xff0000ffu, 0xffff0000u, 0.0), 0xff0000ffu);
    EXPECT_EQ(blendColourWords(0xff0000ffu, 0xffff0000u, 1.0), 0xffff0000u);
    EXPECT_EQ(blendColourWords(0xff808080u, 0xff000000u, 0.8), 0xff191919u);
}

} // namespace
