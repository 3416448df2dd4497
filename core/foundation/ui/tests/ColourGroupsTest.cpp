// The colour groups: the System and Named tables, name and colour lookups,
// the registry, the System group's change notice, custom groups and the
// functions that define the colour scheme.
#include "core/foundation/ui/ColourGroups.h"

#include "core/foundation/ui/ColourNames.h"
#include "core/foundation/ui/ColourScheme.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/foundation/ui/SystemColour.h"
#include "core/foundation/ui/tests/ColourTesting.h"

#include <gtest/gtest.h>
#include <list>
#include <set>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::ColourRecorder;
using korr::testing::rgb;
using korr::testing::SystemColours;

namespace {

// Hands out the shared static group through its base type, so the tests below use only the
// ColourGroup interface. They read this group and add nothing to it.
ColourGroup& named()
{
    return ColourGroupStatic::instance();
}

// Table names match in any case, but the old names starting with "Korr" match only as written:
// "KorrYellow" leads to GoldenYellow while "korryellow" finds nothing. "KorrBlue" fails although
// Blue is in the table, so the prefix is not simply cut off.
TEST(ColourGroups, NamedLookupIgnoresCaseAndMapsLegacyNamesExactly)
{
    struct Case
    {
        const char* name;
        const char* found; // null: not found
    };
    const Case cases[] = {
        {"aliceblue", "AliceBlue"},
        {"DODGERBLUE", "DodgerBlue"},
        {"DarkGoldenRod", "DarkGoldenRod"},
        {"charcoaldark", "CharcoalDark"},
        {"KorrYellow", "GoldenYellow"},
        {"KorrCharcoalMediumLight", "CharcoalMediumLight"},
        {"korryellow", nullptr},
        {"KorrBlue", nullptr},
        {"DarkGrey", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IColourSource* entry = named().find(String(c.name));
        // A miss must show in both lookups, as a null entry and as index -1. The continue keeps
        // the null entry from being dereferenced further down.
        if (!c.found) {
            EXPECT_EQ(entry, nullptr);
            EXPECT_EQ(named().indexOfName(String(c.name)), -1);
            continue;
        }
        // The fatal form ends the test here on a null entry, since the next lines read through the
        // pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name(), String(c.found));
        // The qualified name is the stored one, whatever case found it.
        EXPECT_EQ(entry->qualifiedName(), String("Named/") + String(c.found));
    }
    EXPECT_EQ(named().indexOfName(String("aliceblue")), 0);
}

// Checks the table in three passes: its size and unique names, the exact order, then sample
// values. Order matters because a lookup by colour returns the first match.
TEST(ColourGroups, NamedTableHasEachNameOnceInOrderAndTheSystemsOwnValues)
{
    ASSERT_EQ(named().count(), 146);
    EXPECT_EQ(named().name(), String("Named"));
    std::set<std::string> names;
    for (int i = 0; i < named().count(); ++i) {
        // Names are folded to lower case before they go into the set. Two names that differ only
        // in case would collapse into one and leave fewer than 146, and a lookup that ignores case
        // could not tell them apart.
        names.insert(toLower(toUtf8String(named().entry(i)->name())));
        EXPECT_EQ(named().entry(i)->colour().alpha, 255) << i;
    }
    EXPECT_EQ(names.size(), std::size_t(146));
    // Valid indexes run from 0 to 145. One past the end and a negative index both give null.
    EXPECT_EQ(named().entry(146), nullptr);
    EXPECT_EQ(named().entry(-1), nullptr);

    // The order decides ties and the order lists show.
    const char* const order =
        "AliceBlue AntiqueWhite Aqua Aquamarine Azure Beige Bisque Black BlanchedAlmond Blue "
        "BlueViolet Brown Burlywood CadetBlue Chartreuse Chocolate Coral CornflowerBlue Cornsilk "
        "Crimson Cyan DarkBlue DarkCyan DarkGoldenRod DarkGray DarkGreen DarkKhaki DarkMagenta "
        "DarkOliveGreen DarkOrange DarkOrchid DarkRed DarkSalmon DarkSeaGreen DarkSlateBlue "
        "DarkSlateGray DarkTurquoise DarkViolet DeepPink DeepSkyBlue DimGray DodgerBlue FireBrick "
        "FloralWhite ForestGreen Fuchsia Gainsboro Charcoal CharcoalDark CharcoalMediumLight "
        "CharcoalLight GoldenYellow GhostWhite Gold GoldenRod Gray Green GreenYellow HoneyDew "
        "HotPink IndianRed Indigo Ivory Khaki Lavender LavenderBlush Lawngreen LemonChiffon "
        "LightBlue LightCoral LightCyan LightGoldenRodYellow LightGreen LightGray LightPink "
        "LightSalmon LightSeaGreen LightSkyBlue LightSlateGray LightSteelBlue LightYellow Lime "
        "LimeGreen Linen Magenta Maroon MediumAquamarine MediumBlue MediumOrchid MediumPurple "
        "MediumSeaGreen MediumSlateBlue MediumSpringGreen MediumTurquoise MediumVioletRed "
        "MidnightBlue MintCream MistyRose Moccasin NavajoWhite Navy Navyblue OldLace Olive "
        "OliveDrab Orange OrangeRed Orchid PaleGoldenRod PaleGreen PaleTurquoise PaleVioletRed "
        "PapayaWhip PeachPuff Peru Pink Plum PowderBlue Purple Red RosyBrown RoyalBlue "
        "SaddleBrown Salmon SandyBrown SeaGreen SeaShell Sienna Silver SkyBlue SlateBlue "
        "SlateGray Snow SpringGreen SteelBlue Tan Teal Thistle Tomato Turquoise Violet Wheat "
        "White WhiteSmoke Yellow YellowGreen";
    std::list<String> expected;
    // The literals above are joined into one text, so each piece but the last has to end in a
    // space. Without it two names would fuse and the count below would be 145.
    split(expected, String(order), L' ', false);
    ASSERT_EQ(expected.size(), 146u);
    // The index is advanced inside the comparison, before a failure message is built, so the
    // message prints index - 1 to name the entry just compared.
    int index = 0;
    for (const String& name : expected)
        EXPECT_EQ(named().entry(index++)->name(), name) << index - 1;

    struct Case
    {
        const char* name;
        ColourRgba value;
    };
    const Case cases[] = {
        {"DarkSeaGreen", rgb(0x8F, 0xBC, 0x8B)},     {"Charcoal", rgb(0x2C, 0x3B, 0x3E)},
        {"CharcoalDark", rgb(0x16, 0x1D, 0x1F)},     {"CharcoalMediumLight", rgb(0x4A, 0x63, 0x68)},
        {"CharcoalLight", rgb(0x61, 0x82, 0x89)},    {"GoldenYellow", rgb(0xFD, 0xB8, 0x13)},
        {"Navyblue", rgb(0x9F, 0xAF, 0xDF)},         {"Navy", rgb(0x00, 0x00, 0x80)},
        {"MediumAquamarine", rgb(0x66, 0xCD, 0xAA)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(named().colourOf(String(c.name)), c.value) << c.name;
    // An unknown name gives the default colour, opaque black. The colour alone therefore doesn't
    // tell a miss from the entry Black; find or indexOfName does.
    EXPECT_EQ(named().colourOf(String("NoSuchColour")), ColourRgba{});
    // The stored words: red in the low byte, alpha in the high byte.
    EXPECT_EQ(colourWord(named().colourOf(String("AliceBlue"))), 0xFFFFF8F0u);
    // Charcoal is red 2C, green 3B, blue 3E. With red in the lowest byte and alpha FF on top, the
    // word reads FF 3E 3B 2C.
    EXPECT_EQ(colourWord(named().colourOf(String("Charcoal"))), 0xFF3E3B2Cu);

    // The first of two names with one colour is found.
    EXPECT_EQ(named().indexOfColour(rgb(0, 255, 255)), 2);
    // Fuchsia and Magenta share this colour, and Fuchsia stands earlier in the table. Moving
    // either name could change the result.
    EXPECT_EQ(named().entry(named().indexOfColour(rgb(255, 0, 255)))->name(), String("Fuchsia"));
    EXPECT_EQ(named().indexOfColour(rgb(1, 2, 3)), -1);
    // Here the result is a source and not an index: the table's own entry on a hit, and the shared
    // invalid source instead of null on a miss.
    EXPECT_EQ(namedColourFor(rgb(0, 255, 255)), named().entry(2));
    EXPECT_EQ(namedColourFor(rgb(1, 2, 3)), &InvalidColourSource::instance());
}

// An entry's position in the group is also the number passed to the system colour hook. The hooks
// below return that number as red, so a wrong mapping would show in the colour.
TEST(ColourGroups, SystemEntriesAreTheSystemColoursByIndex)
{
    ColourGroupSystem& system = ColourGroupSystem::instance();
    ASSERT_EQ(system.count(), 31);
    const std::pair<int, const char*> cases[] = {
        {0, "Scrollbar"},       {5, "Window"},         {8, "WindowText"},
        {13, "Highlight"},      {15, "ButtonFace"},    {18, "ButtonText"},
        {24, "InfoBackground"}, {29, "MenuHighlight"}, {30, "MenuBar"},
    };
    for (const auto& [index, name] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(system.entry(index)->name(), String(name));
        EXPECT_EQ(system.entry(index)->index(), index);
        EXPECT_EQ(system.indexOfName(String(name).Lower()), index);
        EXPECT_EQ(system.entry(index)->qualifiedName(), String("System/") + String(name));
    }
    EXPECT_EQ(system.entry(31), nullptr);
    EXPECT_EQ(system.indexOfName(String("Red")), -1);

    // Read through the hook on every call.
    SystemColours colours([](int entry) { return rgb(std::uint8_t(entry), 1, 2); });
    EXPECT_EQ(system.entry(13)->colour(), rgb(13, 1, 2));
    // The same entry object is read before and after the hook is swapped. Green and blue change
    // from 1, 2 to 7, 7, which would fail if the entry had kept its first colour.
    colours.install([](int entry) { return rgb(std::uint8_t(entry), 7, 7); });
    EXPECT_EQ(system.entry(13)->colour(), rgb(13, 7, 7));
}

// The registry is shared by the whole process, so the starting count of 3 holds only if other
// tests take out whatever groups they add.
TEST(ColourGroups, TheRegistryListsTheBuiltInGroupsThenTheAddedOnes)
{
    ColourGroupRegistry& registry = ColourGroupRegistry::instance();
    ASSERT_EQ(registry.count(), 3);
    EXPECT_EQ(registry.group(0), &ColourGroupSystem::instance());
    EXPECT_EQ(registry.group(1), &ColourGroupStatic::instance());
    EXPECT_EQ(registry.group(2), &ColourGroupPreferences::instance());
    EXPECT_EQ(registry.group(3), nullptr);
    for (const char* name : {"named", "NAMED", "Named"})
        EXPECT_EQ(registry.indexOf(String(name)), 1) << name;
    EXPECT_EQ(registry.indexOf(String("preferences")), 2);
    EXPECT_EQ(registry.indexOf(String("Custom")), -1);

    ColourGroupCustomBase custom(String("Custom"));
    // "Red" repeats a name from the Named group on purpose, to show which group wins a bare
    // lookup. "Mine" exists only here, so finding it proves that the search goes on to the added
    // group.
    custom.add(new ColourSourceStatic(String("Red"), rgb(1, 1, 1)));
    custom.add(new ColourSourceStatic(String("Mine"), rgb(2, 2, 2)));
    registry.add(&custom);
    // Adding the same group again has no effect: the count goes from 3 to 4, not to 5.
    registry.add(&custom);
    EXPECT_EQ(registry.count(), 4);
    EXPECT_EQ(registry.indexOf(String("custom")), 3);
    // A bare name: the first group in registry order that has it.
    EXPECT_EQ(registry.findEntry(String("Red")), named().find(String("Red")));
    EXPECT_EQ(registry.findEntry(String("mine")), custom.entry(1));
    // The group lives on the stack while the registry outlives the test, so it has to be taken out
    // before this scope ends or the registry would keep a dangling pointer.
    registry.remove(&custom);
    EXPECT_EQ(registry.count(), 3);
    EXPECT_EQ(registry.findEntry(String("mine")), nullptr);
}

// One recorder watches four colours and counts notices by sender. Two follow system entries
// directly, one follows the window colour, and one holds a plain value with no source that could
// change.
TEST(ColourGroups, ASystemColourChangeTellsEachFollowerOnceAndLiteralsNever)
{
    SystemColours colours([](int entry) { return rgb(std::uint8_t(entry), 0, 0); });
    SmartColour window(5);
    SmartColour face(15);
    SmartColour literal(rgb(9, 9, 9));
    // Follows the SmartColour and not entry 5 itself, so a change has to pass from the entry
    // through window to reach it.
    SmartColour chained(&window);
    ColourRecorder recorder;
    for (SmartColour* c : {&window, &face, &literal, &chained})
        c->addObserver(&recorder);

    // Installing swaps the hook first and sends a single notice afterwards. That is why each
    // follower counts exactly one change, with green going from 0 to 50.
    colours.install([](int entry) { return rgb(std::uint8_t(entry), 50, 0); });
    EXPECT_EQ(window.colour(), rgb(5, 50, 0));
    EXPECT_EQ(chained.colour(), rgb(5, 50, 0));
    EXPECT_EQ(recorder.changes(&window), 1);
    EXPECT_EQ(recorder.changes(&face), 1);
    EXPECT_EQ(recorder.changes(&chained), 1);
    EXPECT_EQ(recorder.changes(&literal), 0);

    // A notice without a new colour tells nobody beyond the entries.
    recorder.clear();
    // A separate recorder on the entry itself shows that the notice was sent, so the empty log of
    // the other recorder means that the followers held it back because their colours stayed the
    // same.
    ColourRecorder entryRecorder;
    ColourGroupSystem::instance().entry(5)->addObserver(&entryRecorder);
    ColourGroupSystem::instance().notifyChanged();
    EXPECT_EQ(entryRecorder.changes(ColourGroupSystem::instance().entry(5)), 1);
    EXPECT_TRUE(recorder.log.empty());
    // The entry outlives this test, and the destructor of colours sends one more notice after
    // entryRecorder is gone. Left attached, the recorder would be called after its end.
    ColourGroupSystem::instance().entry(5)->removeObserver(&entryRecorder);
    for (SmartColour* c : {&window, &face, &literal, &chained})
        c->removeObserver(&recorder);
}

TEST(ColourGroups, CustomGroupsOwnTheirEntriesAndFindWhatTheyWrap)
{
    ColourGroupCustomBase group(String("Custom"));
    // A try block is used so that the message can be checked as well as the type. If nothing is
    // thrown, ADD_FAILURE reports it.
    try {
        group.add(nullptr);
        ADD_FAILURE() << "a null source was added";
    } catch (const InternalException& e) {
        EXPECT_EQ(e.message(), String("Null pointer in 'push_back()'"));
    }
    // The refused null leaves the group empty, without a half-added entry.
    EXPECT_EQ(group.count(), 0);

    SmartColour setting(rgb(1, 2, 3));
    // The group takes ownership in add. The raw pointer is kept only for comparing and for the
    // removal below.
    auto* entry = new ColourSourcePreference(&setting, String("Tacho"));
    group.add(entry);
    EXPECT_EQ(group.findWrapping(&setting), entry);
    EXPECT_EQ(group.findWrapping(named().entry(0)), nullptr);
    // The two qualified names differ: the group puts its own name in front, while a preference
    // source says "Preferences" whichever group holds it.
    EXPECT_EQ(group.qualifiedName(*entry), String("Custom/Tacho"));
    EXPECT_EQ(entry->qualifiedName(), String("Preferences/Tacho"));

    // Removing an entry lets its followers keep their value.
    SmartColour follower(entry);
    // After this call entry may no longer be used, as the group owned it. The follower loses its
    // source but keeps the last colour, 1, 2, 3.
    group.remove(entry);
    EXPECT_EQ(group.count(), 0);
    EXPECT_EQ(follower.source(), nullptr);
    EXPECT_EQ(follower.colour(), rgb(1, 2, 3));
}

// Builds the chain byText, entry, setting, Red and reads or changes it from both ends. Making
// setting follow byText would close that chain into a loop, so it has to throw.
TEST(ColourScheme, PreferenceColoursPublishTheSettingsColours)
{
    SystemColours colours([](int) { return rgb(0, 0, 0); });
    SmartColour setting;
    setDefaultNamedColour(setting, String("Red"));
    ColourSourcePreference* entry = addPreferenceColour(setting, String("TachoBackground"));
    ColourGroupPreferences& prefs = ColourGroupPreferences::instance();

    // Found by its qualified text, by preferenceColour and by followPreference.
    SmartColour byText(String("preferences/tachobackground"));
    EXPECT_EQ(byText.source(), entry);
    EXPECT_EQ(byText.qualifiedName(), String("Preferences/TachoBackground"));
    EXPECT_EQ(byText.colour(), rgb(255, 0, 0));
    SmartColour byName = preferenceColour(String("TachoBackground"));
    EXPECT_EQ(byName.source(), entry);
    EXPECT_FALSE(preferenceColour(String("Nothing")).isSet());
    SmartColour bound;
    // Given the settings colour, this finds the entry that wraps it and follows the entry, as a
    // default. A source that no entry wraps, as with unwrapped below, is followed directly.
    followPreference(bound, &setting);
    EXPECT_EQ(bound.source(), entry);
    EXPECT_TRUE(bound.isDefault());
    SmartColour unwrapped;
    followPreference(unwrapped, named().entry(0));
    EXPECT_EQ(unwrapped.source(), named().entry(0));
    // The check follows the whole chain: setting is one step away, and Red is reached through
    // setting.
    EXPECT_TRUE(entry->refersTo(&setting));
    EXPECT_TRUE(entry->refersTo(named().find(String("Red"))));

    // The user edits the settings colour: every follower of the entry changes.
    ColourRecorder recorder;
    byText.addObserver(&recorder);
    setting.setColour(rgb(1, 2, 3));
    EXPECT_EQ(byText.colour(), rgb(1, 2, 3));
    EXPECT_EQ(bound.colour(), rgb(1, 2, 3));
    EXPECT_EQ(recorder.changes(&byText), 1);
    // An entry may not follow a colour that follows it.
    EXPECT_THROW(setting.setSource(&byText), CircularReferenceError);
    byText.removeObserver(&recorder);
    // The Preferences group outlives the test while the entry wraps the local setting, so leaving
    // it in would keep a reference to a destroyed colour.
    prefs.remove(entry);
}

// Each row applies one function to a fresh colour and checks both the current state and the
// default, because a successful call sets the two together.
TEST(ColourScheme, DefaultsBySystemNameNamedTextRgbAndText)
{
    SystemColours colours([](int entry) { return rgb(std::uint8_t(entry), 0, 0); });
    // No successful row produces this colour, so finding it afterwards proves that the call left
    // the colour alone.
    const ColourRgba start = rgb(9, 9, 9);
    IColourSource* face = ColourGroupSystem::instance().entry(15);
    IColourSource* dodger = named().find(String("DodgerBlue"));
    struct Case
    {
        const char* name;
        void (*apply)(SmartColour&);
        IColourSource* source; // after the call; also the default
        ColourRgba colour;
        // False for a name that isn't found: the colour and its default then both stay at start.
        bool defaulted;
    };
    // Failures differ by kind. An unknown name changes nothing, unreadable hex sets black as the
    // default, and unreadable text sets the shared invalid source. In eight-digit hex alpha comes
    // first, so "#80D69D85" has alpha 80 and red D6.
    const Case cases[] = {
        {"system name", [](SmartColour& c) { setDefaultSystemColour(c, String("buttonface")); },
         face, rgb(15, 0, 0), true},
        {"unknown system name",
         [](SmartColour& c) { setDefaultSystemColour(c, String("DodgerBlue")); }, nullptr, start,
         false},
        {"hex text", [](SmartColour& c) { setDefaultNamedColour(c, String("#D69D85")); }, nullptr,
         rgb(0xD6, 0x9D, 0x85), true},
        {"hex text with alpha",
         [](SmartColour& c) { setDefaultNamedColour(c, String("#80D69D85")); }, nullptr,
         rgb(0xD6, 0x9D, 0x85, 0x80), true},
        {"unreadable hex", [](SmartColour& c) { setDefaultNamedColour(c, String("#xyz")); },
         nullptr, rgb(0, 0, 0), true},
        {"named colour", [](SmartColour& c) { setDefaultNamedColour(c, String("dodgerblue")); },
         dodger, rgb(0x1E, 0x90, 0xFF), true},
        {"unknown named colour",
         [](SmartColour& c) { setDefaultNamedColour(c, String("NoSuchColour")); }, nullptr, start,
         false},
        {"a system name is no named colour",
         [](SmartColour& c) { setDefaultNamedColour(c, String("Window")); }, nullptr, start, false},
        {"rgb", [](SmartColour& c) { setDefaultRgb(c, 1, 2, 3); }, nullptr, rgb(1, 2, 3), true},
        {"text", [](SmartColour& c) { setDefaultFromText(c, String("Named/DodgerBlue")); }, dodger,
         rgb(0x1E, 0x90, 0xFF), true},
        {"unreadable text", [](SmartColour& c) { setDefaultFromText(c, String("Nonsense")); },
         &InvalidColourSource::instance(), rgb(0, 0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartColour colour(start);
        c.apply(colour);
        EXPECT_EQ(colour.source(), c.source);
        EXPECT_EQ(colour.colour(), c.colour);
        // Holds for the rejected names too, since a colour built from a value starts with that
        // value as its default.
        EXPECT_TRUE(colour.isDefault());
        if (c.defaulted) {
            EXPECT_EQ(colour.defaultSource(), c.source);
            EXPECT_EQ(colour.defaultColour(), c.colour);
        } else {
            EXPECT_EQ(colour.defaultColour(), start);
        }
    }
}

} // namespace
