/*
 * Checks the name tables through free functions that work with plain indexes and colour words,
 * then the two functions that set a SmartColour from a name or a text. Lookups turn a name or
 * colour into an index, with -1 for a miss, and the index then gives the name or value. The
 * setters build on such names, and a name they don't know leaves the colour as it was.
 */
#include "core/foundation/ui/ColourNames.h"

#include "core/foundation/ui/SmartColour.h"

#include <gtest/gtest.h>
#include <set>

using namespace korr;
using namespace korr::gui::wx;

TEST(ColourNames, NamedLookupIgnoresCaseAndMapsLegacyNamesExactly)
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
        const int index = namedColourIndexOfName(String(c.name));
        if (!c.found) {
            EXPECT_EQ(index, -1);
            continue;
        }
        // Fatal, so a miss stops here and isn't passed on as index -1 to the name lookup.
        ASSERT_GE(index, 0);
        EXPECT_EQ(namedColourName(index), String(c.found));
    }
    EXPECT_EQ(namedColourIndexOfName("aliceblue"), 0);
}

TEST(ColourNames, NamedTableHasEachNameOnceAndTheSystemsOwnValues)
{
    std::set<std::string> names;
    for (int i = 0; i < kNamedColourCount; ++i) {
        // Folding to lower case makes names that differ only in case count as one, which would
        // bring the set below kNamedColourCount.
        names.insert(toLower(toUtf8String(namedColourName(i))));
        EXPECT_EQ(alphaOf(namedColourValue(i)), 255) << i;
    }
    EXPECT_EQ(names.size(), std::size_t(kNamedColourCount));
    // An index outside the table is allowed: it gives an empty name or opaque black, one tried
    // just past the end and the other just before the start.
    EXPECT_EQ(namedColourName(kNamedColourCount), String());
    EXPECT_EQ(namedColourValue(-1), kOpaqueBlack);

    struct Case
    {
        const char* name;
        ColourWord value;
    };
    const Case cases[] = {
        {"DarkSeaGreen", colourWord(0x8F, 0xBC, 0x8B)},
        {"Charcoal", colourWord(0x2C, 0x3B, 0x3E)},
        {"GoldenYellow", colourWord(0xFD, 0xB8, 0x13)},
        {"Navyblue", colourWord(0x9F, 0xAF, 0xDF)},
        {"Navy", colourWord(0x00, 0x00, 0x80)},
        {"MediumAquamarine", colourWord(0x66, 0xCD, 0xAA)},
        {"YellowGreen", colourWord(0x9A, 0xCD, 0x32)},
    };
    // A name that isn't found would pass -1 on and give opaque black. No row expects black, so a
    // failed lookup can't pass unnoticed.
    for (const Case& c : cases)
        EXPECT_EQ(namedColourValue(namedColourIndexOfName(c.name)), c.value) << c.name;
    // The first of two names with one colour is found.
    EXPECT_EQ(namedColourIndexOfColour(colourWord(0, 255, 255)), 2);
    EXPECT_EQ(namedColourName(namedColourIndexOfColour(colourWord(255, 0, 255))),
              String("Fuchsia"));
    EXPECT_EQ(namedColourIndexOfColour(colourWord(1, 2, 3)), -1);
}

TEST(ColourNames, SystemNamesAreTheSystemColourEntries)
{
    EXPECT_EQ(systemColourIndexOfName("Scrollbar"), 0);
    EXPECT_EQ(systemColourIndexOfName("window"), 5);
    EXPECT_EQ(systemColourIndexOfName("WindowText"), 8);
    EXPECT_EQ(systemColourIndexOfName("ButtonFace"), 15);
    EXPECT_EQ(systemColourIndexOfName("MenuBar"), 30);
    EXPECT_EQ(systemColourIndexOfName("Red"), -1);
    EXPECT_EQ(systemColourName(18), String("ButtonText"));
    // The last entry is 30, so 31 gives an empty name.
    EXPECT_EQ(systemColourName(31), String());
}

TEST(ColourNames, SettingAColourByNameOrText)
{
    SmartColour colour(colourWord(1, 2, 3));
    setColourFromSystemName(colour, "ButtonFace");
    EXPECT_EQ(colour.systemEntry(), 15);
    // The rejected name must leave the colour tied to entry 15 from the call before, not clear it.
    setColourFromSystemName(colour, "DodgerBlue"); // not a system name
    EXPECT_EQ(colour.systemEntry(), 15);

    struct Case
    {
        const char* text;
        ColourWord expected;
    };
    // Unreadable hex still sets a colour, black, while an unknown name keeps the 9, 9, 9 the
    // target starts with. In the eight-digit form the first pair is alpha, here 80.
    const Case cases[] = {
        {"#D69D85", colourWord(0xD6, 0x9D, 0x85)},
        {"#80D69D85", colourWord(0xD6, 0x9D, 0x85, 0x80)},
        {"#xyz", kOpaqueBlack},
        {"dodgerblue", colourWord(0x1E, 0x90, 0xFF)},
        {"NoSuchColour", colourWord(9, 9, 9)},
        {"Window", colourWord(9, 9, 9)}, // a system name is not a named colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SmartColour target(colourWord(9, 9, 9));
        setColourFromText(target, c.text);
        EXPECT_EQ(target.value(), c.expected);
        // Holds for every row: text sets a plain colour or nothing, and even "Window" doesn't tie
        // the target to a system entry.
        EXPECT_EQ(target.systemEntry(), -1);
    }
}
